#pragma once

#include "metadata/exifrecord.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class ExifToolSession;

/// What one file's reading goes through and learns: the ExifTool session
/// (none: one process per run) and whether a run ran past its time limit.
struct ReadContext {
    ExifToolSession *session = nullptr;
    /// Time limit of one read run.
    static constexpr int DEFAULT_TIMEOUT_MS = 20000;
    int timeout_ms = DEFAULT_TIMEOUT_MS;
    /// A run ran past its time limit: the file stays unread and its other
    /// runs are not made, as they would most likely hang on it too.
    bool timed_out = false;
    /// Set to end the reading before the next run (the window is closing).
    bool stop = false;
    /// Given the record of each file's first run, which asks for every field
    /// Save writes, when ExifTool answered it whole.
    std::function<void(const QString &path, const ExifRecord &record)> first_run_read;
};

/// The files of one pass whose reading ran past its time limit. A file that
/// hangs costs that file only: the next file is read in a new session. Only
/// when several different files hang one after another is ExifTool taken to
/// hang on everything, and the pass reads no further file. Safe to use from
/// the pass's worker threads at once; "one after another" is the order in
/// which their files end.
class HungFiles final
{
public:
    /// Files in a row that hang before a pass gives up: two could be two
    /// damaged files side by side; three cost a pass a minute at the
    /// default limit, not the whole folder.
    static constexpr int GIVE_UP_AFTER = 3;

    /// A file's reading ended; `hung`: it ran past its time limit.
    void file_ended(bool hung);
    /// GIVE_UP_AFTER files in a row hung; stays so for the pass.
    bool gave_up() const { return m_gave_up; }
    /// Files that hung in all.
    int count() const { return m_count; }

private:
    std::atomic_int m_in_a_row{0};
    std::atomic_int m_count{0};
    std::atomic_bool m_gave_up{false};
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

    /// Every record in the standard output of a run over several files, in
    /// ExifTool's order; none when the output holds no JSON array.
    static std::vector<ExifRecord> _parse_exiftool_records(const QString &stdout_text);

    /// Read run 0 of several files as one command of the session: ExifTool
    /// sets up each command afresh, and over many small reads that costs
    /// about a tenth of the time. For each path, in order, its record when
    /// ExifTool answered it whole and without an error; nothing otherwise (a
    /// file ExifTool could not read, a run stopped or past its time limit,
    /// output not understood). A file without a record is then read on its
    /// own, with every run and rule _read_single_metadata has, so that a
    /// file reads the same whether or not it was read with others.
    static std::vector<std::optional<ExifRecord>>
    read_metadata(ExifToolSession &session, const QStringList &paths, int timeout_ms);

    /// The first non-empty record of up to three runs, or an empty object; an
    /// empty object too, at once, when a run's record is a failed read or a
    /// run ran past its time limit (then `context->timed_out` is set).
    /// Throws PassFailure when ExifTool cannot be started.
    static ExifRecord _read_single_metadata(const QString &exiftool, const QString &path,
                                            ReadContext *context = nullptr);
};
