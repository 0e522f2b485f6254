#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

/// Held while one file is checked and written, so that two Tessarin windows
/// (or programs) saving the same file take turns: the second sees the
/// first's write in the file's stamp instead of writing over it unseen.
/// The lock is a file in the temporary folder named after the path; one left
/// by a process that ended is taken over.
class WriteLock final
{
public:
    /// Waits up to `timeout_ms` for the file's lock; locked() tells whether it came.
    WriteLock(const QString &path, int timeout_ms);
    ~WriteLock();

    bool locked() const { return m_locked; }

    /// The lock file of a path (the same path always gives the same file).
    static QString lock_path(const QString &path);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
};
