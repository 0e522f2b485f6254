#pragma once

#include "metadata/exifrecord.h"

#include <QString>
#include <QStringList>

/// Reads files through ExifTool, one file at a time, with up to three runs per
/// file (grouped tag names, plain tag names, everything).
class ExifToolReader final
{
public:
    /// ExifTool gives no time limit for reads; a run still going after this long
    /// is taken to hang, is killed and counts as a run with no output.
    static constexpr int READ_TIMEOUT_MS = 120000;

    /// The record in one run's standard output: the first object of its JSON
    /// array; an empty object when there is none.
    static ExifRecord _parse_exiftool_json(const QString &stdout_text);

    /// The arguments of read run 0, 1 or 2, the file's path last.
    static QStringList run_arguments(int run, const QStringList &charset_args, const QString &path);

    /// The first non-empty record of up to three runs, or an empty object.
    /// Throws PassFailure when ExifTool cannot be started.
    static ExifRecord _read_single_metadata(const QString &exiftool, const QString &path);

    /// Reads every path; files without a record are left out. Lets PassFailure out.
    static MetadataMap read_batch(const QString &exiftool, const QStringList &paths);

    /// As read_batch, but any failure of one file only leaves that file out.
    static MetadataMap retry_batch(const QString &exiftool, const QStringList &paths);
};
