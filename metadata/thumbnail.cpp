#include "metadata/thumbnail.h"

#include "metadata/embeddedthumbnail.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QReadWriteLock>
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

// Every thumbnail decode holds this: those within Qt's allocation limit for
// reading, any number at once; one that needs the limit raised alone, so
// that no other decode runs under the raised limit or adds to its memory.
QReadWriteLock decode_lock;

// What decoding the whole picture allocates. Qt decodes a format that does
// not tell in advance (WebP) to 32 bits a pixel.
qint64 decoded_bytes(const QImageReader &reader, QSize size)
{
    const QImage::Format format = reader.imageFormat();
    const int bits =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64(size.width()) * size.height() * ((bits + 7) / 8);
}

// Shrinks a whole decoded picture without a second one of its size beside
// it: Qt's smooth scaling first converts a picture in a format it does not
// scale directly (16-bit ones among them) into a copy as large or larger. A
// nearest-pixel pass to a few times the size, drawn straight from the
// picture, leaves the smooth scaling a small one.
QImage shrunk(QImage image, QSize size)
{
    const QSize between = (size * 4).boundedTo(image.size());
    if (between != image.size())
        image = image.scaled(between, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A picture Qt's allocation limit refused, decoded whole with the limit
// raised to `limit_mb` while no other thumbnail decodes. The turn comes
// after shrinking, since turning the whole picture would copy it.
QImage decoded_alone(const QString &path, QSize shown_stored, QImageIOHandler::Transformations turn,
                     int limit_mb)
{
    const QWriteLocker alone(&decode_lock);
    const int ordinary_mb = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(limit_mb);
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    QImageReader::setAllocationLimit(ordinary_mb);
    if (image.isNull())
        return image;
    return oriented(shrunk(std::move(image), shown_stored), turn);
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
    // No preview is made larger than its photo: one that is was left behind
    // by a program that scaled the photo down and kept the old preview, which
    // may show another picture altogether.
    if (preview.width() > stored.width() || preview.height() > stored.height())
        return false;
    // The preview's sides are whole pixels, so its aspect ratio may be off the
    // photo's by a pixel of either side, or a hair more on a large preview;
    // more means bars (a 3:2 photo in a 4:3 frame, as many cameras store it)
    // or a crop, and the photo itself is decoded instead.
    const qint64 off =
        qAbs(qint64(preview.width()) * stored.height() - qint64(preview.height()) * stored.width());
    const qint64 rounding = qMax(stored.width(), stored.height());
    const qint64 hair = qint64(preview.height()) * stored.width() / 100;
    return off <= qMax(rounding, hair);
}

QImage load_thumbnail(const QString &path, QSize box, int large_limit_mb)
{
    // Only a regular file is opened: a FIFO would block the read until
    // something writes to it, which may be never.
    if (!QFileInfo(path).isFile())
        return QImage();
    QReadLocker shared(&decode_lock);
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

    // Readers that can (JPEG, 8-bit PNG) decode straight at this size, within
    // any allocation limit; the others decode the whole picture first.
    const qint64 whole = decoded_bytes(reader, stored);
    reader.setScaledSize(shown_stored);
    reader.setQuality(100); // smooth filtering where the reader scales itself
    QImage image = reader.read();
    if (image.isNull()) {
        // Refused, or just undecodable: a picture that Qt's limit would
        // refuse whole gets a second try with the limit raised.
        const qint64 ordinary = qint64(QImageReader::allocationLimit()) << 20;
        if (ordinary == 0 || whole <= ordinary || whole > (qint64(large_limit_mb) << 20))
            return image;
        shared.unlock();
        return decoded_alone(path, shown_stored, turn, large_limit_mb);
    }
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
