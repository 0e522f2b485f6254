#pragma once

#include "metadata/filestamp.h"

#include <QString>

#include <functional>

/// Held while one file is checked and written, so that two Tessarin windows
/// (or programs) saving the same file take turns: the second sees the
/// first's write in the file's stamp instead of writing over it unseen.
/// Every instance on the machine sees it, whatever its temporary folder and
/// whichever user runs it, and a holder whose process ended frees it. Made
/// and dropped on one thread (a Windows mutex belongs to its thread).
class WriteLock final
{
public:
    /// Between two tries while another holder has the file, where the lock
    /// is polled (not on Windows): a short sleep unless a test gives its own.
    using Pause = std::function<void()>;

    /// Waits up to `timeout_ms` for the file's lock.
    WriteLock(const QString &path, int timeout_ms, Pause pause = {});
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    /// The file may be written: the lock came, or no lock can be had on this
    /// file (it cannot be opened, or its disk has no lock that leaves
    /// ExifTool free to write), where the stamp check before the write is
    /// all there is. False: another holder kept it past the wait.
    bool locked() const { return m_locked; }

    /// The file's stamp once the lock came (or, where none is taken, once
    /// that was decided): a write by the holder before shows in it. Only
    /// while locked().
    const FileStamp &stamp() const { return m_stamp; }

    /// The name of the machine-wide mutex that stands for the path on
    /// Windows: every spelling of one path gives the same name.
    static QString mutex_name(const QString &path);

private:
    bool m_locked = false;
    FileStamp m_stamp;
#ifdef Q_OS_WIN
    void *m_mutex = nullptr;
#else
    int m_fd = -1;
#endif
};
