/*
 * Spreads the items of one pass over pool threads and reports back through queued signals. start()
 * resets the pass state and posts one task per worker. The first worker decides whether ExifTool
 * is needed, looks for it and publishes both answers through two promises; the others wait on
 * these before reading the plain fields behind them. All then draw indexes from one atomic counter
 * until it runs out or m_stop is set. A new start() must wait until finished(), since the state is
 * shared by the whole pass.
 */
#include "metadata/sessionworkers.h"

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/sessionpool.h"

#include <QThread>

#include <algorithm>

int SessionWorkers::default_sessions()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

SessionWorkers::SessionWorkers(QObject *parent)
    : QObject(parent)
{}

SessionWorkers::~SessionWorkers()
{
    m_stop = true;
    std::unique_lock<std::mutex> lock(m_busy_mutex);
    // The posted tasks capture this object, so it must outlive the last of them, including tasks
    // still queued in a shared pool.
    m_idle.wait(lock, [this] { return m_busy == 0; });
}

void SessionWorkers::start(const WorkerSetup &setup, int count, std::function<bool()> need_exiftool,
                           bool run_without_exiftool, Work work)
{
    Q_ASSERT(!m_running);
    SessionPool *pool = setup.pool;
    if (!pool) {
        if (!m_own_pool)
            m_own_pool = std::make_unique<SessionPool>();
        pool = m_own_pool.get();
    }
    m_work = std::move(work);
    m_limits = setup.limits;
    m_count = count;
    m_next = 0;
    m_stop = false;
    m_running = true;
    m_exiftool.reset();
    m_searched = false;
    m_as_session = false;
    // A promise can be fulfilled only once, so each pass needs new ones, made before any worker is
    // posted.
    m_decided = {};
    m_located = {};
    m_decided_future = m_decided.get_future().share();
    m_located_future = m_located.get_future().share();
    // Eight sessions and three items give three workers; no items still give one, so that
    // located() and finished() are emitted.
    const int workers = std::max(1, std::min(setup.sessions, count));
    m_workers_left = workers;
    {
        const std::lock_guard<std::mutex> lock(m_busy_mutex);
        m_busy = workers;
    }

    for (int i = 0; i < workers; ++i) {
        pool->post(i, [this, i, cached = setup.cached_exiftool, need_exiftool,
                       run_without_exiftool](std::unique_ptr<ExifToolSession> &session) {
            if (i == 0)
                first_worker(session, cached, need_exiftool, run_without_exiftool);
            else
                other_worker(session, cached);
            // Queued before m_busy drops: at zero the destructor may return, and this object must
            // not be touched after that.
            QMetaObject::invokeMethod(this, &SessionWorkers::worker_done, Qt::QueuedConnection);
            const std::lock_guard<std::mutex> lock(m_busy_mutex);
            --m_busy;
            m_idle.notify_all();
        });
    }
}

// Finds ExifTool, with the probes asked of the session it then uses.
void SessionWorkers::first_worker(std::unique_ptr<ExifToolSession> &session,
                                  const std::optional<QString> &cached_exiftool,
                                  const std::function<bool()> &need_exiftool,
                                  bool run_without_exiftool)
{
    m_searched = !m_stop && need_exiftool();
    // Set even when stopped or when no search is needed, as the other workers would otherwise wait
    // forever.
    m_decided.set_value();
    if (m_searched) {
        m_exiftool =
            ExifToolLocator::find_with_session(cached_exiftool, session, m_limits.probe_ms);
    }
    m_as_session = m_searched && session != nullptr;
    // Must come before m_located is set, so that the workers it releases see the stop and open no
    // session.
    if (m_searched && !m_exiftool && !run_without_exiftool)
        m_stop = true;
    m_located.set_value();
    emit located(m_searched, m_exiftool.value_or(QString()));
    run_worker(m_as_session ? session.get() : nullptr);
}

// Starts a session on the ExifTool found last while the first worker probes
// (a session's start costs as much as a few dozen reads), unless one kept
// from an earlier pass serves already. Should the search find another
// ExifTool, or none, that session goes.
void SessionWorkers::other_worker(std::unique_ptr<ExifToolSession> &session,
                                  const std::optional<QString> &cached_exiftool)
{
    m_decided_future.wait();
    if (m_searched && cached_exiftool && !m_stop && !SessionPool::serves(session, *cached_exiftool))
        session = ExifToolSession::open(*cached_exiftool, m_limits.probe_ms);
    m_located_future.wait();
    if (!m_searched || m_stop) {
        run_worker(nullptr);
        return;
    }
    // ExifTool may be found without a session to show for it; the others then drop theirs too, and
    // each item runs without one.
    if (!m_as_session || !m_exiftool)
        session.reset();
    else if (!SessionPool::serves(session, *m_exiftool))
        session = ExifToolSession::open(*m_exiftool, m_limits.probe_ms);
    run_worker(session.get());
}

void SessionWorkers::interrupt(int grace_ms)
{
    // Set before the sessions are reached: a worker not among them yet
    // finds it before it takes an item.
    m_stop = true;
    // Held throughout the loop, so no worker can withdraw its session, and later close it, while
    // it is being interrupted.
    const std::lock_guard<std::mutex> lock(m_working_mutex);
    for (ExifToolSession *session : m_working)
        session->interrupt(grace_ms);
}

void SessionWorkers::run_worker(ExifToolSession *session)
{
    WorkerContext context;
    context.exiftool = m_exiftool;
    context.session = session;
    context.limits = &m_limits;
    if (session) {
        const std::lock_guard<std::mutex> lock(m_working_mutex);
        m_working.push_back(session);
    }
    while (!m_stop) {
        // The atomic increment hands each index out once. With three items the workers get 0, 1
        // and 2; whoever draws 3 or more leaves.
        const int index = m_next++;
        if (index >= m_count)
            break;
        m_work(index, context);
    }
    if (session) {
        {
            const std::lock_guard<std::mutex> lock(m_working_mutex);
            // Withdrawn before the interrupt is cleared, so a late interrupt() cannot mark the
            // session again for the next pass.
            m_working.erase(std::find(m_working.begin(), m_working.end(), session));
        }
        // The session serves the next pass as a new one would.
        session->clear_interrupt();
        session->set_end_timeout(m_limits.session_end_ms);
    }
}

void SessionWorkers::worker_done()
{
    // Runs on the owner's thread through the queued call, so this counter needs no lock; the last
    // worker to report ends the pass.
    if (--m_workers_left > 0)
        return;
    m_running = false;
    emit finished();
}
