/*
 * Gathers a plain text report on how ExifTool and the shell reader respond to a batch's paths, and
 * writes it into the application folder. Settings known without running anything come first, then
 * the answers of up to two ExifTool runs, then the shell reader's record count and first record.
 * The ExifTool stage and the shell stage catch their own exceptions and turn them into a line, so
 * a failure in one still leaves the other's results in the report. The finished lines are joined
 * and written in one go at the end.
 */
#include "metadata/debuglog.h"

#include "metadata/appdir.h"
#include "metadata/exiftoollocator.h"
#include "metadata/jsonvalue.h"
#include "metadata/paths.h"
#include "metadata/processlauncher.h"
#include "metadata/shellreader.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace {
// Ends the ExifTool probes; its text becomes the log's exception line.
struct ProbeFailure {
    QString description;
};

// The branch is fixed at compile time; a system outside the three named ones reports its kernel
// type at run time.
QString platform_name()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("win32");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("darwin");
#else
    return QSysInfo::kernelType();
#endif
}

// Two items give ['-charset', 'filename=UTF8'], and an empty list gives [].
QString list_text(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << QLatin1Char('\'') + item + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Line breaks count as white space here, so "a\n  b" becomes "a b" and an exception stays on one
// log line.
QString one_line(const QString &text)
{
    return text.simplified();
}

QString exception_text(const std::exception &e)
{
    return one_line(QString::fromUtf8(e.what()));
}

// Throws only when the run did not start or ran out of time. A nonzero exit code is returned like
// a success, because the caller logs the code and the error output as findings.
ProcessResult probe(const QString &name, const QString &exiftool, const QString &working_directory,
                    const QStringList &arguments, int timeout_ms)
{
    ProcessRequest request;
    request.program = exiftool;
    request.arguments = arguments;
    request.working_directory = working_directory;
    request.timeout_ms = timeout_ms;
    const ProcessResult result = run_process(request);
    if (!result.started)
        throw ProbeFailure{name + QStringLiteral(" could not be started: ") + result.error_text};
    if (result.timed_out)
        throw ProbeFailure{name + QLatin1Char(' ') + result.error_text};
    return result;
}

void add_exiftool_lines(QStringList &lines, const QStringList &paths, const QString &exiftool,
                        const MetadataDebugLog::ProbeLimits &limits)
{
    const QString folder = ExifToolLocator::working_directory(exiftool);
    const ProcessResult version = probe(QStringLiteral("Version probe"), exiftool, folder,
                                        {QStringLiteral("-ver")}, limits.version_ms);
    // These lines go in before the read probe runs, so they stay in the log if that probe throws.
    // Trimming touches only the ends: output of several lines still spans several lines in the
    // log.
    lines << QStringLiteral("ExifTool -ver returncode: %1").arg(version.exit_code)
          << QStringLiteral("ExifTool -ver stdout: ") + version.standard_output.trimmed()
          << QStringLiteral("ExifTool -ver stderr: ") + version.standard_error.trimmed();
    if (paths.isEmpty())
        return;

    // One file stands for the whole batch, so with the default limits the two probes wait at most
    // about 10 + 20 = 30 seconds, however many paths there are.
    const QString sample = resolved_absolute_path(paths.first());
    QStringList arguments{QStringLiteral("-j"), QStringLiteral("-m"), QStringLiteral("-P")};
    arguments << ExifToolLocator::_filename_charset_args() << QStringLiteral("-charset")
              << QStringLiteral("exiftool=UTF8") << QStringLiteral("-charset")
              << QStringLiteral("iptc=UTF8") << sample;
    const ProcessResult read =
        probe(QStringLiteral("Read probe"), exiftool, folder, arguments, limits.read_ms);
    lines << QStringLiteral("Sample file: ") + sample
          << QStringLiteral("Read probe returncode: %1").arg(read.exit_code)
          << QStringLiteral("Read probe stdout: ") + read.standard_output.trimmed()
          << QStringLiteral("Read probe stderr: ") + read.standard_error.trimmed();
}

QString record_json(const ShellRecord &record)
{
    // The three-argument arg() fills all places in one pass, so a title containing "%2" is kept as
    // it is; chained calls would replace it with the description.
    return QStringLiteral("{\"title\": %1, \"description\": %2, \"tags\": %3}")
        .arg(json_quote(record.title), json_quote(record.description), json_quote(record.tags));
}
} // namespace

QStringList MetadataDebugLog::build_lines(const QStringList &paths,
                                          const std::optional<QString> &exiftool,
                                          const ShellReaderFunction &shell_reader,
                                          const ProbeLimits &limits)
{
    QStringList lines{
        QStringLiteral("APP_DIR: ") + APP_DIR(),
        QStringLiteral("Frozen: True"),
        QStringLiteral("Platform: ") + platform_name(),
        QStringLiteral("Filename charset args: ") +
            list_text(ExifToolLocator::_filename_charset_args()),
        QStringLiteral("ExifTool resolved: ") + exiftool.value_or(QStringLiteral("None")),
    };
    if (exiftool) {
        try {
            add_exiftool_lines(lines, paths, *exiftool, limits);
        } catch (const ProbeFailure &failure) {
            // ProbeFailure does not derive from std::exception, so without its own handler it
            // would reach the last one and lose its text.
            lines << QStringLiteral("ExifTool probe exception: ") + one_line(failure.description);
        } catch (const std::exception &e) {
            lines << QStringLiteral("ExifTool probe exception: ") + exception_text(e);
        } catch (...) {
            lines << QStringLiteral("ExifTool probe exception: unknown failure");
        }
    }
    try {
        // This runs even when ExifTool is absent or its probes failed. An empty function object
        // throws std::bad_function_call, which is logged below.
        const ShellMap shell = shell_reader(paths);
        lines << QStringLiteral("Windows shell metadata count: %1").arg(shell.size());
        if (!shell.empty())
            lines << QStringLiteral("Windows shell sample: ") + record_json(shell.front().second);
    } catch (const std::exception &e) {
        lines << QStringLiteral("Windows shell exception: ") + exception_text(e);
    } catch (...) {
        lines << QStringLiteral("Windows shell exception: unknown failure");
    }
    return lines;
}

QString MetadataDebugLog::log_path()
{
    return APP_DIR() + QDir::separator() + QLatin1String("metadata_debug.log");
}

QString MetadataDebugLog::_write_metadata_debug_log(const QStringList &paths,
                                                    const std::optional<QString> &exiftool)
{
    // The probes finish before the file is opened, so an earlier log keeps its content until the
    // new lines are ready.
    const QStringList lines =
        build_lines(paths, exiftool, &ShellReader::_read_windows_shell_metadata);
    const QString path = log_path();
    QFile file(path);
    // Text mode gives the platform's line ending; a file that cannot be
    // written is passed over, the caller names the path all the same.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return path;
}
