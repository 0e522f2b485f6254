#include "metadata/writelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

WriteLock::WriteLock(const QString &path, int timeout_ms)
{
    const QString file = lock_path(path);
    QDir().mkpath(QFileInfo(file).path());
    m_lock = std::make_unique<QLockFile>(file);
    // A write can take long on a large file: only a lock whose process has
    // ended is stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
    m_locked = m_lock->tryLock(timeout_ms);
}

WriteLock::~WriteLock()
{
    if (m_locked)
        m_lock->unlock();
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
