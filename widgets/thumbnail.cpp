#include "widgets/thumbnail.h"

#include <QFileInfo>
#include <QImageReader>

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
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize shown = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(turned ? shown.transposed() : shown);
    reader.setQuality(100); // smooth filtering where the reader scales itself

    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
