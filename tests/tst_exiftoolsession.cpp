#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"
#include "support/fakesession.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

constexpr int LONG_LIMIT_MS = 600000;
// For commands that answer at once unless the fault under test is back:
// far past any answer of the fake, short enough to fail in a minute.
constexpr int FAULT_LIMIT_MS = 60000;

// True when the process is gone, or a zombie that nothing runs in any more.
bool process_ended(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}
} // namespace

class TestExifToolSession final : public QObject
{
    Q_OBJECT

private slots:
    void answersEachCommandInTurn();
    void faultCostsOneCommand_data();
    void faultCostsOneCommand();
    void hangKillsWholeProcessTree();
    void markerCountsWhereverItStarts_data();
    void markerCountsWhereverItStarts();
    void interruptEndsTheCommandAfterItsGrace();
    void hugeErrorOutputIsKeptBounded();
    void programThatIsNoSessionDoesNotStart();
    void endLeavesNothingRunning();
    void realExifToolAnswersAsSeparateRuns();
};

void TestExifToolSession::answersEachCommandInTurn()
{
    TempAppDir dir;
    ExifToolSession session(dir.write_script(QStringLiteral("fake"), fake_session_script()));
    QVERIFY(session.start());
    const ProcessResult first = session.execute({"say", "one"}, LONG_LIMIT_MS);
    const ProcessResult failed = session.execute({"fail"}, LONG_LIMIT_MS);
    const ProcessResult second = session.execute({"say", "two"}, LONG_LIMIT_MS);
    QVERIFY(first.finished());
    QCOMPARE(first.standard_output, QStringLiteral("one\n"));
    QCOMPARE(first.exit_code, 0);
    QVERIFY(failed.finished());
    QCOMPARE(failed.exit_code, 1);
    QCOMPARE(failed.standard_error, QStringLiteral("Error: cannot write\n"));
    QCOMPARE(failed.standard_output, QStringLiteral("    1 files weren't updated due to errors\n"));
    QCOMPARE(second.standard_output, QStringLiteral("two\n"));
    QCOMPARE(session.starts(), 1);
}

void TestExifToolSession::faultCostsOneCommand_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("limit_ms");
    QTest::addColumn<bool>("timed_out");
    // A limit that a command answering at once never reaches, for faults that
    // show without one; the hanging ones never answer, so a short one is enough.
    QTest::newRow("hang") << QStringList{"hang"} << 300 << true;
    QTest::newRow("death mid-command") << QStringList{"die"} << LONG_LIMIT_MS << false;
    QTest::newRow("answer out of turn") << QStringList{"garbage"} << LONG_LIMIT_MS << false;
    QTest::newRow("no ready marker") << QStringList{"nomarker"} << 300 << true;
    QTest::newRow("output past the limit")
        << QStringList{"huge", "300000"} << LONG_LIMIT_MS << false;
}

void TestExifToolSession::faultCostsOneCommand()
{
    QFETCH(QStringList, command);
    QFETCH(int, limit_ms);
    QFETCH(bool, timed_out);
    TempAppDir dir;
    ExifToolSession session(dir.write_script(QStringLiteral("fake"), fake_session_script()));
    session.set_output_limit(100000);
    QVERIFY(session.start());
    QVERIFY(session.execute({"say", "before"}, LONG_LIMIT_MS).finished());

    const ProcessResult faulty = session.execute(command, limit_ms);
    QVERIFY(faulty.started);
    QVERIFY(!faulty.finished());
    QCOMPARE(faulty.timed_out, timed_out);
    QCOMPARE(faulty.crashed, !timed_out);
    QVERIFY(faulty.standard_output.isEmpty());
    QVERIFY(!faulty.error_text.isEmpty());
    QVERIFY(!session.running());

    // The next command gets a new session and its own answer.
    const ProcessResult after = session.execute({"say", "after"}, LONG_LIMIT_MS);
    QVERIFY(after.finished());
    QCOMPARE(after.standard_output, QStringLiteral("after\n"));
    QCOMPARE(session.starts(), 2);
}

