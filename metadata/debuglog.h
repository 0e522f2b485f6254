#pragma once

#include "metadata/shellrecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Time limits of the debug log's two ExifTool probes.
struct DebugProbeLimits {
    int version_ms = 10000;
    int read_ms = 20000;
};

/// The diagnostic log written when a batch gave no metadata at all: it probes
/// ExifTool and the shell reader once more and records what they answered.
class MetadataDebugLog final
{
public:
    using ShellReaderFunction = std::function<ShellMap(const QStringList &)>;

    using ProbeLimits = DebugProbeLimits;

    /// Writes APP_DIR/metadata_debug.log anew and returns its path, also when
    /// it could not be written.
    static QString _write_metadata_debug_log(const QStringList &paths,
                                             const std::optional<QString> &exiftool);

    /// The log's lines, with the shell reader given (_write_metadata_debug_log() uses the real
    /// one).
    static QStringList build_lines(const QStringList &paths, const std::optional<QString> &exiftool,
                                   const ShellReaderFunction &shell_reader,
                                   const ProbeLimits &limits = ProbeLimits());

    /// The path the log is written to.
    static QString log_path();
};
