#pragma once

#include "metadata/exifrecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class ExifToolSession;

/// What the reads of one pass share: the ExifTool session they go through
/// (none: one process per run) and the time-outs met so far.
struct ReadContext {
    ExifToolSession *session = nullptr;
    /// Time limit of one read in the session.
    static constexpr int DEFAULT_TIMEOUT_MS = 20000;
    int timeout_ms = DEFAULT_TIMEOUT_MS;
    int timeouts = 0;
    /// Time-outs after which the pass reads no further file: an ExifTool that
    /// hangs then costs the pass about a minute, not minutes per file.
    static constexpr int MAX_TIMEOUTS = 3;
    /// Set to end the reading before the next run (the window is closing).
    bool stop = false;
    /// Given the record of each file's first run, which asks for every field
    /// Save writes, when ExifTool answered it whole.
    std::function<void(const QString &path, const ExifRecord &record)> first_run_read;
    bool gave_up() const { return timeouts >= MAX_TIMEOUTS; }
    bool ended() const { return stop || gave_up(); }
};

/// Whether ExifTool's record for a file says that it could not read the file
/// as an image: the record holds an error and names no file type (an empty
/// file, one in no format ExifTool knows, one it could not open), or the one
/// type ExifTool found is plain text, its last resort for bytes that look like
/// text (a text file named ".jpg"). A file of a known type stays read with an
/// error or a warning beside it, as a photo with a damaged maker note has.
/// Keys count with or without their group name ("ExifTool:Error", "Error").
bool is_failed_read(const ExifRecord &record);

/// Reads one file through ExifTool with up to three runs (grouped tag names,
/// plain tag names, everything). A pass spreads its files over several
/// workers, each reading one file at a time.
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

    /// The first non-empty record of up to three runs, or an empty object; an
    /// empty object too, at once, when a run's record is a failed read.
    /// Throws PassFailure when ExifTool cannot be started.
    static ExifRecord _read_single_metadata(const QString &exiftool, const QString &path,
                                            ReadContext *context = nullptr);
};
