/*
 * Writes metadata into one file through ExifTool, either in a process of its own or as a command
 * of a running session, and turns the result into a WriteOutcome. Both ways end in the same
 * function, so a failure reads the same whichever was used. An ExifTool that cannot be started
 * throws PassFailure; a write that was cut short or refused comes back as an outcome with a
 * message. The time limit is worked out separately from the file's size, and the caller passes it
 * in.
 */
#include "metadata/exiftoolwrite.h"

#include "metadata/exiftoolsession.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>

namespace {

constexpr int EXCERPT_LINES = 3;
constexpr int EXCERPT_CHARACTERS = 300;

const QLatin1String EXIF_TOO_LARGE("EXIF is too large for JPEG segment");

// What ExifTool said, errors and warnings first; its count of updated files
// on standard output says nothing the report does not.
QString exiftool_text(const ProcessResult &result)
{
    QString text = result.standard_error.trimmed();
    if (text.isEmpty())
        text = result.standard_output.trimmed();
    return text;
}

// Why a killed write failed, and what it left behind.
QString killed_message(const QString &why, const QString &leftover)
{
    if (leftover.isEmpty())
        return why;
    return why + QStringLiteral("\nIt left its temporary file %1 beside the photo. ExifTool will "
                                "not write this photo again until that file is gone: check that "
                                "the photo opens, then delete the leftover file.")
                     .arg(QDir::toNativeSeparators(leftover));
}

// How a write ended, from what its run gave.
WriteOutcome outcome_of(const ProcessResult &result, const QString &exiftool, const QString &path)
{
    if (!result.started) {
        throw PassFailure(QStringLiteral("ExifTool could not be started (%1): %2")
                              .arg(exiftool, result.error_text));
    }
    WriteOutcome outcome;
    // Tested before the exit code, because a run that was cut short has no ExifTool status to go
    // by. Only here is a leftover temporary file looked for.
    if (result.timed_out || result.stopped || result.crashed) {
        outcome.leftover = leftover_file(path);
        // The `.arg` belongs to the inner parentheses: the text for a stopped write has no
        // placeholder to fill.
        const QString why =
            result.stopped
                ? QStringLiteral("Saving was stopped before ExifTool finished writing this file.")
                : (result.timed_out
                       ? QStringLiteral("ExifTool did not finish and was stopped (%1).")
                       : QStringLiteral("ExifTool stopped unexpectedly (%1)."))
                      .arg(result.error_text);
        outcome.message = killed_message(why, outcome.leftover);
        outcome.own_words = true;
        return outcome;
    }
    if (result.exit_code == 0) {
        // A write that succeeded may still carry warnings: they go into the
        // report rather than vanish behind a success.
        outcome.written = true;
        outcome.message = bounded_excerpt(result.standard_error.trimmed());
        return outcome;
    }
    const QString said = exiftool_text(result);
    // Searched in the full text, since the excerpt may have cut the phrase away.
    outcome.exif_too_large = said.contains(EXIF_TOO_LARGE);
    outcome.message = said.isEmpty() ? QStringLiteral("Unknown error") : bounded_excerpt(said);
    return outcome;
}

} // namespace

int write_time_limit_ms(qint64 file_bytes, int base_ms, int ms_per_mb)
{
    const qint64 megabyte = qint64(1) << 20;
    // Rounds up to whole megabytes: 1 byte counts as 1, 2.5 MB as 3, and an empty file or a
    // negative size as 0, which leaves the base limit alone.
    const qint64 begun = (std::max<qint64>(0, file_bytes) + megabyte - 1) / megabyte;
    // The sum is made in 64 bits and capped, so a huge file cannot overflow into a negative limit.
    return int(std::min<qint64>(std::numeric_limits<int>::max(),
                                qint64(base_ms) + begun * qint64(ms_per_mb)));
}

// `path` serves only to find a leftover file afterwards; ExifTool gets its instructions from the
// argument lines.
WriteOutcome write_file(const QString &exiftool, const QString &working_directory,
                        const QStringList &charset_args, const QStringList &argument_lines,
                        const QString &path, int timeout_ms)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("tessarin-XXXXXX.args")));
    const QByteArray content = SaveArguments::argument_file_bytes(argument_lines);
    // The flush brings buffered bytes to disk here, so that a full disk shows up before ExifTool
    // reads a truncated list.
    if (!file.open() || file.write(content) != content.size() || !file.flush()) {
        throw PassFailure(QStringLiteral("An argument file could not be written in %1: %2")
                              .arg(QDir::toNativeSeparators(QDir::tempPath()), file.errorString()));
    }
    // Close the handle so ExifTool can read the file on every system; the
    // QTemporaryFile still removes it when it goes out of scope.
    file.close();

    ProcessRequest request;
    request.program = exiftool;
    request.arguments = charset_args;
    request.arguments << QStringLiteral("-@") << QDir::toNativeSeparators(file.fileName());
    request.working_directory = working_directory;
    request.timeout_ms = timeout_ms;
    const ProcessResult result = run_process(request);
    file.remove();

    return outcome_of(result, exiftool, path);
}

WriteOutcome write_file(ExifToolSession &session, const QStringList &argument_lines,
                        const QString &path, int timeout_ms)
{
    return outcome_of(session.execute(argument_lines, timeout_ms), session.program(), path);
}

// Five short lines give the first three and the "[…]" line, which comes on top of both limits.
QString bounded_excerpt(const QString &text)
{
    QString excerpt = text.left(EXCERPT_CHARACTERS);
    // The cut may fall inside a surrogate pair; the orphaned half is dropped.
    if (!excerpt.isEmpty() && excerpt.back().isHighSurrogate())
        excerpt.chop(1);
    bool cut = excerpt.size() < text.size();
    const QStringList lines = excerpt.split(QLatin1Char('\n'));
    if (lines.size() > EXCERPT_LINES) {
        excerpt = lines.mid(0, EXCERPT_LINES).join(QLatin1Char('\n'));
        cut = true;
    }
    return cut ? excerpt + QStringLiteral("\n[…]") : excerpt;
}
