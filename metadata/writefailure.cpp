/*
 * Explains to the user why ExifTool could not write a photo, and tells whether a file is open in
 * some process. write_failure_facts() looks at the photo, its folder and its disk, and
 * write_failure_reason() weighs those facts against ExifTool's message. The order of its tests
 * matters, since the first that fits gives the answer. The facts are a snapshot taken after the
 * failure, so they should be gathered right away. file_in_use() stands apart from this, as do the
 * two texts about a photo being written elsewhere.
 */
#include "metadata/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

// The new copy of a photo is the photo with its new metadata: a disk with
// less room than the photo and this much more cannot hold it. Metadata grows
// by kilobytes, a megabyte covers it with room to spare.
constexpr qint64 COPY_MARGIN_BYTES = qint64(1) << 20;

// Units are powers of 1024 with two decimals, written the way of the user's system: 1048576 bytes
// is "1.00 MiB" in English.
QString size_text(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes);
}

bool says(const QString &said, const char *what)
{
    return said.contains(QLatin1String(what), Qt::CaseInsensitive);
}

} // namespace

WriteFailureFacts write_failure_facts(const QString &path)
{
    // Whatever cannot be found out keeps its default, which blames nothing: writable, room
    // unknown, entries left.
    WriteFailureFacts facts;
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    facts.file_there = file.exists();
    facts.folder_there = QFileInfo(folder).isDir();
    if (facts.file_there)
        facts.file_size = file.size();
#ifdef Q_OS_WIN
    // A missing folder is reported as writable, so that folder_there alone tells of it.
    facts.folder_writable = !facts.folder_there || QFileInfo(folder).isWritable();
#else
    // access() answers for this user, and says no on a read-only mount even
    // to an administrator.
    facts.folder_writable =
        !facts.folder_there || ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    struct statvfs disk = {};
    // Some file systems have no fixed number of entries and report 0 in total; 0 free means a
    // shortage only where the total is above 0. f_favail counts what is left to ordinary users,
    // without the reserve kept for the administrator.
    if (facts.folder_there && ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0)
        facts.no_free_entries = disk.f_files > 0 && disk.f_favail == 0;
#endif
    if (facts.folder_there) {
        // bytesAvailable() is the room this user may fill, which can be less than what is free on
        // the disk.
        const QStorageInfo storage(folder);
        if (storage.isValid())
            facts.free_bytes = storage.bytesAvailable();
    }
    return facts;
}

QString disk_full_reason(qint64 size, qint64 free_bytes)
{
    // Both texts go into one arg() call, so neither is searched for place markers. An unknown room
    // of -1 is shown as 0.
    return QStringLiteral("Its disk is full: ExifTool writes a new copy of the photo beside it "
                          "before replacing it, which needs more than %1, and %2 is left. Nothing "
                          "was written; make room on the disk and save again.")
        .arg(size_text(size), size_text(std::max<qint64>(0, free_bytes)));
}

