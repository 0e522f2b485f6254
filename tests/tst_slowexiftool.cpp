// An ExifTool that hangs or answers slowly: a slow start is waited for, and
// one that does not answer in time is told as such, never as a missing
// ExifTool; a hung file costs that file and
// can be read again, the reading ends only when several files in a row hang
// and says so, a hung write ends at its limit or at once on Stop or close
// and names what it left behind, the reading's progress only goes forward,
// and the window keeps turning and answers a close request meanwhile.
#include "app/intakejob.h"
#include "app/tessarinwindow.h"
#include "core/rowlist.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "support/fakesession.h"
#include "support/gatedexiftool.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>

#include <sys/stat.h>

namespace {
bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// True when the process is gone, or a zombie that nothing runs in any more.
bool process_ended(const QString &pid_file)
{
    QFile pid(pid_file);
    if (!pid.open(QIODevice::ReadOnly))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.readAll().trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// A fake ExifTool whose reads answer at once and whose writes hang, leaving
// their temporary file beside the photo; one photo listed through it and
// given a new title, so that Save writes it.
struct HungWrite {
    TempAppDir app_dir;
    QTemporaryDir photos;
    QString photo = photos.filePath(QStringLiteral("a.jpg"));
    QString leftover = photo + QStringLiteral("_exiftool_tmp");
    QString child_pid = app_dir.file(QStringLiteral("tools/exiftool/child.pid"));
    bool ready = false;

    HungWrite()
    {
        app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), fake_session_script());
        ready =
            write_file(app_dir.file(QStringLiteral("tools/exiftool/reads_hang_on")), "no file") &&
            write_file(app_dir.file(QStringLiteral("tools/exiftool/writes_hang")), "") &&
            write_test_image(photo);
    }
    bool list_in(TessarinWindow &window)
    {
        add_files_and_wait(window, {photo});
        if (window.rows().size() != 1 || window.rows()[0].facts.unread)
            return false;
        window.row_list().set_text(0, RowField::Title, QStringLiteral("New"));
        return true;
    }
    /// The write has started and hangs.
    bool hangs() const { return QFile::exists(child_pid); }
};

// The system's ExifTool behind a start gate: while a pipe named start_gate
// lies beside it, every start waits for a line through it before ExifTool
// runs, as a start on a busy machine takes long. The shell itself waits, so
// a start killed at its time limit leaves nothing waiting behind.
struct GatedStart {
    TempAppDir app_dir;
    QString gate = app_dir.file(QStringLiteral("tools/exiftool/start_gate"));
    QString exiftool =
        app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"),
                             "#!/bin/sh\ngate=\"$(dirname \"$0\")/start_gate\"\n"
                             "if [ -p \"$gate\" ]; then read line < \"$gate\"; fi\nexec " +
                                 system_exiftool().toUtf8() + " \"$@\"\n");
    bool ready = ::mkfifo(QFile::encodeName(gate).constData(), 0600) == 0;

    /// Lets one waiting start go on, once it waits.
    bool let_go() const
    {
        QFile pipe(gate);
        return pipe.open(QIODevice::WriteOnly) && pipe.write("go\n") == 3;
    }
};

// Calls its function on every event of the application while it lives.
class EventProbe final : public QObject
{
public:
    explicit EventProbe(std::function<void()> look)
        : m_look(std::move(look))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        m_look();
        return false;
    }

private:
    std::function<void()> m_look;
};
} // namespace

class TestSlowExifTool final : public QObject
{
    Q_OBJECT

private slots:
    void slowStartIsWaitedFor();
    void unansweredStartIsNotCalledMissing();
    void hungReadCostsItsFileOneRun();
    void hungFilesGiveUpOnlyInARow_data();
    void hungFilesGiveUpOnlyInARow();
    void oneHungFileCostsThatFileOnly();
    void hungExifToolDuringIntakeIsToldAndEndsThePass();
    void writeLimitGrowsWithTheFile_data();
    void writeLimitGrowsWithTheFile();
    void hungWriteEndsAndNamesItsLeftover_data();
    void hungWriteEndsAndNamesItsLeftover();
    void closeDuringAHungWriteNamesTheLeftoverFirst();
    void readingProgressNeverGoesBack_data();
    void readingProgressNeverGoesBack();
    void percentageOnlyGoesForward();
    void windowKeepsTurningDuringSlowRead();
    void closeRequestIsAnsweredDuringSlowRead();
};

