#include "metadata/exiftoolsession.h"

#include "metadata/exiftoollocator.h"
#include "metadata/hiddenprocessoptions.h"
#include "metadata/saveargs.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

namespace {
// Bytes kept from the end of a stream whose start is kept already, enough to
// find the marker line in.
constexpr qsizetype MARKER_WINDOW = 256;
} // namespace

// One stream of one command: everything before the marker line that ends it.
// Past `keep` bytes the middle is dropped (standard error) or the stream is
// refused as too large (standard output, `refuse_overflow`).
struct ExifToolSession::Frame {
    QByteArray marker;
    qint64 keep = 0;
    bool refuse_overflow = false;

    QByteArray head;    // the kept start, once more than `keep` came
    QByteArray buffer;  // everything else not yet past the marker
    qsizetype scan = 0; // where in `buffer` the marker may still start
    bool cut = false;
    bool done = false;
    bool garbage = false;
    QByteArray marker_line;

    void add(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        if (done) {
            // Nothing follows the marker until the next command.
            garbage = true;
            return;
        }
        buffer += bytes;
        // ExifTool prints the marker right after whatever the command printed,
        // which need not end its line (a warning on standard error often does
        // not): the marker counts wherever it starts. The session's own number
        // in it keeps a value that merely looks like a marker from counting.
        const qsizetype at = buffer.indexOf(marker, scan);
        if (at >= 0) {
            const qsizetype end = buffer.indexOf('\n', at);
            if (end < 0) {
                scan = at;
                return;
            }
            marker_line = buffer.mid(at, end - at).trimmed();
            garbage = end + 1 < buffer.size();
            buffer.truncate(at);
            done = true;
            return;
        }
        scan = std::max<qsizetype>(scan, buffer.size() - marker.size());
        if (head.size() + buffer.size() <= keep)
            return;
        if (refuse_overflow) {
            garbage = true;
            return;
        }
        if (!cut) {
            head = buffer.left(keep);
            buffer.remove(0, keep);
            scan = std::max<qsizetype>(0, scan - keep);
            cut = true;
        }
        if (buffer.size() > MARKER_WINDOW) {
            const qsizetype drop = buffer.size() - MARKER_WINDOW;
            buffer.remove(0, drop);
            scan = std::max<qsizetype>(0, scan - drop);
        }
    }

    QByteArray body() const { return cut ? head + QByteArrayLiteral("\n[…]\n") + buffer : buffer; }
};

ExifToolSession::ExifToolSession(const QString &exiftool, QObject *parent)
    : QObject(parent)
    , m_program(exiftool)
    // Nine digits, so that the command's number after them cannot run into them.
    , m_marker_prefix(QByteArray::number(QRandomGenerator::global()->bounded(100000000, 999999999)))
{}

ExifToolSession::~ExifToolSession()
{
    end();
}

std::unique_ptr<ExifToolSession> ExifToolSession::open(const QString &exiftool,
                                                       int probe_timeout_ms)
{
    if (process_runner_replaced())
        return nullptr;
    auto session = std::make_unique<ExifToolSession>(exiftool);
    session->set_probe_timeout(probe_timeout_ms);
    if (!session->start())
        return nullptr;
    return session;
}

QStringList ExifToolSession::launch_arguments()
{
    // Arguments come as UTF-8 lines on standard input; "-common_args" makes
    // the file-name charset UTF-8 for every command, whatever the system's
    // code page, so any path the file system holds is passed whole.
    return {QStringLiteral("-stay_open"),   QStringLiteral("True"),
            QStringLiteral("-@"),           QStringLiteral("-"),
            QStringLiteral("-common_args"), QStringLiteral("-charset"),
            QStringLiteral("filename=UTF8")};
}

bool ExifToolSession::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool ExifToolSession::start()
{
    kill();
    m_process = std::make_unique<QProcess>();
    QProcess &process = *m_process;
    hidden_process_options(process);
    m_tree.prepare(process);
    process.setProgram(m_program);
    process.setArguments(launch_arguments());
    process.setWorkingDirectory(ExifToolLocator::working_directory(m_program));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&process, &QProcess::readyReadStandardOutput, this, &ExifToolSession::take_output);
    connect(&process, &QProcess::readyReadStandardError, this, &ExifToolSession::take_error);
    connect(&process, &QProcess::finished, this, [this] {
        if (m_loop)
            m_loop->quit();
    });
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        m_error = process.errorString();
        m_process.reset();
        return false;
    }
    m_tree.adopt(process);
    ++m_starts;
    m_unsolicited = false;

    // The same question as the locator's first probe, with the same limit.
    const ProcessResult version = command({QStringLiteral("-ver")}, m_probe_timeout_ms, false);
    if (!version.finished() || version.exit_code != 0 ||
        !ExifToolLocator::is_version_text(version.standard_output.trimmed())) {
        m_error = version.error_text.isEmpty()
                      ? QStringLiteral("ExifTool did not answer as a session")
                      : version.error_text;
        kill();
        return false;
    }
    return true;
}

void ExifToolSession::take_output()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (!m_out) {
        m_unsolicited = m_unsolicited || !bytes.isEmpty();
        return;
    }
    m_out->add(bytes);
    if (m_loop && (command_done() || m_out->garbage))
        m_loop->quit();
}

