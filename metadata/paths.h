#pragma once

#include <QString>

/// The path made absolute (against the current working folder) with symbolic
/// links followed, in the platform's own separators. A path that does not
/// exist is made absolute and cleaned only.
QString resolved_absolute_path(const QString &path);

/// True when the path names a regular file, or a link to one: not a folder,
/// and nothing that blocks when opened (a FIFO, a socket, a device).
bool is_regular_file(const QString &path);