void TestSlowExifTool::slowStartIsWaitedFor()
{
    GatedStart exiftool;
    QVERIFY(exiftool.ready);
    TessarinWindow window;
    window.sessions = 1;
    // However long the start waits, the search has not answered: nothing
    // is decided meanwhile, and adding and saving wait for it.
    QCoreApplication::processEvents();
    QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: checking\u2026"));
    QVERIFY(!window.ui().add_file_btn->isEnabled());
    QVERIFY(!window.ui().save_btn->isEnabled());
    QVERIFY(exiftool.let_go());
    wait_for_exiftool_check(window);
    QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: On"));
    QCOMPARE(window.ui().exiftool_status->toolTip(), exiftool.exiftool);
    QVERIFY(window.ui().add_file_btn->isEnabled());
}

void TestSlowExifTool::unansweredStartIsNotCalledMissing()
{
    GatedStart exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList jpgs{photos.filePath(QStringLiteral("a.jpg")),
                           photos.filePath(QStringLiteral("b.jpg"))};
    for (const QString &jpg : jpgs)
        QVERIFY(write_test_image(jpg));
    // The gate stays shut past the probes' limit, which is short here.
    ExifToolTimeLimits limits;
    limits.probe_ms = 300;
    TessarinWindow window(limits);
    window.sessions = 1;
    wait_for_exiftool_check(window);
    QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: not responding"));
    QVERIFY2(window.ui().exiftool_status->toolTip().contains(exiftool.exiftool),
             qPrintable(window.ui().exiftool_status->toolTip()));
    QVERIFY(window.ui().add_file_btn->isEnabled());

    // A pass that meets it again says it did not answer, not that it is missing.
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, {jpgs[0]});
    wait_until([&] { return !messages.isEmpty(); });
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("ExifTool did not answer|")) &&
                 messages[0].contains(exiftool.exiftool),
             qPrintable(messages[0]));
    QVERIFY(window.rows()[0].facts.unread);

    // Once it answers, the next pass finds it, and the label follows. Its
    // probes may now take as long as a loaded machine needs to start it.
    QVERIFY(QFile::remove(exiftool.gate));
    window.time_limits.probe_ms = ExifToolTimeLimits().probe_ms;
    add_files_and_wait(window, {jpgs[1]});
    QCOMPARE(window.rows().size(), std::size_t(2));
    QVERIFY(!window.rows()[1].facts.unread);
    QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: On"));
    QCOMPARE(messages.size(), 1);
}

void TestSlowExifTool::hungReadCostsItsFileOneRun()
{
    // Answers its version, then never finishes a read.
    TempAppDir app_dir;
    const QString fake = app_dir.write_script(QStringLiteral("fake"), fake_session_script());
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(path));
    ExifToolSession session(fake);
    QVERIFY(session.start());
    ReadContext reading;
    reading.session = &session;
    // It never answers, so any limit shows the same.
    reading.timeout_ms = 200;
    QVERIFY(ExifToolReader::_read_single_metadata(fake, path, &reading).members().empty());
    QVERIFY(reading.timed_out);
    // One run, killed: the other two would each have started the session again.
    QCOMPARE(session.starts(), 1);
    QVERIFY(!session.running());
}

void TestSlowExifTool::hungFilesGiveUpOnlyInARow_data()
{
    QTest::addColumn<QList<bool>>("hung");
    QTest::addColumn<bool>("gave_up");
    QTest::addColumn<int>("count");
    QTest::newRow("one") << QList<bool>{false, true, false} << false << 1;
    QTest::newRow("in a row") << QList<bool>{false, true, true, true} << true << 3;
    QTest::newRow("a healthy file between")
        << QList<bool>{true, true, false, true, true} << false << 4;
    QTest::newRow("healthy files after giving up")
        << QList<bool>{true, true, true, false, false} << true << 3;
}

void TestSlowExifTool::hungFilesGiveUpOnlyInARow()
{
    QFETCH(QList<bool>, hung);
    QFETCH(bool, gave_up);
    QFETCH(int, count);
    QCOMPARE(HungFiles::GIVE_UP_AFTER, 3);
    HungFiles files;
    for (const bool one : hung)
        files.file_ended(one);
    QCOMPARE(files.gave_up(), gave_up);
    QCOMPARE(files.count(), count);
}