void ExifToolSession::take_error()
{
    const QByteArray bytes = m_process->readAllStandardError();
    if (!m_err) {
        m_unsolicited = m_unsolicited || !bytes.isEmpty();
        return;
    }
    m_err->add(bytes);
    if (m_loop && (command_done() || m_err->garbage))
        m_loop->quit();
}

bool ExifToolSession::command_done() const
{
    return m_out && m_err && m_out->done && m_err->done;
}

ProcessResult ExifToolSession::execute(const QStringList &lines, int timeout_ms)
{
    ProcessResult result;
    if (interrupt_deadline().hasExpired()) {
        result.started = true;
        result.stopped = true;
        result.error_text = QStringLiteral("stopped");
        return result;
    }
    // A session that died, or spoke when nobody asked, is not trusted with
    // the next command.
    if ((!running() || m_unsolicited) && !start()) {
        result.error_text = m_error;
        return result;
    }
    return command(lines, timeout_ms, true);
}

void ExifToolSession::interrupt(int grace_ms)
{
    m_interrupt_at = QDeadlineTimer(std::max(0, grace_ms)).deadline();
    // Wakes a command waiting in this session's thread, which then waits
    // no longer than the grace.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_loop)
                m_loop->quit();
        },
        Qt::QueuedConnection);
}

void ExifToolSession::clear_interrupt()
{
    m_interrupt_at = NO_INTERRUPT;
}

QDeadlineTimer ExifToolSession::interrupt_deadline() const
{
    const qint64 at = m_interrupt_at;
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (at != NO_INTERRUPT)
        deadline.setDeadline(at);
    return deadline;
}

// The version question at the start is not interruptible: a session is
// either started or not, never stopped half-way into its start.
ProcessResult ExifToolSession::command(const QStringList &lines, int timeout_ms, bool interruptible)
{
    ProcessResult result;
    result.started = true;
    const QByteArray number = m_marker_prefix + QByteArray::number(++m_command);
    m_out = std::make_unique<Frame>();
    m_out->marker = "{ready" + number + '}';
    m_out->keep = m_output_limit;
    m_out->refuse_overflow = true;
    m_err = std::make_unique<Frame>();
    m_err->marker = "{status" + number + ' ';
    m_err->keep = ERROR_KEPT;

    // ExifTool's status for the command comes last on standard error, which
    // both tells how the command ended and marks the end of what it said there.
    QStringList command = lines;
    command << QStringLiteral("-echo4")
            << QStringLiteral("{status%1 ${status}}").arg(QString::fromLatin1(number))
            << QStringLiteral("-execute") + QString::fromLatin1(number);
    m_process->write(SaveArguments::argument_file_bytes(command));

    const QDeadlineTimer deadline(timeout_ms < 0 ? QDeadlineTimer::Forever
                                                 : QDeadlineTimer(timeout_ms));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_loop = &loop;
    bool stopped = false;
    while (!command_done() && !m_out->garbage && !m_err->garbage && running() &&
           !deadline.hasExpired()) {
        // Asked again each turn: an interrupt may come while the command waits.
        const QDeadlineTimer stop_at =
            interruptible ? interrupt_deadline() : QDeadlineTimer(QDeadlineTimer::Forever);
        if (stop_at.hasExpired()) {
            stopped = true;
            break;
        }
        const QDeadlineTimer next = std::min(deadline, stop_at);
        if (!next.isForever())
            limit.start(int(std::max<qint64>(0, next.remainingTime())));
        loop.exec();
    }
    m_loop = nullptr;
    limit.stop();
    // What was still on its way when the process ended.
    if (m_process && m_process->state() == QProcess::NotRunning) {
        m_out->add(m_process->readAllStandardOutput());
        m_err->add(m_process->readAllStandardError());
    }

    const std::unique_ptr<Frame> out = std::move(m_out);
    const std::unique_ptr<Frame> err = std::move(m_err);
    if (out->done && err->done && !out->garbage && !err->garbage) {
        bool ok = false;
        QByteArray status = err->marker_line.mid(err->marker.size());
        if (status.endsWith('}'))
            result.exit_code = status.chopped(1).toInt(&ok);
        if (ok) {
            result.standard_output = decode_process_output(out->body());
            result.standard_error = decode_process_output(err->body());
            return result;
        }
    }

    // The command gives no output; the session goes and the next command
    // starts a new one.
    if (out->garbage || err->garbage || (out->done && err->done)) {
        result.crashed = true;
        result.error_text = QStringLiteral("ExifTool gave an answer that does not belong to the "
                                           "command and was stopped");
    } else if (!running()) {
        result.crashed = true;
        result.error_text = QStringLiteral("ExifTool ended in the middle of a command");
    } else if (stopped) {
        result.stopped = true;
        result.error_text = QStringLiteral("stopped");
    } else {
        result.timed_out = true;
        result.error_text =
            QStringLiteral("timed out after %1 s").arg(timeout_ms / 1000.0, 0, 'g', 3);
    }
    kill();
    return result;
}

void ExifToolSession::kill()
{
    if (!m_process)
        return;
    m_tree.kill(*m_process);
    m_process->disconnect(this);
    m_process.reset();
}

void ExifToolSession::end()
{
    if (running() && !m_unsolicited) {
        m_process->write(SaveArguments::argument_file_bytes(
            {QStringLiteral("-stay_open"), QStringLiteral("False")}));
        m_process->closeWriteChannel();
        m_process->waitForFinished(m_end_timeout_ms);
    }
    // Whatever did not stop by itself, and anything it left behind, goes now.
    kill();
}
