#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

/// One child run: program and argument list (never through a shell).
struct ProcessRequest {
    QString program;
    QStringList arguments;
    QString working_directory; ///< empty: the program's own current folder
    QByteArray standard_input; ///< written to the child, then its input is closed
    int timeout_ms = -1;       ///< -1: no limit; otherwise the child is killed after it
    /// Decode output in the system's text encoding instead of UTF-8; output that
    /// does not decode then leaves `decoded` false.
    bool system_encoding = false;
};

/// What a run gave. A run that could not be started has `started` false and
/// nothing else set; a killed run has `timed_out` set.
struct ProcessResult {
    bool started = false;
    bool timed_out = false;
    bool crashed = false;
    /// Ended early because its pass was stopped (see ExifToolSession::interrupt).
    bool stopped = false;
    bool decoded = true;
    int exit_code = -1;
    QString standard_output;
    QString standard_error;
    QString error_text; ///< why the run failed to start or finish, for messages

    /// Ran to its end by itself (not killed, not crashed).
    bool finished() const { return started && !timed_out && !crashed && !stopped; }
};

using ProcessRunner = std::function<ProcessResult(const ProcessRequest &)>;

/// Runs a child process to its end (or its time limit) through the current runner.
ProcessResult run_process(const ProcessRequest &request);

/// The real runner, on QProcess.
ProcessResult run_qprocess(const ProcessRequest &request);

/// Replaces the runner (tests wrap the real one to watch or refuse launches);
/// an empty function restores the real one.
void set_process_runner(ProcessRunner runner);

/// True while a replacement runner is in force: every run is then meant to
/// pass through it, so nothing may go around it through a session.
bool process_runner_replaced();

/// Decodes captured output as UTF-8 (invalid bytes become U+FFFD) and turns
/// CR LF and lone CR into line feeds.
QString decode_process_output(const QByteArray &bytes);
