#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ExifToolSession;

/// What a search for ExifTool found.
struct ExifToolSearch {
    /// The working ExifTool, or nothing.
    std::optional<QString> found;
    /// When none works: the first candidate that started but gave no answer
    /// within the probes' time limit, which may only be slow to start (on a
    /// busy machine); empty when every candidate is missing or refused.
    QString unanswered;
};

/// Finds a working ExifTool in the fixed places under the application folder
/// (never on the search path) and gives the launch details every ExifTool run
/// shares: its working folder and the file-name charset arguments.
class ExifToolLocator final
{
public:
    /// Time limit of each probe run. ExifTool is a Perl program: on a busy
    /// machine its start alone has taken 6 s, so the limit is far above that
    /// and only a candidate that hangs runs into it.
    static constexpr int PROBE_TIMEOUT_MS = 60000;

    /// The six places under APP_DIR, in the order they are tried.
    static QStringList candidate_paths();

    /// Digits, then one or more groups of a dot and digits, as the whole text.
    static bool is_version_text(const QString &trimmed);

    /// Both probes pass: "-ver" answers with a version, and "-overwrite_original"
    /// "-ver" exits with 0. Every failure counts as not working.
    static bool _is_working_exiftool(const QString &path, int timeout_ms = PROBE_TIMEOUT_MS);

    /// The folder holding the ExifTool path once made absolute with links followed.
    static QString working_directory(const QString &exiftool_path);

    /// Checks the cached path again, then searches the candidates. Gives the new
    /// cache value: the path found, or nothing. A search on another thread is
    /// given the candidates made on the thread that asks.
    static std::optional<QString> find(const std::optional<QString> &cached,
                                       int probe_timeout_ms = PROBE_TIMEOUT_MS,
                                       const QStringList &candidates = candidate_paths());

    /// As find(), but each candidate is asked the two probes through an
    /// ExifTool session, which is handed over in `session` to serve the pass:
    /// a pass then starts ExifTool once instead of three times. A candidate
    /// that cannot run as a session is probed by runs of its own, as find()
    /// does, and leaves `session` empty. A session kept from before on the
    /// cached path is asked the probes itself, which takes milliseconds.
    static std::optional<QString> find_with_session(
        const std::optional<QString> &cached, std::unique_ptr<ExifToolSession> &session,
        int probe_timeout_ms = PROBE_TIMEOUT_MS, const QStringList &candidates = candidate_paths());

    /// As find_with_session(), telling a candidate that did not answer in
    /// time apart from a missing or refused one: a probe that ran out of time
    /// is unanswered, every other failure is a refusal.
    static ExifToolSearch search_with_session(const std::optional<QString> &cached,
                                              std::unique_ptr<ExifToolSession> &session,
                                              int probe_timeout_ms, const QStringList &candidates);

    /// The candidate left unanswered by the latest search through
    /// find_with_session() or search_with_session(), when that search found
    /// none working; else empty. A pass learns only the path its search
    /// found, so this is how its report tells "did not answer" from "not
    /// found". Searches run one at a time on the session pool's first thread.
    static QString last_unanswered();

    /// The arguments telling ExifTool how file names are encoded.
    static QStringList _filename_charset_args();

    /// The Windows rule behind _filename_charset_args: the ANSI code page when
    /// known (nonzero), else the preferred encoding's name unless it is UTF-8.
    static QStringList charset_args_for(unsigned code_page, const QString &encoding_name);
};
