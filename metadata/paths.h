#pragma once

#include <QString>

/// The path made absolute (against the current working folder) with symbolic
/// links followed, in the platform's own separators. A path that does not
/// exist is made absolute and cleaned only.
QString resolved_absolute_path(const QString &path);

/// True when the user may write the file itself: on Windows it is not
/// read-only; elsewhere the user owns it and its permissions let the owner
/// write. A folder that lets ExifTool put a new file in its place does not
/// count: that new file would drop the old one's owner and permissions.
bool user_may_write(const QString &path);

/// The temporary file ExifTool left beside the photo at `path` when a write
/// never finished (it writes there and renames it over the photo at the
/// end); empty when there is none. While it is there ExifTool refuses the photo.
QString leftover_file(const QString &path);

/// Why a photo with such a leftover beside it is not written, in words the
/// user can act on.
QString leftover_reason(const QString &leftover);

/// Renames the entry itself, replacing an older one at `to` that is not a
/// folder; false, with the reason in `reason`, when it cannot. Not
/// QFile::rename: where renaming fails it copies the contents instead, which
/// would open a pipe or read a link to a device without end.
bool move_entry(const QString &from, const QString &to, QString &reason);