void TestSlowExifTool::oneHungFileCostsThatFileOnly()
{
    // The 5th of 20 files hangs; every other read answers at once.
    TempAppDir app_dir;
    app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), fake_session_script());
    const QString hang_on = app_dir.file(QStringLiteral("tools/exiftool/reads_hang_on"));
    QVERIFY(write_file(hang_on, "f04"));
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << photos.filePath(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    // One session: the files after the hung one are read only if it is
    // killed and started again.
    window.sessions = 1;
    // Long enough for a read that answers at once on any machine; only the
    // hung file waits it out.
    window.time_limits.read_ms = 3000;
    QStringList messages;
    // The box offers to read the file again: by then ExifTool reads it.
    when_modal(window, [&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        messages << box->windowTitle() + QLatin1Char('|') + box->text();
        QVERIFY(write_file(hang_on, "no file"));
        QAbstractButton *retry = find_button(box, QStringLiteral("Retry reading"));
        QVERIFY(retry);
        retry->click();
    });
    add_files_and_wait(window, paths);

    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral(
                 "Some files not read|ExifTool did not finish reading 1 file within its time "
                 "limit.")),
             qPrintable(messages[0]));
    QVERIFY(messages[0].endsWith(QStringLiteral(":\n\n") + paths[4]));
    // Read again in place: the list is the same 20 rows, every one read.
    QCOMPARE(window.rows().size(), std::size_t(20));
    for (int i = 0; i < 20; ++i) {
        const RowData &row = window.rows()[std::size_t(i)];
        QCOMPARE(row.path, paths[i]);
        QVERIFY(!row.facts.unread);
        QCOMPARE(row.title, QStringLiteral("Read"));
    }
    QVERIFY(!window.ui().table->show_row(4).title->isReadOnly());
}

void TestSlowExifTool::hungExifToolDuringIntakeIsToldAndEndsThePass()
{
    TempAppDir app_dir;
    app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), fake_session_script());
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << photos.filePath(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    // The fake never answers a read, so the limit only sets how long the
    // test takes; the pass ends after the same three files at any limit,
    // counted over all its sessions.
    window.time_limits.read_ms = 200;
    add_files_and_wait(window, paths);

    QVERIFY(!window.pass_running());
    QCOMPARE(window.rows().size(), std::size_t(20));
    for (const RowData &row : window.rows())
        QVERIFY(row.facts.unread);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral(
                 "Some files not read|ExifTool stopped answering: 3 files in a row ran past their "
                 "time limit, so Tessarin stopped reading.")),
             qPrintable(messages[0]));
    QVERIFY(messages[0].contains(paths[0]));
    QVERIFY(messages[0].contains(QStringLiteral("more files were not read.")));
}

void TestSlowExifTool::writeLimitGrowsWithTheFile_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("limit_ms");
    const qint64 mb = qint64(1) << 20;
    // Base 1 s, 100 ms per megabyte begun.
    QTest::newRow("empty") << qint64(0) << 1000;
    QTest::newRow("one byte") << qint64(1) << 1100;
    QTest::newRow("one megabyte") << mb << 1100;
    QTest::newRow("a 12 MP photo") << qint64(3.6 * double(mb)) << 1400;
    QTest::newRow("a petabyte, at most the largest int") << (mb << 30) << INT_MAX;
}

void TestSlowExifTool::writeLimitGrowsWithTheFile()
{
    QFETCH(qint64, bytes);
    QFETCH(int, limit_ms);
    QCOMPARE(write_time_limit_ms(bytes, 1000, 100), limit_ms);
    ExifToolTimeLimits limits;
    limits.write_ms = 1000;
    limits.write_ms_per_mb = 100;
    QCOMPARE(limits.write_limit_ms(bytes), limit_ms);
}

void TestSlowExifTool::hungWriteEndsAndNamesItsLeftover_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("why");
    QTest::newRow("Stop") << true
                          << QStringLiteral("Saving was stopped before ExifTool finished writing "
                                            "this file.");
    QTest::newRow("time limit") << false
                                << QStringLiteral("ExifTool did not finish and was stopped "
                                                  "(timed out after 0.2 s).");
}

