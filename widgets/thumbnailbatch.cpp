/*
 * Queues one decoding job per path on a pool of its own; the futures keep the order of the paths,
 * so an index finds its file's result.
 */
#include "widgets/thumbnailbatch.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

ThumbnailBatch::ThumbnailBatch(const QStringList &paths, QSize box)
{
    // One core is left to ExifTool, which the interface thread waits for
    // meanwhile.
    _workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    _thumbnails.reserve(std::size_t(paths.size()));
    for (const QString &path : paths) {
        _thumbnails.push_back(QtConcurrent::run(&_workers, [this, path, box] {
            return _dropped ? QImage() : load_thumbnail(path, box);
        }));
    }
}

ThumbnailBatch::~ThumbnailBatch()
{
    // Set before the wait: jobs still queued then return a null image instead of decoding.
    _dropped = true;
    _workers.waitForDone();
}

QImage ThumbnailBatch::take(int index)
{
    return _thumbnails.at(std::size_t(index)).takeResult();
}
