#pragma once

#include <QString>

#include <memory>

class QLockFile;

/// Held while one file is checked and written, so that two Tessarin windows
/// (or programs) saving the same file take turns: the second sees the
/// first's write in the file's stamp instead of writing over it unseen.
/// The lock is a file in the temporary folder named after the path; a lock
/// whose process ended is free again.
class WriteLock final
{
public:
    /// Waits up to `timeout_ms` for the file's lock.
    WriteLock(const QString &path, int timeout_ms);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    /// The file may be written: the lock came, or no lock can be made here
    /// (a temporary folder another user owns), where the stamp check before
    /// the write is all there is. False: another holder kept it past the wait.
    bool locked() const { return m_locked; }

    /// The lock file of a path (the same path always gives the same file).
    static QString lock_path(const QString &path);

private:
    bool m_locked = false;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> m_lock;
#else
    QString m_file;
    int m_fd = -1;
#endif
};
