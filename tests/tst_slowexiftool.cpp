// An ExifTool that hangs or answers slowly: the reading ends after a few
// time-outs and says so, its progress only goes forward, and the window keeps
// turning and answers a close request meanwhile.
#include "app/intakejob.h"
#include "app/tessarinwindow.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "support/fakesession.h"
#include "support/gatedexiftool.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowlist.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {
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
    void hungExifToolEndsTheReadingEarly();
    void hungExifToolDuringIntakeIsToldAndEndsThePass();
    void readingProgressNeverGoesBack_data();
    void readingProgressNeverGoesBack();
    void percentageOnlyGoesForward();
    void windowKeepsTurningDuringSlowRead();
    void closeRequestIsAnsweredDuringSlowRead();
};

void TestSlowExifTool::hungExifToolEndsTheReadingEarly()
{
    // Answers its version, then never finishes a read.
    TempAppDir app_dir;
    const QString fake = app_dir.write_script(QStringLiteral("fake"), fake_session_script());
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << photos.filePath(QStringLiteral("f%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last()));
    }
    ExifToolSession session(fake);
    QVERIFY(session.start());
    ReadContext reading;
    reading.session = &session;
    // It never answers, so any limit shows the same.
    reading.timeout_ms = 200;
    // As the intake's workers do: no file is tried once the reading gave up.
    int records = 0;
    for (const QString &path : paths) {
        if (reading.ended())
            break;
        records += ExifToolReader::_read_single_metadata(fake, path, &reading).members().size();
    }
    QCOMPARE(records, 0);
    QVERIFY(reading.gave_up());
    QCOMPARE(reading.timeouts, ReadContext::MAX_TIMEOUTS);
    // The three runs of the first file, each in a session of its own; no
    // other file was tried.
    QCOMPARE(session.starts(), ReadContext::MAX_TIMEOUTS);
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
    // test takes; the pass ends after the same three time-outs at any limit,
    // counted over all its sessions.
    window.time_limits.read_ms = 200;
    add_files_and_wait(window, paths);

    QVERIFY(!window.pass_running());
    QCOMPARE(window.rows().size(), std::size_t(20));
    for (const RowData &row : window.rows())
        QVERIFY(row.facts.unread);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral(
                 "Some files not read|ExifTool stopped answering: 3 reads ran past their time "
                 "limit, so Tessarin stopped reading.")),
             qPrintable(messages[0]));
    QVERIFY(messages[0].contains(paths[0]));
    QVERIFY(messages[0].contains(QStringLiteral("more files were not read.")));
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
    connect(window.spinner_timer, &QTimer::timeout, &window, [&] {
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
            last_shown = window.loading_percent->text();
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
    connect(window.spinner_timer, &QTimer::timeout, &window, [&] {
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
    QCOMPARE(window.table->show_row(0).title->toPlainText(), QStringLiteral("Gated"));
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
    connect(window.spinner_timer, &QTimer::timeout, &window, [&] {
        if (asked || !exiftool.read_waits())
            return;
        asked = true;
        when_modal(
            window,
            [&messages](QWidget *box) {
                messages << box->windowTitle() + QLatin1Char('|') +
                                qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
            },
            ModalAnswers::Every);
        window.close();
        shown_after_answer = window.isVisible() && window.pass_running();
        QVERIFY(exiftool.let_go());
    });
    add_files_and_wait(window, paths);
    QVERIFY(asked);
    QVERIFY(shown_after_answer);
    QCOMPARE(messages, QStringList{"Confirm Exit|Files are being added. Stop and close the app?"});
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(window.rows()[0].path, QFileInfo(paths[0]).canonicalFilePath());
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(TestSlowExifTool)
#include "tst_slowexiftool.moc"
