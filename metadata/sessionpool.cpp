/*
 * Gives each index a thread with its own task queue and one session slot that outlives the single
 * task. post() feeds a queue under its mutex and wakes the thread, which takes tasks from the
 * front. The session is a local of run(), so tasks on one index share it without a lock.
 */
#include "metadata/sessionpool.h"

#include "metadata/exiftoolsession.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

class SessionPool::Worker final : public QThread
{
public:
    void post(Task task)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    void quit_when_done()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quitting = true;
        }
        m_wake.notify_one();
    }

protected:
    void run() override
    {
        std::unique_ptr<ExifToolSession> session;
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_tasks.empty() || m_quitting; });
                // Reached with an empty queue only when quitting, so tasks queued before
                // quit_when_done() still run.
                if (m_tasks.empty())
                    break;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Runs with the mutex released, so post() does not block behind a long task.
            task(session);
        }
        // The session ends here, on the thread it was made on.
        session.reset();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_quitting = false;
};

SessionPool::SessionPool() = default;

SessionPool::~SessionPool()
{
    // All threads are told first and waited for second, so they wind down side by side.
    for (const std::unique_ptr<Worker> &worker : m_workers)
        worker->quit_when_done();
    for (const std::unique_ptr<Worker> &worker : m_workers)
        worker->wait();
}

void SessionPool::post(int index, Task task)
{
    // Fills every gap up to the index: post(2) on an empty pool starts threads 0, 1 and 2.
    while (int(m_workers.size()) <= index) {
        m_workers.push_back(std::make_unique<Worker>());
        m_workers.back()->start();
    }
    m_workers[std::size_t(index)]->post(std::move(task));
}

bool SessionPool::serves(const std::unique_ptr<ExifToolSession> &session, const QString &exiftool)
{
    return session && session->program() == exiftool && session->running();
}
