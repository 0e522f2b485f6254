#pragma once

#include <QString>

/// The path made absolute (against the current working folder) with symbolic
/// links followed, in the platform's own separators. A path that does not
/// exist is made absolute and cleaned only.
QString resolved_absolute_path(const QString &path);
