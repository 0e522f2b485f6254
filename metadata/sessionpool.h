#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ExifToolSession;

/// Threads that each keep one ExifTool session from one pass to the next, so
/// that only the first pass of a run pays for ExifTool's start (as much as a
/// few dozen reads), and a session can be started before the user adds files.
/// A session lives and dies on its own thread; the work given to a thread
/// runs there, in the order given, with that thread's session.
class SessionPool final
{
public:
    /// What a thread runs: it may use, replace or drop the thread's session.
    using Task = std::function<void(std::unique_ptr<ExifToolSession> &session)>;

    SessionPool();
    /// Runs what the threads were given, then ends every session and thread.
    ~SessionPool();
    SessionPool(const SessionPool &) = delete;
    SessionPool &operator=(const SessionPool &) = delete;

    /// Runs `task` on thread `index` after what it was given before; the
    /// thread is made when first needed.
    void post(int index, Task task);
    /// A session on `exiftool` that can serve at once.
    static bool serves(const std::unique_ptr<ExifToolSession> &session, const QString &exiftool);

private:
    class Worker;
    std::vector<std::unique_ptr<Worker>> m_workers;
};
