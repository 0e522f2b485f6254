#pragma once

#include <QString>
#include <QStringList>

class ExifToolSession;

/// Save runs have no time limit of their own; a run that has not ended after
/// this long (a hung ExifTool) is stopped so the program never freezes for good.
/// Large TIFF files take seconds to rewrite, so the cut-off is generous.
inline constexpr int WRITE_TIMEOUT_MS = 300000;

/// How one row's write ended.
struct WriteOutcome {
    bool written = false;
    /// Why the write failed; when it was written, the warnings ExifTool gave
    /// (empty when there were none). A bounded excerpt of what ExifTool said.
    QString message;
    /// ExifTool refused because the EXIF block would no longer fit one JPEG
    /// segment; the same write without the Windows fields may still succeed.
    bool exif_too_large = false;
};

/// Writes one row into its file: puts the argument lines into a new ".args" file
/// in the system's temporary folder, runs ExifTool on it and deletes it again,
/// whatever happened. `path` is the file being written, for what is said of it.
/// Throws PassFailure when the argument file cannot be made or ExifTool cannot
/// be started at all.
WriteOutcome write_row(const QString &exiftool, const QString &working_directory,
                       const QStringList &charset_args, const QStringList &argument_lines,
                       const QString &path, int timeout_ms = WRITE_TIMEOUT_MS);

/// The same write through the pass's ExifTool session, which takes the lines
/// as they are; what it gives is judged as a run of its own would be. Throws
/// PassFailure when the session cannot be started again after a fault.
WriteOutcome write_row(ExifToolSession &session, const QStringList &argument_lines,
                       const QString &path, int timeout_ms = WRITE_TIMEOUT_MS);

/// At most a few lines and characters of what ExifTool printed, so one run
/// that prints megabytes cannot swamp a report; the cut is marked.
QString bounded_excerpt(const QString &text);
