#include "metadata/sessionworkers.h"

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"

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
    for (QThread *thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

void SessionWorkers::start(const WorkerSetup &setup, int count, std::function<bool()> need_exiftool,
                           bool run_without_exiftool, Work work)
{
    Q_ASSERT(!m_running);
    const std::optional<QString> &cached_exiftool = setup.cached_exiftool;
    m_work = std::move(work);
    m_limits = setup.limits;
    m_count = count;
    m_next = 0;
    m_stop = false;
    m_running = true;
    m_exiftool.reset();
    m_searched = false;
    m_as_session = false;
    m_decided = {};
    m_located = {};
    const std::shared_future<void> decided_future = m_decided.get_future().share();
    const std::shared_future<void> located_future = m_located.get_future().share();
    const int workers = std::max(1, std::min(setup.sessions, count));
    m_workers_left = workers;

    // The first worker finds ExifTool, with the probes asked of the session
    // it then uses. Each session lives and dies on the thread that made it.
    m_threads.push_back(QThread::create(
        [this, cached_exiftool, need_exiftool = std::move(need_exiftool), run_without_exiftool] {
            std::unique_ptr<ExifToolSession> session;
            m_searched = !m_stop && need_exiftool();
            m_decided.set_value();
            if (m_searched) {
                m_exiftool =
                    ExifToolLocator::find_with_session(cached_exiftool, session, m_limits.probe_ms);
            }
            m_as_session = session != nullptr;
            if (m_searched && !m_exiftool && !run_without_exiftool)
                m_stop = true;
            m_located.set_value();
            emit located(m_searched, m_exiftool.value_or(QString()));
            run_worker(std::move(session));
        }));
    // The others start their sessions on the ExifTool found last while the
    // first one probes: a session's start costs as much as a few dozen reads.
    // Should the search find another one, or none, that session goes.
    for (int i = 1; i < workers; ++i) {
        m_threads.push_back(
            QThread::create([this, cached_exiftool, decided_future, located_future] {
                decided_future.wait();
                std::unique_ptr<ExifToolSession> own;
                if (m_searched && cached_exiftool && !m_stop)
                    own = ExifToolSession::open(*cached_exiftool, m_limits.probe_ms);
                located_future.wait();
                if (!m_as_session || !m_exiftool || m_stop)
                    own.reset();
                else if (!own || own->program() != *m_exiftool)
                    own = ExifToolSession::open(*m_exiftool, m_limits.probe_ms);
                run_worker(std::move(own));
            }));
    }
    for (QThread *thread : m_threads) {
        connect(thread, &QThread::finished, this, &SessionWorkers::worker_done);
        thread->start();
    }
}

void SessionWorkers::run_worker(std::unique_ptr<ExifToolSession> session)
{
    WorkerContext context;
    context.exiftool = m_exiftool;
    context.session = session.get();
    context.limits = &m_limits;
    while (!m_stop) {
        const int index = m_next++;
        if (index >= m_count)
            break;
        m_work(index, context);
    }
    if (session)
        session->set_end_timeout(m_limits.session_end_ms);
}

void SessionWorkers::worker_done()
{
    if (--m_workers_left > 0)
        return;
    for (QThread *thread : m_threads) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
    m_running = false;
    emit finished();
}