void TestSlowExifTool::hungWriteEndsAndNamesItsLeftover()
{
    QFETCH(bool, stop);
    QFETCH(QString, why);
    HungWrite write;
    QVERIFY(write.ready);
    TessarinWindow window;
    QVERIFY(write.list_in(window));
    // Stopped, the write ends at once (no grace); left alone, it ends after
    // its limit, given here for a file of any size.
    window.time_limits.stop_grace_ms = 0;
    window.time_limits.write_ms = stop ? 60000 : 200;
    window.time_limits.write_ms_per_mb = 0;
    QStringList messages;
    collect_messages(messages, &window);
    window.save_all();
    wait_until([&] { return write.hangs(); });
    if (stop)
        QTest::mouseClick(window.ui().stop_btn, Qt::LeftButton);
    wait_for_pass(window);

    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("Save finished with errors|")),
             qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(why + QStringLiteral("\nIt left its temporary file ") +
                                  QDir::toNativeSeparators(write.leftover) +
                                  QStringLiteral(" beside the photo.")),
             qPrintable(messages[0]));
    // ExifTool was killed with what it started; the leftover stays the user's.
    QTRY_VERIFY_WITH_TIMEOUT(process_ended(write.child_pid), 600000);
    QVERIFY(QFile::exists(write.leftover));
    QVERIFY(window.rows()[0].unsaved());
}

void TestSlowExifTool::closeDuringAHungWriteNamesTheLeftoverFirst()
{
    HungWrite write;
    QVERIFY(write.ready);
    TessarinWindow window;
    QVERIFY(write.list_in(window));
    window.time_limits.stop_grace_ms = 0;
    window.time_limits.write_ms = 60000;
    window.show();
    window.save_all();
    wait_until([&] { return write.hangs(); });
    // The close is asked about; the write is then ended, and the window
    // stays until the box that names the leftover has been read.
    QStringList titles;
    QString notice;
    bool shown_under_notice = false;
    when_modal(
        window,
        [&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            titles << box->windowTitle();
            if (box->button(QMessageBox::Yes)) {
                box->button(QMessageBox::Yes)->click();
                return;
            }
            notice = box->text();
            shown_under_notice = window.isVisible() && !window.pass_running();
            box->accept();
        },
        ModalAnswers::Every);
    window.close();
    wait_until([&] { return !window.isVisible(); });
    QCOMPARE(titles, QStringList({"Confirm Exit", "Temporary files left"}));
    QVERIFY(shown_under_notice);
    QVERIFY2(notice.contains(QDir::toNativeSeparators(write.leftover)), qPrintable(notice));
    // The killed child may linger a moment on a busy machine before it is gone.
    QTRY_VERIFY_WITH_TIMEOUT(process_ended(write.child_pid), 600000);
}

void TestSlowExifTool::readingProgressNeverGoesBack_data()
{
    QTest::addColumn<int>("sessions");
    QTest::newRow("one session") << 1;
    // Files then end out of order, while rows come in list order.
    QTest::newRow("three sessions") << 3;
}

void TestSlowExifTool::readingProgressNeverGoesBack()
{
    QFETCH(int, sessions);
    // No session starts and every run gives nothing: each file is tried by
    // every read run, and only a file done is told.
    TempAppDir app_dir;
    const QString fake = app_dir.write_script(
        QStringLiteral("fake"), "#!/bin/sh\n[ \"$1\" = -ver ] && echo 12.57\nexit 0\n");
    QTemporaryDir photos;
    QStringList paths;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths << photos.filePath(QLatin1String(name));
        QVERIFY(write_test_image(paths.last()));
    }
    RowList rows;
    IntakeSetup setup;
    setup.paths = paths;
    setup.cached_exiftool = fake;
    setup.sessions = sessions;
    IntakeJob job(rows, setup);
    QList<int> told;
    connect(&job, &IntakeJob::progress, &job, [&told](int done) { told << done; });
    bool finished = false;
    connect(&job, &IntakeJob::finished, &job, [&finished] { finished = true; });
    job.start();
    wait_until([&finished] { return finished; });

    QVERIFY(job.nothing_read());
    QCOMPARE(rows.size(), 3);
    QVERIFY(!told.isEmpty());
    // Strictly rising: the same as its sorted copy without repeats.
    QList<int> rising = told;
    std::sort(rising.begin(), rising.end());
    rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
    QCOMPARE(told, rising);
    QCOMPARE(told.last(), 3);
}

