/*
 * Decodes on pool threads and brings each image back through a queued call, which sets it on its
 * row. Each request carries the generation current when it was made. Raising that number turns
 * away older work before decoding, before posting and on delivery.
 */
#include "widgets/thumbnailloader.h"

#include "widgets/rowlist.h"

#include <QPixmap>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ThumbnailLoader::ThumbnailLoader(RowList &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
{
    m_pool.setMaxThreadCount(1);
}

ThumbnailLoader::~ThumbnailLoader()
{
    ++*m_generation;
    m_pool.clear();
    // A job past its last generation check may still be posting to this object, so it must finish
    // first.
    m_pool.waitForDone();
}

void ThumbnailLoader::set_threads(int threads)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

void ThumbnailLoader::request(int row, const QString &path)
{
    ++m_pending;
    const int generation = *m_generation;
    const std::shared_ptr<std::atomic_int> current = m_generation;
    QPointer<ThumbnailLoader> self(this);
    m_pool.start([self, current, generation, row, path] {
        // A thumbnail of a list that was cleared meanwhile is not decoded.
        const QImage image = *current == generation ? load_thumbnail(path) : QImage();
        if (*current != generation)
            return;
        QMetaObject::invokeMethod(
            self.data(), [self, generation, row, path, image] {
                if (self)
                    self->deliver(generation, row, path, image);
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailLoader::drop_all()
{
    ++*m_generation;
    m_pool.clear();
    if (m_pending == 0)
        return;
    // Deliveries of an older generation return before counting down, so the count is reset here.
    m_pending = 0;
    emit idle();
}

void ThumbnailLoader::deliver(int generation, int row, const QString &path, const QImage &image)
{
    if (generation != *m_generation)
        return;
    if (row < m_rows.size() && m_rows.at(row).path == path)
        m_rows.set_thumbnail(row, QPixmap::fromImage(image));
    // An image whose row no longer holds its path counts too, else idle would not come.
    if (--m_pending == 0)
        emit idle();
}
