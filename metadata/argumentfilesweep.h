#pragma once

#include "metadata/rowwriter.h"

#include <QString>
#include <QtGlobal>

/// An argument file lives for one write run: write_row makes it just before
/// ExifTool starts and removes it when the run ends, and a run is stopped after
/// WRITE_TIMEOUT_MS. A file older than twice that belongs to no run that is
/// still going, in this copy of the program or another one: it was left by a
/// program that was killed. The margin covers a slow removal and a clock that
/// was set back a little.
inline constexpr qint64 STALE_ARGUMENT_FILE_AGE_MS = 2 * qint64(WRITE_TIMEOUT_MS);

/// True for a name that write_row gives its argument files: "tessarin-", six
/// letters or digits, ".args".
bool is_argument_file_name(const QString &name);

/// Removes from the folder the argument files that earlier runs left behind:
/// they hold the user's titles and paths. Only regular files (not links), owned
/// by this user, named as write_row names them and last written longer than
/// STALE_ARGUMENT_FILE_AGE_MS ago are removed; nothing is ever opened. Returns
/// how many were removed.
int remove_stale_argument_files(const QString &folder);
