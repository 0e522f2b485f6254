#pragma once

#include "metadata/exiftooltimelimits.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ExifToolSession;
class SessionPool;

/// What one worker gives the work it runs: the ExifTool found for the pass
/// (none: nothing can be read or written through it) and the worker's own
/// session (none: each run starts a process of its own).
struct WorkerContext {
    std::optional<QString> exiftool;
    ExifToolSession *session = nullptr;
    const ExifToolTimeLimits *limits = nullptr;
};

/// How a pass runs its ExifTool work: the ExifTool found last (checked first),
/// how many sessions run at once, and the time limits.
struct WorkerSetup {
    std::optional<QString> cached_exiftool;
    int sessions = 1;
    ExifToolTimeLimits limits;
    /// The threads and sessions kept from pass to pass; none: the pass
    /// starts threads and sessions of its own.
    SessionPool *pool = nullptr;
};

/// Runs one piece of work per item of a pass on several threads at once, each
/// with an ExifTool session of its own, so that a pass uses every core: ExifTool's
/// reads and writes are CPU-bound. One worker first finds ExifTool; the probes
/// ask the session that then serves that worker, while the others start
/// theirs on the ExifTool found last, unless they kept one on it from an
/// earlier pass. Items are taken in list order,
/// each by exactly one worker, so no two sessions ever work on the same item.
/// Nothing here runs on the thread that owns the object: it only learns of the
/// end through finished().
class SessionWorkers final : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(int index, const WorkerContext &context)>;

    /// Sessions a pass runs by default: one per core, at most eight.
    static int default_sessions();

    explicit SessionWorkers(QObject *parent = nullptr);
    /// Stops taking items and waits for the workers' items in progress; a
    /// window closes only after its passes ended, so this wait is for the
    /// unusual case.
    ~SessionWorkers() override;

    /// Starts the workers over `count` items. `need_exiftool`, run on the
    /// first worker before anything else, tells whether ExifTool is looked
    /// for at all (false: the work runs without one). When it is looked for
    /// and none is found, `run_without_exiftool` decides whether the items
    /// are still handed out (reading marks them unread) or not (saving stops).
    void start(const WorkerSetup &setup, int count, std::function<bool()> need_exiftool,
               bool run_without_exiftool, Work work);

    /// No item is taken after this; the ones in progress finish.
    void stop() { m_stop = true; }
    /// As stop(), and a command still running `grace_ms` from now is ended
    /// then, its session killed (see ExifToolSession::interrupt): a Stop
    /// waits seconds at most for an ExifTool that hangs.
    void interrupt(int grace_ms);
    bool stopping() const { return m_stop; }
    bool running() const { return m_running; }

signals:
    /// Once, before any item, with the ExifTool found (whether it was looked
    /// for at all: `searched`).
    void located(bool searched, const QString &exiftool);
    /// Every worker has ended and every session is closed.
    void finished();

private:
    void first_worker(std::unique_ptr<ExifToolSession> &session,
                      const std::optional<QString> &cached_exiftool,
                      const std::function<bool()> &need_exiftool, bool run_without_exiftool);
    void other_worker(std::unique_ptr<ExifToolSession> &session,
                      const std::optional<QString> &cached_exiftool);
    void run_worker(ExifToolSession *session);
    void worker_done();

    std::unique_ptr<SessionPool> m_own_pool;
    Work m_work;
    ExifToolTimeLimits m_limits;
    std::optional<QString> m_exiftool;
    int m_count = 0;
    std::atomic_int m_next{0};
    std::atomic_bool m_stop{false};
    bool m_running = false;
    int m_workers_left = 0;
    /// Workers still at work on a pool thread, which the destructor waits out.
    int m_busy = 0;
    std::mutex m_busy_mutex;
    std::condition_variable m_idle;
    /// The sessions of the workers at work, which interrupt() reaches; a
    /// session is in it only while its worker runs, so it is never gone
    /// while it is reached.
    std::vector<ExifToolSession *> m_working;
    std::mutex m_working_mutex;
    /// Set by the first worker before `m_decided`: ExifTool is looked for.
    bool m_searched = false;
    /// Set by the first worker before `m_located`: what it found, and
    /// whether it runs as a session.
    bool m_as_session = false;
    std::promise<void> m_decided;
    std::promise<void> m_located;
    std::shared_future<void> m_decided_future;
    std::shared_future<void> m_located_future;
};
