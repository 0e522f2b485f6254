#pragma once

#include <QImage>
#include <QSize>
#include <QString>

/// The largest size an image may take in a row's thumbnail cell.
inline constexpr QSize THUMBNAIL_BOX{84, 60};

/// The most memory, in MB, that decoding an image too large for Qt's
/// ordinary allocation limit (128 MB by default) may take: a 16-bit
/// 8000 × 8000 picture needs 512 MB. Such an image is decoded alone, while
/// every other thumbnail decode waits, so the thumbnail threads together
/// never hold more than this or what they held within the ordinary limit.
inline constexpr int LARGE_IMAGE_LIMIT_MB = 1024;

/// Makes an image file's thumbnail at the size it is shown: fitted into the box
/// with its aspect ratio kept (smaller images scaled up), turned as the file's
/// orientation tag says. A JPEG's embedded thumbnail is used when it fits (see
/// thumbnail_preview_fits); otherwise the file is decoded straight at that size. A null image when
/// no reader can decode the file or the path names no regular file (nothing else is ever opened).
/// A picture that needs more than Qt's allocation limit is decoded whole
/// within `large_limit_mb`, as LARGE_IMAGE_LIMIT_MB says. Safe to call from any thread.
QImage load_thumbnail(const QString &path, QSize box = THUMBNAIL_BOX,
                      int large_limit_mb = LARGE_IMAGE_LIMIT_MB);

/// Whether an embedded preview of this size may stand for a photo stored at
/// `stored`, shown at `shown` (both before the orientation turn): it has the
/// photo's aspect ratio, to a pixel or 1%, is at least as large as shown and
/// no larger than the photo.
bool thumbnail_preview_fits(QSize preview, QSize stored, QSize shown);
