#pragma once

#include <QImage>
#include <QSize>
#include <QString>

/// The largest size an image may take in a row's thumbnail cell.
inline constexpr QSize THUMBNAIL_BOX{84, 60};

/// Decodes an image file straight at the size it is shown: fitted into the box
/// with its aspect ratio kept (smaller images scaled up), turned as the file's
/// orientation tag says. A null image when no reader can decode the file or
/// the path names no regular file (nothing else is ever opened).
/// Safe to call from any thread.
QImage load_thumbnail(const QString &path, QSize box = THUMBNAIL_BOX);
