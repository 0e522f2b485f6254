#pragma once

#include <QString>
#include <QtGlobal>

/// An argument file lives for one write run: write_file makes it just before
/// ExifTool starts and removes it when the run ends, and ExifTool reads it as
/// it starts, before it touches the photo. A file ten minutes old is read by
/// now, whatever run it belongs to, in this copy of the program or another
/// one; most likely it was left by a program that was killed. The margin
/// covers the slowest start and a clock that was set back a little.
inline constexpr qint64 STALE_ARGUMENT_FILE_AGE_MS = 600000;

/// True for a name that write_file gives its argument files: "tessarin-", six
/// letters or digits, ".args".
bool is_argument_file_name(const QString &name);

/// Removes from the folder the argument files that earlier runs left behind:
/// they hold the user's titles and paths. Only regular files (not links), owned
/// by this user, named as write_file names them and last written longer than
/// STALE_ARGUMENT_FILE_AGE_MS ago are removed; nothing is ever opened. Returns
/// how many were removed.
int remove_stale_argument_files(const QString &folder);
