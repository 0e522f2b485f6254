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
    // The first worker may still be starting the others: wait for it alone
    // first, then the list of threads is complete.
    QThread *first = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_threads_mutex);
        first = m_threads.empty() ? nullptr : m_threads.front();
    }
    if (first)
        first->wait();
    for (QThread *thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

void SessionWorkers::start(const std::optional<QString> &cached_exiftool, int count, int sessions,
                           const ExifToolTimeLimits &limits, std::function<bool()> need_exiftool,
                           bool run_without_exiftool, Work work)
{
    Q_ASSERT(!m_running);
    m_work = std::move(work);
    m_limits = limits;
    m_count = count;
    m_next = 0;
    m_stop = false;
    m_running = true;
    m_exiftool.reset();
    const int workers = std::max(1, std::min(sessions, count));
    m_workers_left = workers;

    // The first worker finds ExifTool, with the probes asked of the session
    // it then uses, and only then are the others started with sessions of
    // their own: each session lives and dies on the thread that made it.
    QThread *first = QThread::create([this, cached_exiftool, workers,
                                      need_exiftool = std::move(need_exiftool),
                                      run_without_exiftool] {
        std::unique_ptr<ExifToolSession> session;
        const bool searched = !m_stop && need_exiftool();
        if (searched) {
            m_exiftool = ExifToolLocator::find_with_session(cached_exiftool, session,
                                                            m_limits.probe_ms);
        }
        emit located(searched, m_exiftool.value_or(QString()));
        if (searched && !m_exiftool && !run_without_exiftool)
            m_stop = true;
        const bool as_session = session != nullptr;
        for (int i = 1; i < workers; ++i) {
            QThread *other = QThread::create([this, as_session] {
                std::unique_ptr<ExifToolSession> own;
                if (as_session && !m_stop)
                    own = ExifToolSession::open(*m_exiftool, m_limits.probe_ms);
                run_worker(std::move(own));
            });
            connect(other, &QThread::finished, this, &SessionWorkers::worker_done);
            {
                const std::lock_guard<std::mutex> lock(m_threads_mutex);
                m_threads.push_back(other);
            }
            other->start();
        }
        run_worker(std::move(session));
    });
    connect(first, &QThread::finished, this, &SessionWorkers::worker_done);
    {
        const std::lock_guard<std::mutex> lock(m_threads_mutex);
        m_threads.push_back(first);
    }
    first->start();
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
    // Every worker has ended, the first one last of all to have started the
    // others, so the list is complete.
    std::vector<QThread *> threads;
    {
        const std::lock_guard<std::mutex> lock(m_threads_mutex);
        threads.swap(m_threads);
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    m_running = false;
    emit finished();
}