QString write_failure_reason(const QString &said, const WriteFailureFacts &facts)
{
    // ExifTool found its temporary file beside the photo, where none was just
    // before the write: another program started writing the photo meanwhile.
    if (says(said, "Temporary file already exists")) {
        return QStringLiteral("Another program started writing this photo at the same moment, "
                              "so nothing was written. Save again once it has finished.");
    }
    // The folder is tested before the file, because a missing folder takes the file with it and is
    // the more useful answer.
    if (!facts.folder_there) {
        return QStringLiteral("Its folder is no longer there: it was moved, renamed or deleted "
                              "while saving, so nothing was written.");
    }
    if (!facts.file_there) {
        return QStringLiteral("The file is no longer there: it was moved, renamed or deleted "
                              "while saving, so nothing was written.");
    }
    // A photo of 5242880 bytes needs 6291456 with the margin, so 6000000 free bytes are too few.
    // An unknown room, -1, does not count as short.
    const bool short_of_room =
        facts.free_bytes >= 0 && facts.free_bytes < facts.file_size + COPY_MARGIN_BYTES;
    const bool writing = says(said, "Error writing") || says(said, "No space left") ||
                         says(said, "Disk full") || says(said, "not enough space");
    const bool creating = says(said, "Error creating");
    // Tested before the room in bytes, since a disk can run out of entries with gigabytes left.
    if ((writing || creating) && facts.no_free_entries) {
        return QStringLiteral("Its disk is full: it has no room for another file, and ExifTool "
                              "writes a new copy of the photo beside it before replacing it. "
                              "Nothing was written; make room on the disk and save again.");
    }
    // Only a failed creation points to the folder's rights; an error while writing means the copy
    // was already created there.
    if (creating && !facts.folder_writable) {
        return QStringLiteral("Its folder is read-only for you: ExifTool writes a new copy of the "
                              "photo beside it before replacing it and could not create that "
                              "copy there. Nothing was written.");
    }
    // Reached once missing entries, and for a creation the folder's rights, are ruled out. The two
    // general answers below are for failures that no fact explains.
    if ((writing || creating) && short_of_room)
        return disk_full_reason(facts.file_size, facts.free_bytes);
    if (writing) {
        return QStringLiteral("ExifTool could not finish writing the new copy of the photo: its "
                              "disk may be full, failing or no longer connected. Nothing was "
                              "written.");
    }
    if (creating) {
        return QStringLiteral("ExifTool could not create the new copy of the photo in its folder, "
                              "so nothing was written.");
    }
    if (says(said, "Error renaming")) {
        return QStringLiteral("ExifTool wrote the new copy of the photo but could not put it in "
                              "the photo's place (another program may hold the photo open), so "
                              "nothing was written.");
    }
    if (says(said, "Error opening") || says(said, "File not found")) {
        return QStringLiteral("ExifTool could not open it (another program may hold it locked), "
                              "so nothing was written.");
    }
    if (says(said, "Not a valid") || says(said, "Corrupted") || says(said, "format error")) {
        return QStringLiteral("ExifTool found the file damaged or not the image its name says, "
                              "so nothing was written.");
    }
    // Also the answer to an empty message when the photo and its folder are still there.
    return QStringLiteral("ExifTool could not write it, so nothing was written.");
}

bool file_in_use(const QString &path)
{
#ifdef Q_OS_WIN
    // Opening without sharing fails while any other handle is open on it.
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a sharing violation shows another open handle. Other failures, such as a missing file
    // or denied access, count as not in use.
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    // While this handle is open, nobody else can open the file, so it is closed at once.
    CloseHandle(handle);
    return false;
#elif defined(Q_OS_LINUX)
    // Every process's open files, as far as this user may see them.
    const QString target = QFileInfo(path).canonicalFilePath();
    // A missing file has an empty canonical path, which could equal the empty target of an entry
    // below that cannot be resolved.
    if (target.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Processes are the entries named by a number; "self" and "sys" are passed over.
        if (pid.front() < QLatin1Char('0') || pid.front() > QLatin1Char('9'))
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // A process of another user gives an empty list here and so goes unnoticed. This process
        // is searched as well, so a caller that has the file open itself gets true.
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System)) {
            if (fd.symLinkTarget() == target)
                return true;
        }
    }
    return false;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString written_elsewhere_when_read_reason(const QString &temporary)
{
    return QStringLiteral("Another program was writing this photo when it was read (ExifTool's "
                          "temporary file %1 beside it was open). Save writes the photo once "
                          "that program has finished and removed the file.")
        .arg(QDir::toNativeSeparators(temporary));
}

QString written_elsewhere_reason(const QString &temporary)
{
    // The path is shown with the system's own separators, so on Windows it appears with
    // backslashes.
    return QStringLiteral("Another program is writing this photo right now (ExifTool's "
                          "temporary file %1 beside it is open), so nothing was written. Save "
                          "again once it has finished.")
        .arg(QDir::toNativeSeparators(temporary));
}