void TestSlowExifTool::percentageOnlyGoesForward()
{
    // Each read waits until the test lets it go, on a turn of the spinner.
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    QStringList paths;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths << photos.filePath(QLatin1String(name));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    // One session reads the files one at a time, in list order, so each read
    // waiting at the gate is the next file's.
    window.sessions = 1;
    window.show();
    // The count shown each time a read waits, and on every event of the pass.
    QList<int> at_reads;
    connect(window.ui().spinner_timer, &QTimer::timeout, &window, [&] {
        // A read let go may not have ended yet: the next one waits when the
        // count has moved on.
        if (!exiftool.read_waits() ||
            (!at_reads.isEmpty() && window.loading_index() <= at_reads.last()))
            return;
        at_reads << window.loading_index();
        QVERIFY(exiftool.let_go());
    });
    QList<int> seen;
    QString last_shown;
    EventProbe probe([&] {
        if (window.pass_running() && (seen.isEmpty() || seen.last() != window.loading_index())) {
            seen << window.loading_index();
            last_shown = window.ui().loading_percent->text();
        }
    });
    add_files_and_wait(window, paths);

    // Three files: the count is of files done, 0 to 3 once.
    QCOMPARE(at_reads, QList<int>({0, 1, 2}));
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), 3);
    QCOMPARE(last_shown, QStringLiteral("3 of 3"));
    QCOMPARE(window.rows().size(), std::size_t(3));
}

void TestSlowExifTool::windowKeepsTurningDuringSlowRead()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));

    TessarinWindow window;
    window.show();
    QStringList messages;
    collect_messages(messages, &window);
    // The read waits until the spinner, turning on the window's own timer,
    // finds it waiting and lets it go: without events during the read, the
    // spinner would not turn and the read would not end.
    int angle_when_opened = -1;
    bool pass_when_opened = false;
    connect(window.ui().spinner_timer, &QTimer::timeout, &window, [&] {
        if (angle_when_opened >= 0 || !exiftool.read_waits())
            return;
        angle_when_opened = window.spinner_angle();
        pass_when_opened = window.pass_running();
        QVERIFY(exiftool.let_go());
    });
    add_files_and_wait(window, {jpg});
    QVERIFY(pass_when_opened);
    QVERIFY(angle_when_opened > 0);
    QCOMPARE(window.rows().size(), std::size_t(1));
    QVERIFY(!window.rows()[0].facts.unread);
    QCOMPARE(window.ui().table->show_row(0).title->toPlainText(), QStringLiteral("Gated"));
    QVERIFY(messages.isEmpty());
}

void TestSlowExifTool::closeRequestIsAnsweredDuringSlowRead()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList paths{photos.filePath(QStringLiteral("a.jpg")),
                            photos.filePath(QStringLiteral("b.jpg"))};
    for (const QString &path : paths)
        QVERIFY(write_test_image(path));

    TessarinWindow window;
    // One session: the first file is the one in progress, the second never starts.
    window.sessions = 1;
    window.show();
    QStringList messages;
    // While the first read waits, the window is asked to close: it asks
    // back at once, and the answer stops the pass after the file in
    // progress; the window stays until the pass has ended, then closes
    // without asking again.
    bool asked = false;
    bool shown_after_answer = false;
    connect(window.ui().spinner_timer, &QTimer::timeout, &window, [&] {
        if (asked || !exiftool.read_waits())
            return;
        asked = true;
        when_modal(
            window,
            [&](QWidget *box) {
                messages << box->windowTitle() + QLatin1Char('|') +
                                qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
                // The read in progress is let go only once the answer has
                // stopped the pass: no later file may start.
                shown_after_answer = window.isVisible() && window.pass_running();
                QVERIFY(exiftool.let_go());
            },
            ModalAnswers::Every);
        window.close();
    });
    add_files_and_wait(window, paths);
    QVERIFY(asked);
    QVERIFY(shown_after_answer);
    QCOMPARE(messages, QStringList{"Confirm Exit|Files are being added. Stop and close the app?"});
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(window.rows()[0].path, QFileInfo(paths[0]).canonicalFilePath());
    wait_until([&] { return !window.isVisible(); });
}

QTEST_MAIN(TestSlowExifTool)
#include "tst_slowexiftool.moc"
