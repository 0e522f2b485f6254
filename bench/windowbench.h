#pragma once

#include <QString>
#include <QStringList>

/// Prints how the window behaves while its jobs work: the time from start to
/// a shown window, the longest stall of its event loop during the intake and
/// the save of `many` small files, how the time per thousand rows grows over
/// them, and when the last thumbnail of photos without an embedded preview
/// shows. `plain_photo` is a 12-megapixel JPEG without one.
void bench_window(const QString &work_folder, const QString &plain_photo, int photos, int many);
