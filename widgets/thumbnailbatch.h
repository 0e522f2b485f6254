#pragma once

#include "widgets/thumbnail.h"

#include <QFuture>
#include <QImage>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <vector>

/// Decodes the thumbnails of a batch of files on worker threads, in the order
/// of the files, while the thread that made the batch does other work, and
/// hands each one over when asked for it. The workers only decode: they give
/// back plain images, which the asking thread turns into pixmaps itself.
class ThumbnailBatch final
{
public:
    explicit ThumbnailBatch(const QStringList &paths, QSize box = THUMBNAIL_BOX);
    /// Drops the thumbnails no worker has started and waits for the others.
    ~ThumbnailBatch();

    ThumbnailBatch(const ThumbnailBatch &) = delete;
    ThumbnailBatch &operator=(const ThumbnailBatch &) = delete;

    /// The thumbnail of the file at this place in the batch, as load_thumbnail
    /// gives it. Waits until it is decoded; one that no worker has started yet
    /// is decoded right here. Each thumbnail can be taken once.
    QImage take(int index);

private:
    QThreadPool _workers;
    std::atomic_bool _dropped{false};
    std::vector<QFuture<QImage>> _thumbnails;
};
