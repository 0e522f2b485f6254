#pragma once

#include <QByteArray>
#include <QString>

/// The thumbnail image a file carries in its EXIF block, as its encoded bytes
/// (a small JPEG, as cameras and most editors store it); empty when the file
/// has none or is no regular file. Only the file's head up to the end of its
/// EXIF block is read, so this costs a fraction of decoding the photo.
/// Safe to call from any thread.
QByteArray embedded_thumbnail(const QString &path);
