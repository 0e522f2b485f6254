#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ExifToolSession;

/// Save runs have no time limit of their own; a run that has not ended after
/// its limit (a hung ExifTool) is stopped, so a hung write costs seconds, not
/// minutes. The limit grows with the file: ExifTool copies the whole file
/// into a new one. A 12-megapixel JPEG writes in about 0.1 s in a session and
/// in up to 1 s as a process of its own, whose start alone can take 6 s on a
/// busy machine: the base covers that start with room to spare. Rewriting a
/// 100 MB TIFF took 0.4 to 3 s here with both cores busy (4 to 30 ms per
/// megabyte), and takes some hundreds of ms per megabyte on a slow network
/// share or memory stick: a second per megabyte leaves a margin for those. A
/// 12-megapixel JPEG thus gets 14 s, a 100 MB TIFF under two minutes.
inline constexpr int WRITE_BASE_TIMEOUT_MS = 10000;
inline constexpr int WRITE_TIMEOUT_MS_PER_MB = 1000;

/// The time limit of writing a file of `file_bytes`: the base, and the rate
/// for each megabyte begun; at most the largest int.
int write_time_limit_ms(qint64 file_bytes, int base_ms = WRITE_BASE_TIMEOUT_MS,
                        int ms_per_mb = WRITE_TIMEOUT_MS_PER_MB);

/// How the write of one file ended.
struct WriteOutcome {
    bool written = false;
    /// Why the write failed; when it was written, the warnings ExifTool gave
    /// (empty when there were none). A bounded excerpt of what ExifTool said,
    /// or the program's own words when the run was ended (see own_words).
    QString message;
    /// The run was ended (it hung, crashed or was stopped): `message` tells
    /// it in the program's own words, not ExifTool's.
    bool own_words = false;
    /// ExifTool refused because the EXIF block would no longer fit one JPEG
    /// segment; the same write without the Windows fields may still succeed.
    bool exif_too_large = false;
    /// The temporary file ExifTool left beside the photo when it was killed
    /// in the middle of the write (hung, crashed or stopped); empty otherwise.
    QString leftover;
};

/// Writes one file: puts the argument lines into a new ".args" file in the
/// system's temporary folder, runs ExifTool on it and deletes it again,
/// whatever happened. `path` is the file being written, for what is said of it.
/// Throws PassFailure when the argument file cannot be made or ExifTool cannot
/// be started at all.
WriteOutcome write_file(const QString &exiftool, const QString &working_directory,
                        const QStringList &charset_args, const QStringList &argument_lines,
                        const QString &path, int timeout_ms = WRITE_BASE_TIMEOUT_MS);

/// The same write through the pass's ExifTool session, which takes the lines
/// as they are; what it gives is judged as a run of its own would be. Throws
/// PassFailure when the session cannot be started again after a fault.
WriteOutcome write_file(ExifToolSession &session, const QStringList &argument_lines,
                        const QString &path, int timeout_ms = WRITE_BASE_TIMEOUT_MS);

/// At most a few lines and characters of what ExifTool printed, so one run
/// that prints megabytes cannot swamp a report; the cut is marked.
QString bounded_excerpt(const QString &text);
