#include "metadata/writelock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr int RETRY_MS = 5;
}

WriteLock::WriteLock(const QString &path, int timeout_ms)
{
    const QString file = lock_path(path);
    if (!QDir().mkpath(QFileInfo(file).path())) {
        m_locked = true;
        return;
    }
#ifdef Q_OS_WIN
    m_lock = std::make_unique<QLockFile>(file);
    // A write can take long on a large file: only a lock whose process has
    // ended is stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
    m_locked = m_lock->tryLock(timeout_ms) || m_lock->error() == QLockFile::PermissionError;
#else
    // flock rather than QLockFile: QLockFile syncs its file to disk, which
    // costs more than the write it guards on some disks, and the system
    // frees an flock by itself when its process ends.
    const QByteArray name = QFile::encodeName(file);
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            m_locked = true;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removes the file as it lets go: a lock on a
            // file no longer at that name locks nothing.
            struct stat held = {};
            struct stat named = {};
            if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
                held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
                m_file = file;
                m_fd = fd;
                m_locked = true;
                return;
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (deadline.hasExpired())
            return;
        QThread::msleep(RETRY_MS);
    }
#endif
}

WriteLock::~WriteLock()
{
#ifdef Q_OS_WIN
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
#else
    if (m_fd >= 0) {
        ::unlink(QFile::encodeName(m_file).constData());
        ::close(m_fd);
    }
#endif
}

QString WriteLock::lock_path(const QString &path)
{
    // Paths name the same file in different letter case on Windows.
#ifdef Q_OS_WIN
    const QString key = QDir::cleanPath(path).toLower();
#else
    const QString key = QDir::cleanPath(path);
#endif
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return QDir::tempPath() + QStringLiteral("/tessarin-locks/") +
           QString::fromLatin1(hash.toHex()) + QStringLiteral(".lock");
}
