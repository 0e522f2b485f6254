/*
 * Resolves paths, tells whether a file can be written, finds what an unfinished ExifTool write
 * left beside a photo, and renames entries. The functions share no state and ask the file system
 * afresh on each call, so an answer can be outdated by the time it is used. A path found by
 * leftover_file() is what leftover_reason() words for the user.
 */
#include "metadata/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

QString resolved_absolute_path(const QString &path)
{
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so such a path is cleaned by
    // its text alone.
    if (resolved.isEmpty())
        resolved = QDir::cleanPath(info.absoluteFilePath());
    return QDir::toNativeSeparators(resolved);
}

bool user_may_write(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
#else
    // The owner's write bit counts even for an administrator, whom the
    // system would let write anything: a file made read-only is meant to stay.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // access() adds what owner and mode bits do not show, such as a read-only mount.
    return status.st_uid == ::geteuid() && (status.st_mode & S_IWUSR) &&
           ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#endif
}

QString leftover_file(const QString &path)
{
    // The suffix follows the whole name, extension included: a.jpg gives a.jpg_exiftool_tmp.
    const QString leftover = path + QStringLiteral("_exiftool_tmp");
    return QFileInfo::exists(leftover) ? leftover : QString();
}

QString leftover_reason(const QString &leftover)
{
    return QStringLiteral("A temporary file left by an earlier save that did not finish is "
                          "beside it: %1. ExifTool does not write the photo while that file is "
                          "there. Check that the photo opens, then delete that file and save "
                          "again.")
        .arg(QDir::toNativeSeparators(leftover));
}

namespace {

std::filesystem::path filesystem_path(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

bool move_entry(const QString &from, const QString &to, QString &reason)
{
    std::error_code error;
    std::filesystem::rename(filesystem_path(from), filesystem_path(to), error);
    if (!error)
        return true;
    // The folder check runs only after a failed rename and just picks the wording; on success the
    // reason is left untouched.
    reason = QFileInfo(to).isDir() ? QStringLiteral("a folder of that name is in the way")
                                   : QString::fromLocal8Bit(error.message());
    return false;
}
