#pragma once

#include <QString>
#include <QStringList>

/// Save runs have no time limit of their own; a run that has not ended after
/// this long (a hung ExifTool) is stopped so the program never freezes for good.
/// Large TIFF files take seconds to rewrite, so the cut-off is generous.
inline constexpr int WRITE_TIMEOUT_MS = 300000;

/// Writes one row into its file: puts the argument lines into a new ".args" file
/// in the system's temporary folder, runs ExifTool on it and deletes it again,
/// whatever happened. Returns the empty text when ExifTool reported success,
/// otherwise the reason it gave. Throws PassFailure when the argument file
/// cannot be made or ExifTool cannot be started at all.
QString write_row(const QString &exiftool, const QString &working_directory,
                  const QStringList &charset_args, const QStringList &argument_lines);
