/*
 * Runs a program to its end and returns its output as text with plain \n line breaks.
 * run_process() hands the request to the installed runner, or to run_qprocess() when none is set.
 * The runner is shared by all threads, and runner_mutex guards each use of it.
 */
#include "metadata/processlauncher.h"

#include "metadata/hiddenprocessoptions.h"

#include <QProcess>
#include <QStringDecoder>

#include <mutex>

namespace {
// Runs come from the passes' worker threads too, so the runner is swapped
// and taken under a lock.
std::mutex runner_mutex;

// Returns a reference to the shared runner, so the caller must hold runner_mutex for as long as it
// uses it.
ProcessRunner &current_runner()
{
    static ProcessRunner runner;
    return runner;
}

QString normalize_line_breaks(QString text)
{
    // Pairs go first; otherwise a\r\nb would become a\n\nb.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The flag is only ever cleared, so one flag can cover both output streams.
QString decode_system(const QByteArray &bytes, bool *ok)
{
    QStringDecoder decoder(QStringDecoder::System);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        *ok = false;
    return normalize_line_breaks(text);
}
} // namespace

QString decode_process_output(const QByteArray &bytes)
{
    return normalize_line_breaks(QString::fromUtf8(bytes));
}

ProcessResult run_qprocess(const ProcessRequest &request)
{
    ProcessResult result;
    QProcess process;
    hidden_process_options(process);
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (!request.working_directory.isEmpty())
        process.setWorkingDirectory(request.working_directory);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        result.error_text = process.errorString();
        return result;
    }
    result.started = true;
    if (!request.standard_input.isEmpty())
        process.write(request.standard_input);
    // A program that reads its input to the end would otherwise keep waiting for more.
    process.closeWriteChannel();

    if (!process.waitForFinished(request.timeout_ms)) {
        // waitForFinished() also returns false for a process that has already ended, so only one
        // still running counts as timed out.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
            result.timed_out = true;
            // 2500 ms reads as 2.5 s.
            result.error_text =
                QStringLiteral("timed out after %1 s").arg(request.timeout_ms / 1000.0, 0, 'g', 3);
        }
    }
    // A killed process can report a crash exit too, so a timeout is excluded here and keeps its
    // own error text.
    if (!result.timed_out && process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.error_text = process.errorString();
    }
    result.exit_code = process.exitCode();

    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    if (request.system_encoding) {
        result.standard_output = decode_system(out, &result.decoded);
        result.standard_error = decode_system(err, &result.decoded);
    } else {
        result.standard_output = decode_process_output(out);
        result.standard_error = decode_process_output(err);
    }
    return result;
}

ProcessResult run_process(const ProcessRequest &request)
{
    // The runner is copied under the lock but called outside it, so runs on several threads do not
    // wait for each other.
    ProcessRunner runner;
    {
        const std::lock_guard<std::mutex> lock(runner_mutex);
        runner = current_runner();
    }
    return runner ? runner(request) : run_qprocess(request);
}

void set_process_runner(ProcessRunner runner)
{
    const std::lock_guard<std::mutex> lock(runner_mutex);
    current_runner() = std::move(runner);
}

bool process_runner_replaced()
{
    const std::lock_guard<std::mutex> lock(runner_mutex);
    return bool(current_runner());
}
