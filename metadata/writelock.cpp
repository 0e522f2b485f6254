#include "metadata/writelock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>

#include <sddl.h>

#include <string>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif
#endif

#ifdef Q_OS_WIN

// Windows locks on a file are mandatory: one held on the photo would keep
// ExifTool from reading it. A named mutex stands for the photo instead; in
// the Global namespace every session of the machine sees it, and a mutex
// whose holder ended passes on (abandoned) to the next waiter.
WriteLock::WriteLock(const QString &path, int timeout_ms, Pause)
{
    // Anyone may wait on it and release it: an instance another user runs
    // must take turns too, and a mutex made with the maker's default rights
    // would turn that user away.
    PSECURITY_DESCRIPTOR everyone = nullptr;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)",
                                                           SDDL_REVISION_1, &everyone, nullptr);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), everyone, FALSE};
    const std::wstring name = mutex_name(path).toStdWString();
    HANDLE mutex = ::CreateMutexExW(&attributes, name.c_str(), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
    ::LocalFree(everyone);
    if (!mutex) {
        m_locked = true;
        m_stamp = file_stamp(path);
        return;
    }
    const DWORD waited =
        ::WaitForSingleObject(mutex, timeout_ms < 0 ? INFINITE : DWORD(timeout_ms));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        m_mutex = mutex;
        m_locked = true;
        m_stamp = file_stamp(path);
    } else {
        ::CloseHandle(mutex);
    }
}

WriteLock::~WriteLock()
{
    if (m_mutex) {
        ::ReleaseMutex(m_mutex);
        ::CloseHandle(m_mutex);
    }
}

#else

// The lock is an flock on the photo itself, not on a file named after it in
// some folder: the photo is the one thing every instance reaches alike,
// whatever its temporary folder, its user or its sandbox, and under any
// spelling of its path; and nothing is left behind. On a local disk reading
// is enough to take it (a file its user cannot read, it cannot write
// either). It is advisory, so ExifTool, which takes no lock, reads and
// replaces the photo as usual.
//
// ExifTool writes by renaming a new file over the photo, so a lock taken on
// the file the path named a moment ago may be on one no longer there: it is
// checked against what the path names now and taken again if need be. The
// holder's own write replaces the file as well: from then on a newcomer may
// lock the new file, but it sees that write in the stamp, which is what the
// lock is for. That stamp comes from the status that shows, once the lock is
// held, that the path still names the locked file: the check before the
// write needs no status of its own.
//
// In a folder shared between machines: Linux NFS clients emulate an flock
// with a byte-range lock the server sees, so instances on different
// machines take turns as well. Such a lock belongs to the process rather
// than to the open file, and any close of the photo in the process lets it
// go: there it narrows the window more than it closes it. SMB mounts make an
// flock a byte-range lock too, but a mandatory one that would fail
// ExifTool's own read, so none is taken there. There, and where a mount
// keeps its locks on the client, the stamp check before each write is what
// guards.

namespace {
constexpr int RETRY_MS = 5;

bool is_smb_mount(int fd)
{
#ifdef Q_OS_LINUX
    constexpr quint32 CIFS_MAGIC = 0xFF534D42;
    constexpr quint32 SMB2_MAGIC = 0xFE534D42;
    struct statfs disk = {};
    if (::fstatfs(fd, &disk) != 0)
        return false;
    const auto type = quint32(disk.f_type);
    return type == CIFS_MAGIC || type == SMB2_MAGIC;
#else
    Q_UNUSED(fd)
    return false;
#endif
}

// A regular file on a disk whose locks leave ExifTool free to read it;
// `opened` tells which file the descriptor holds.
bool lockable(int fd, struct stat &opened)
{
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && !is_smb_mount(fd);
}

// The path still names the file that was opened, whose inode and device an
// open descriptor keeps whatever happens to the path. Asked once the lock is
// held, `named` is then that file's status under the lock.
bool names_same_file(const struct stat &opened, const QByteArray &name, struct stat &named)
{
    return ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

// 0 once the lock is taken, else the error: EWOULDBLOCK once the deadline
// passed with another holder on it.
int take_within(int fd, const QDeadlineTimer &deadline, const WriteLock::Pause &pause)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || deadline.hasExpired())
            return error;
        pause();
    }
}
} // namespace

WriteLock::WriteLock(const QString &path, int timeout_ms, Pause pause)
{
    if (!pause)
        pause = [] { QThread::msleep(RETRY_MS); };
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(timeout_ms);
    int access = O_RDONLY;
    for (;;) {
        // Without blocking: a pipe put at the path since it was checked would
        // hold the open until something wrote to it.
        const int fd = ::open(name.constData(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            m_locked = true;
            m_stamp = file_stamp(path);
            return;
        }
        struct stat opened = {};
        if (!lockable(fd, opened)) {
            ::close(fd);
            m_locked = true;
            m_stamp = file_stamp(path);
            return;
        }
        const int error = take_within(fd, deadline, pause);
        struct stat named = {};
        if (error == 0 && names_same_file(opened, name, named)) {
            m_fd = fd;
            m_locked = true;
            m_stamp = file_stamp_of(named);
            return;
        }
        ::close(fd);
        if (error == 0)
            continue; // replaced while waiting: lock the file it names now
        if (error == EWOULDBLOCK)
            return;
        if (error == EBADF && access == O_RDONLY) {
            // NFS takes an exclusive lock only on a file open for writing.
            access = O_RDWR;
            continue;
        }
        // No locks on this disk.
        m_locked = true;
        m_stamp = file_stamp(path);
        return;
    }
}

WriteLock::~WriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

#endif

QString WriteLock::mutex_name(const QString &path)
{
    // Windows takes either slash, and ignores letter case the way NTFS
    // compares names: by upper-casing them.
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    key = QDir::cleanPath(key).toUpper();
    // A mutex name has no backslash past its namespace and is at most
    // MAX_PATH long, which a path can outgrow: its hash keeps to both.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("Global\\tessarin-write-") + QString::fromLatin1(hash.toHex());
}
