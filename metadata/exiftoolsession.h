#pragma once

#include "metadata/processlauncher.h"
#include "metadata/processtree.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <limits>
#include <memory>

class QEventLoop;
class QProcess;

/// One ExifTool kept running for a whole pass ("-stay_open True -@ -"), so a
/// read or a write costs what ExifTool's own work costs rather than the start
/// of a Perl program each time. Each command gets exactly the arguments a run
/// of its own would get, as UTF-8 lines with the file-name charset set to
/// UTF-8, and gives a ProcessResult as that run would. A command that runs
/// past its time limit, a session that dies or that prints what it should not
/// costs that command its output; the session is killed with every process
/// it started and starts afresh for the next command.
///
/// A session belongs to the thread that made it, and a command waits for its
/// answer in that thread's own event loop: passes run their sessions on
/// worker threads, never on the interface thread. Only interrupt() and
/// clear_interrupt() may be called from another thread.
class ExifToolSession final : public QObject
{
    Q_OBJECT

public:
    /// Standard output a command may give at most; a read record is far
    /// smaller, so more means ExifTool is not answering what was asked.
    static constexpr qint64 DEFAULT_OUTPUT_LIMIT = qint64(64) << 20;
    /// Standard error kept per command: the start of it, enough for a report.
    static constexpr qint64 ERROR_KEPT = qint64(64) << 10;
    /// How long the version question at the start may take (as the locator's probe).
    static constexpr int DEFAULT_PROBE_TIMEOUT_MS = 5000;
    /// How long a session asked to stop may take before it is killed.
    static constexpr int DEFAULT_END_TIMEOUT_MS = 5000;

    explicit ExifToolSession(const QString &exiftool, QObject *parent = nullptr);
    /// Ends the session (see end()).
    ~ExifToolSession() override;

    /// A started session for a pass, or none when no session can be started
    /// (the pass then makes one process per run) or when a replacement
    /// process runner must see every run.
    static std::unique_ptr<ExifToolSession> open(const QString &exiftool,
                                                 int probe_timeout_ms = DEFAULT_PROBE_TIMEOUT_MS);

    /// The arguments the session is started with.
    static QStringList launch_arguments();

    /// Starts ExifTool and waits for its version, the sign that it reads
    /// commands. False, with error_text() saying why, when it does not.
    bool start();

    /// Sends one command, given as argument-file lines (see
    /// SaveArguments::argument_line), and waits for its end, restarting the session first
    /// when an earlier command left it dead. `started` is false only when the
    /// session could not be (re)started. `exit_code` is ExifTool's own status
    /// for the command (0 for success, 1 for an error, 2 for a failed "-if").
    ProcessResult execute(const QStringList &lines, int timeout_ms);

    /// Asks ExifTool to stop and waits a moment for it; kills it when it does
    /// not. Nothing of the session is left running afterwards.
    void end();

    /// From any thread: a command still running `grace_ms` from now is
    /// ended then, its ExifTool killed with everything it started, and its
    /// result is `stopped`; commands given after that are refused the same
    /// way, until clear_interrupt(). A command that ends within the grace
    /// keeps its answer, so a Stop costs the files in progress only when
    /// ExifTool hangs on them.
    void interrupt(int grace_ms);
    /// From any thread: commands run to their own time limits again.
    void clear_interrupt();

    bool running() const;
    const QString &program() const { return m_program; }
    const QString &error_text() const { return m_error; }
    /// How many times ExifTool was started for this session.
    int starts() const { return m_starts; }
    void set_output_limit(qint64 bytes) { m_output_limit = bytes; }
    void set_probe_timeout(int ms) { m_probe_timeout_ms = ms; }
    void set_end_timeout(int ms) { m_end_timeout_ms = ms; }

private:
    struct Frame;

    ProcessResult command(const QStringList &lines, int timeout_ms, bool interruptible);
    void take_output();
    void take_error();
    void kill();
    bool command_done() const;
    /// When an interrupt ends the command in progress (never, without one).
    QDeadlineTimer interrupt_deadline() const;

    QString m_program;
    QString m_error;
    std::unique_ptr<QProcess> m_process;
    ProcessTree m_tree;
    std::unique_ptr<Frame> m_out;
    std::unique_ptr<Frame> m_err;
    QEventLoop *m_loop = nullptr;
    bool m_unsolicited = false;
    /// A number of the session's own, drawn at random, that starts every
    /// command's number and so its end marker.
    QByteArray m_marker_prefix;
    int m_command = 0;
    /// The interrupt's deadline (QDeadlineTimer::deadline()), or NO_INTERRUPT.
    static constexpr qint64 NO_INTERRUPT = std::numeric_limits<qint64>::max();
    std::atomic<qint64> m_interrupt_at{NO_INTERRUPT};
    int m_starts = 0;
    qint64 m_output_limit = DEFAULT_OUTPUT_LIMIT;
    int m_probe_timeout_ms = DEFAULT_PROBE_TIMEOUT_MS;
    int m_end_timeout_ms = DEFAULT_END_TIMEOUT_MS;
};
