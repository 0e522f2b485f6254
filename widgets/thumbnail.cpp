#include "widgets/thumbnail.h"

#include "metadata/embeddedthumbnail.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

namespace {
// Turns an image as an orientation tag says, in the order Qt's readers apply
// it: mirror and flip first, then a quarter turn clockwise.
QImage oriented(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
        image = image.mirrored(turn & QImageIOHandler::TransformationMirror,
                               turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The file's embedded thumbnail, fitted to `shown` (the size shown, before any
// turn), when it is one to show; else a null image.
QImage embedded_preview(const QString &path, QSize stored, QSize shown)
{
    const QByteArray bytes = embedded_thumbnail(path);
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The turn is the photo's; the thumbnail is stored unturned like the photo.
    reader.setAutoTransform(false);
    if (!thumbnail_preview_fits(reader.size(), stored, shown))
        return QImage();
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    return image.size() == shown
               ? image
               : image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

bool thumbnail_preview_fits(QSize preview, QSize stored, QSize shown)
{
    if (preview.isEmpty() || stored.isEmpty())
        return false;
    if (preview.width() < shown.width() || preview.height() < shown.height())
        return false;
    // The preview's sides are whole pixels, so its aspect ratio may be off the
    // photo's by up to one pixel of either side; more means bars or a crop.
    const qint64 off =
        qAbs(qint64(preview.width()) * stored.height() - qint64(preview.height()) * stored.width());
    return off <= qMax(stored.width(), stored.height());
}

QImage load_thumbnail(const QString &path, QSize box)
{
    // Only a regular file is opened: a FIFO would block the read until
    // something writes to it, which may be never.
    if (!QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return QImage();

    // Fit the image as it will be seen: a file rotated by its orientation tag
    // shows with width and height swapped, and the scaled read happens before
    // the rotation.
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool turned = turn & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize shown = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize shown_stored = turned ? shown.transposed() : shown;

    // A photo's own small preview shows the same picture for a sliver of the
    // cost of decoding the photo, which for a camera JPEG is most of intake.
    if (reader.format() == "jpeg") {
        const QImage preview = embedded_preview(path, stored, shown_stored);
        if (!preview.isNull())
            return oriented(preview, turn);
    }

    reader.setScaledSize(shown_stored);
    reader.setQuality(100); // smooth filtering where the reader scales itself
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