void TestExifToolSession::hangKillsWholeProcessTree()
{
    TempAppDir dir;
    ExifToolSession session(dir.write_script(QStringLiteral("fake"), fake_session_script()));
    QVERIFY(session.start());
    QVERIFY(session.execute({"hang"}, 300).timed_out);
    QFile pid_file(dir.file(QStringLiteral("child.pid")));
    QVERIFY(pid_file.open(QIODevice::ReadOnly));
    const QByteArray child = pid_file.readAll();
    QVERIFY(!child.trimmed().isEmpty());
    // The kill is sent before execute() returns; the child is then only
    // waiting to be reaped.
    QTRY_VERIFY_WITH_TIMEOUT(process_ended(child), 600000);
}

void TestExifToolSession::markerCountsWhereverItStarts_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    // ExifTool prints its end marker right after the command's last byte.
    QTest::newRow("no line end on either stream")
        << QStringList{"noeol", "half"} << QStringLiteral("half")
        << QStringLiteral("Warning: half");
    // A value in the output that merely looks like a marker ends nothing.
    QTest::newRow("marker-like value")
        << QStringList{"say", "{ready1}{ready2} {status2 1}"}
        << QStringLiteral("{ready1}{ready2} {status2 1}\n") << QString();
}

void TestExifToolSession::markerCountsWhereverItStarts()
{
    QFETCH(QStringList, command);
    QFETCH(QString, output);
    QFETCH(QString, error);
    TempAppDir dir;
    ExifToolSession session(dir.write_script(QStringLiteral("fake"), fake_session_script()));
    QVERIFY(session.start());
    const ProcessResult result = session.execute(command, FAULT_LIMIT_MS);
    QVERIFY2(result.finished(), qPrintable(result.error_text));
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.standard_output, output);
    QCOMPARE(result.standard_error, error);
    // The session stays in step with the commands after it.
    QCOMPARE(session.execute({"say", "next"}, LONG_LIMIT_MS).standard_output,
             QStringLiteral("next\n"));
    QCOMPARE(session.starts(), 1);
}

