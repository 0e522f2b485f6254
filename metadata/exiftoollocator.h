#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ExifToolSession;

/// Finds a working ExifTool in the fixed places under the application folder
/// (never on the search path) and gives the launch details every ExifTool run
/// shares: its working folder and the file-name charset arguments.
class ExifToolLocator final
{
public:
    /// Time limit of each probe run.
    static constexpr int PROBE_TIMEOUT_MS = 5000;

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

    /// The arguments telling ExifTool how file names are encoded.
    static QStringList _filename_charset_args();

    /// The Windows rule behind _filename_charset_args: the ANSI code page when
    /// known (nonzero), else the preferred encoding's name unless it is UTF-8.
    static QStringList charset_args_for(unsigned code_page, const QString &encoding_name);
};
