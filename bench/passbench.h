#pragma once

#include <QString>
#include <QStringList>

/// Writes `count` copies of a camera-like 12-megapixel JPEG into `folder`: a
/// photo-like picture with a 160 x 120 thumbnail in its EXIF block, as
/// cameras store one. Also writes "plain.jpg", the same photo without it.
QStringList make_camera_photos(const QString &folder, const QString &exiftool, int count);

/// Prints the intake pass, the save pass and one thumbnail against what
/// ExifTool and Qt take for the same work in a plain loop.
void bench_passes(const QString &exiftool, const QStringList &photos);
