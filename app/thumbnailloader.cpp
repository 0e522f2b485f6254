#include "app/thumbnailloader.h"

#include "core/rowlist.h"

#include <QPixmap>
#include <QPointer>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Pictures give way to the ExifTool sessions: a row's texts come from its
// reading, and the pass ends with the last reading, while a thumbnail may
// fill in a moment later. Qt's thread priorities do this elsewhere; on Linux
// they change nothing for ordinary threads, but a thread's nice value is its own.
void yield_to_readings()
{
#ifdef Q_OS_LINUX
    static thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
        lowered = true;
    }
#endif
}

} // namespace

ThumbnailLoader::ThumbnailLoader(RowList &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
{
    // Workers are started here one at a time, as many as `m_threads`; the
    // pool itself never queues.
    m_pool.setMaxThreadCount(8);
    m_pool.setThreadPriority(QThread::LowPriority);
    // Rows that come without their thumbnail get it decoded, whoever added
    // them (a reading, or the undo of a Clear List that left some undecoded).
    connect(&rows, &RowList::rows_appended, this, [this](int first, int last) {
        for (int row = first; row <= last; ++row) {
            if (m_rows.at(row).thumbnail_pending)
                request(row, m_rows.at(row).path);
        }
    });
    connect(&rows, &RowList::cleared, this, &ThumbnailLoader::drop_all);
    // Rows taken out or put back move the others: what waits is asked for
    // again under the rows' new numbers.
    connect(&rows, &RowList::rows_renumbered, this, [this] {
        drop_all();
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).thumbnail_pending)
                request(row, m_rows.at(row).path);
        }
    });
}

ThumbnailLoader::~ThumbnailLoader()
{
    ++*m_generation;
    m_pool.waitForDone();
}

void ThumbnailLoader::set_threads(int threads)
{
    m_threads = std::clamp(threads, 1, m_pool.maxThreadCount());
    start_next();
}

void ThumbnailLoader::request(int row, const QString &path)
{
    m_waiting.insert(row);
    m_paths.insert(row, path);
    start_next();
}

void ThumbnailLoader::prefer(int first, int last)
{
    m_preferred_first = first;
    m_preferred_last = last;
}

void ThumbnailLoader::drop_all()
{
    ++*m_generation;
    const bool had_work = pending() > 0;
    m_waiting.clear();
    m_paths.clear();
    // Workers already decoding finish unseen: their generation is gone.
    m_running = 0;
    if (had_work)
        emit idle();
}

void ThumbnailLoader::start_next()
{
    while (m_running < m_threads && !m_waiting.empty()) {
        // The first waiting row on screen, else the first in the list.
        auto next = m_waiting.lower_bound(m_preferred_first);
        if (next == m_waiting.end() || *next > m_preferred_last)
            next = m_waiting.begin();
        const int row = *next;
        m_waiting.erase(next);
        const QString path = m_paths.take(row);
        ++m_running;
        const int generation = *m_generation;
        const std::shared_ptr<std::atomic_int> current = m_generation;
        QPointer<ThumbnailLoader> self(this);
        m_pool.start([self, current, generation, row, path] {
            // A thumbnail of a list that was cleared meanwhile is not decoded.
            if (*current != generation)
                return;
            yield_to_readings();
            const QImage image = load_thumbnail(path);
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, row, path, image] {
                    if (self)
                        self->deliver(generation, row, path, image);
                },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::deliver(int generation, int row, const QString &path, const QImage &image)
{
    if (generation != *m_generation)
        return;
    --m_running;
    if (row < m_rows.size() && m_rows.at(row).path == path)
        m_rows.set_thumbnail(row, QPixmap::fromImage(image));
    start_next();
    if (pending() == 0)
        emit idle();
}
