#include "metadata/embeddedthumbnail.h"

#include <QFile>
#include <QFileInfo>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <memory>

namespace {
struct LoaderUnref {
    void operator()(ExifLoader *loader) const { exif_loader_unref(loader); }
};
struct DataUnref {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};
} // namespace

QByteArray embedded_thumbnail(const QString &path)
{
    // A FIFO would block the read until something writes to it.
    if (!QFileInfo(path).isFile())
        return {};
    // The file is opened here rather than by the library, which takes a
    // narrow path that cannot name every file on Windows.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::unique_ptr<ExifLoader, LoaderUnref> loader(exif_loader_new());
    if (!loader)
        return {};
    // The loader says when it has the whole EXIF block, or that the file
    // holds none; the rest of the file is never read.
    char chunk[16384];
    qint64 got = 0;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        if (!exif_loader_write(loader.get(), reinterpret_cast<unsigned char *>(chunk),
                               static_cast<unsigned int>(got)))
            break;
    }
    std::unique_ptr<ExifData, DataUnref> data(exif_loader_get_data(loader.get()));
    if (!data || !data->data || data->size == 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(data->data), int(data->size));
}