void TestExifToolSession::interruptEndsTheCommandAfterItsGrace()
{
    TempAppDir dir;
    ExifToolSession session(dir.write_script(QStringLiteral("fake"), fake_session_script()));
    QVERIFY(session.start());
    // A command that answers within the grace keeps its answer.
    session.interrupt(LONG_LIMIT_MS);
    QVERIFY(session.execute({"say", "quick"}, LONG_LIMIT_MS).finished());

    // As a Stop does, from the interface thread while the command waits in
    // the session's thread: once the command surely hangs, it is ended.
    session.clear_interrupt();
    const QString child_pid = dir.file(QStringLiteral("child.pid"));
    std::thread stopper([&session, &child_pid] {
        while (!QFile::exists(child_pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        session.interrupt(0);
    });
    const ProcessResult hung = session.execute({"hang"}, FAULT_LIMIT_MS);
    stopper.join();
    QVERIFY(hung.stopped);
    QVERIFY(!hung.timed_out);
    QVERIFY(!hung.finished());
    QVERIFY(!session.running());
    QFile pid_file(child_pid);
    QVERIFY(pid_file.open(QIODevice::ReadOnly));
    const QByteArray child = pid_file.readAll();
    QTRY_VERIFY_WITH_TIMEOUT(process_ended(child), 600000);

    // Until it is cleared, no command is even sent; then a new session serves.
    QVERIFY(session.execute({"say", "refused"}, LONG_LIMIT_MS).stopped);
    QCOMPARE(session.starts(), 1);
    session.clear_interrupt();
    QCOMPARE(session.execute({"say", "after"}, LONG_LIMIT_MS).standard_output,
             QStringLiteral("after\n"));
    QCOMPARE(session.starts(), 2);
}

void TestExifToolSession::hugeErrorOutputIsKeptBounded()
{
    TempAppDir dir;
    ExifToolSession session(dir.write_script(QStringLiteral("fake"), fake_session_script()));
    QVERIFY(session.start());
    const ProcessResult warned = session.execute({"hugeerr", "3000000"}, LONG_LIMIT_MS);
    QVERIFY(warned.finished());
    QCOMPARE(warned.exit_code, 0);
    QVERIFY(warned.standard_error.startsWith(QStringLiteral("eeee")));
    QVERIFY(warned.standard_error.size() < 2 * ExifToolSession::ERROR_KEPT);
    // Output below the limit arrives whole, however it was split on its way.
    const ProcessResult big = session.execute({"huge", "2000000"}, LONG_LIMIT_MS);
    QVERIFY(big.finished());
    QCOMPARE(big.standard_output.size(), 2000001);
    QCOMPARE(session.starts(), 1);
}

void TestExifToolSession::programThatIsNoSessionDoesNotStart()
{
    TempAppDir dir;
    ExifToolSession quiet(dir.write_script(QStringLiteral("quiet"), "#!/bin/sh\nexit 0\n"));
    QVERIFY(!quiet.start());
    QVERIFY(!quiet.error_text().isEmpty());
    ExifToolSession missing(dir.file(QStringLiteral("missing")));
    QVERIFY(!missing.start());
    const ProcessResult result = missing.execute({"say", "x"}, LONG_LIMIT_MS);
    QVERIFY(!result.started);
}

void TestExifToolSession::endLeavesNothingRunning()
{
    TempAppDir dir;
    const QString fake = dir.write_script(QStringLiteral("fake"), fake_session_script());
    const auto session_pid = [&dir] {
        QFile file(dir.file(QStringLiteral("session.pid")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        ExifToolSession session(fake);
        QVERIFY(session.start());
        session.end();
        QVERIFY(!session.running());
        QVERIFY(process_ended(session_pid()));
    }
    // Going out of scope ends it as well.
    {
        ExifToolSession session(fake);
        QVERIFY(session.start());
        QVERIFY(session.execute({"say", "x"}, LONG_LIMIT_MS).finished());
    }
    QVERIFY(process_ended(session_pid()));
}

void TestExifToolSession::realExifToolAnswersAsSeparateRuns()
{
    const QString exiftool = system_exiftool();
    if (exiftool.isEmpty())
        QSKIP("ExifTool is not installed");
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("a b $x @y -é.jpg"));
    QVERIFY(write_test_image(path));
    QCOMPARE(run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Sea", path}).isEmpty(),
             false);

    ExifToolSession session(exiftool);
    QVERIFY(session.start());
    for (int run = 0; run < 3; ++run) {
        QStringList lines;
        for (const QString &argument : ExifToolReader::run_arguments(run, {}, path))
            lines << SaveArguments::argument_line(argument);
        const ProcessResult in_session = session.execute(lines, LONG_LIMIT_MS);
        ProcessRequest request;
        request.program = exiftool;
        request.arguments = ExifToolReader::run_arguments(
            run, {QStringLiteral("-charset"), QStringLiteral("filename=UTF8")}, path);
        const ProcessResult separate = run_qprocess(request);
        QVERIFY(in_session.finished());
        QCOMPARE(in_session.exit_code, separate.exit_code);
        QCOMPARE(in_session.standard_output, separate.standard_output);
        QVERIFY(in_session.standard_output.contains(QStringLiteral("Sea")));
    }
    // A file that is not there fails the way a separate run does.
    const ProcessResult missing =
        session.execute({"-j", photos.filePath(QStringLiteral("none.jpg"))}, LONG_LIMIT_MS);
    QVERIFY(missing.finished());
    QCOMPARE(missing.exit_code, 1);
    QVERIFY(missing.standard_error.contains(QStringLiteral("File not found")));
}

QTEST_GUILESS_MAIN(TestExifToolSession)
#include "tst_exiftoolsession.moc"
