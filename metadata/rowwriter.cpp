/*
 * Runs ExifTool on one row's argument lines through a temporary file and returns an empty string
 * on success or the reason for failure, throwing PassFailure when that file cannot be written or
 * ExifTool cannot start.
 */
#include "metadata/rowwriter.h"

#include "metadata/passfailure.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"

#include <QDir>
#include <QTemporaryFile>

QString write_row(const QString &exiftool, const QString &working_directory,
                  const QStringList &charset_args, const QStringList &argument_lines)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("tessarin-XXXXXX.args")));
    const QByteArray content = SaveArguments::argument_file_bytes(argument_lines);
    // Writes are buffered, so a full disk may show only at the flush.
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
    // The charset options come first because ExifTool needs the file-name charset to find this
    // file.
    request.arguments << QStringLiteral("-@") << QDir::toNativeSeparators(file.fileName());
    request.working_directory = working_directory;
    request.timeout_ms = WRITE_TIMEOUT_MS;
    const ProcessResult result = run_process(request);
    file.remove();

    // Tested first, since an unstarted run has no output and would otherwise end as "Unknown
    // error".
    if (!result.started) {
        throw PassFailure(QStringLiteral("ExifTool could not be started (%1): %2")
                              .arg(exiftool, result.error_text));
    }
    if (result.timed_out)
        return QStringLiteral("ExifTool did not finish and was stopped (%1).")
            .arg(result.error_text);
    // Warnings printed with exit code 0 are dropped here.
    if (result.finished() && result.exit_code == 0)
        return QString();
    QString message = result.standard_error.trimmed();
    if (message.isEmpty())
        message = result.standard_output.trimmed();
    // An empty message would read as success, for instance after a silent crash.
    if (message.isEmpty())
        message = QStringLiteral("Unknown error");
    return message;
}
