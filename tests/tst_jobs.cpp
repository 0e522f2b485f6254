// Intake and Save as jobs: rows arrive in order while later files are still
// read, Stop keeps what was read, a box or a close request during a job
// neither stops nor breaks it, an edit can never be made that a Save misses,
// and each item of a pass goes to exactly one worker.
#include "app/jobcontrol.h"
#include "app/tessarinwindow.h"
#include "metadata/sessionworkers.h"
#include "support/gatedexiftool.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
QStringList write_photos(const QTemporaryDir &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << folder.filePath(QStringLiteral("p%1.jpg").arg(i));
        if (!write_test_image(paths.last()))
            return {};
    }
    return paths;
}

// Lets the next read through once one waits, and waits for its row: only
// then is a read waiting at the gate surely the next one (with one session).
void let_next_read_go(const GatedExifTool &exiftool, const TessarinWindow &window)
{
    const std::size_t rows = window.rows().size();
    wait_until([&] { return exiftool.read_waits(); });
    QVERIFY(exiftool.let_go());
    wait_until([&] { return window.rows().size() > rows; });
}
} // namespace

class TestJobs final : public QObject
{
    Q_OBJECT

private slots:
    void rowsArriveInOrderWhileLaterFilesAreRead();
    void stopKeepsTheRowsRead();
    void boxOpenDuringAJobDoesNotStopIt();
    void closeDuringAJobAsksOnceAndClosesWhenItEnds();
    void noEditCanBeMadeThatSaveMisses();
    void eachItemGoesToExactlyOneWorker();
};

void TestJobs::rowsArriveInOrderWhileLaterFilesAreRead()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList paths = write_photos(photos, 3);
    QCOMPARE(paths.size(), 3);
    TessarinWindow window;
    window.sessions = 1;
    window.add_files(paths);
    QVERIFY(window.pass_running());
    QVERIFY(!window.ui().add_file_btn->isEnabled());
    QVERIFY(!window.ui().clear_list_btn->isEnabled());
    QVERIFY(window.ui().stop_btn->isVisibleTo(&window));
    // No row can be removed meanwhile, and a drop is refused with a note.
    QVERIFY(!window.ui().table->remove_action()->isEnabled());
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(paths[0])});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.ui().table->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.ui().table->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(window.ui().status_note->text().startsWith(QStringLiteral("Not added: wait")));

    let_next_read_go(exiftool, window);
    // The first row is listed while the second file is still being read.
    QVERIFY(window.pass_running());
    QCOMPARE(window.rows()[0].path, paths[0]);
    QCOMPARE(window.rows()[0].title, QStringLiteral("Gated"));
    QCOMPARE(window.ui().loading_percent->text(), QStringLiteral("1 of 3"));

    let_next_read_go(exiftool, window);
    let_next_read_go(exiftool, window);
    wait_for_pass(window);
    QCOMPARE(window.rows().size(), std::size_t(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(window.rows()[std::size_t(i)].path, paths[i]);
    QVERIFY(window.ui().add_file_btn->isEnabled());
    QVERIFY(!window.ui().stop_btn->isVisibleTo(&window));
}

void TestJobs::stopKeepsTheRowsRead()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList paths = write_photos(photos, 5);
    QCOMPARE(paths.size(), 5);
    TessarinWindow window;
    window.sessions = 1;
    QStringList messages;
    collect_messages(messages, &window);
    QString status;
    connect(window.findChild<JobControl *>(), &JobControl::finished, &window,
            [&status](const JobReport &report) { status = report.status; });
    window.add_files(paths);
    let_next_read_go(exiftool, window);
    // The second read is in progress when Stop is pressed: it finishes, and
    // no later file is read.
    wait_until([&] { return exiftool.read_waits(); });
    QTest::mouseClick(window.ui().stop_btn, Qt::LeftButton);
    QVERIFY(exiftool.let_go());
    wait_for_pass(window);
    QCOMPARE(window.rows().size(), std::size_t(2));
    QCOMPARE(window.rows()[1].path, paths[1]);
    QVERIFY(!window.rows()[1].facts.unread);
    // The files left out are told, not dropped in silence.
    QCOMPARE(messages, QStringList({"Files not all added|Adding was stopped: 2 of 5 files were "
                                    "added; the other 3 are not in the list."}));
    QCOMPARE(status, QStringLiteral("Added 2 files · stopped before 3"));
    // The files not read can be added again.
    QVERIFY(window.ui().add_file_btn->isEnabled());
}

void TestJobs::boxOpenDuringAJobDoesNotStopIt()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList paths = write_photos(photos, 3);
    TessarinWindow window;
    window.sessions = 1;
    window.show();
    window.add_files(paths);
    bool ended_under_box = false;
    when_modal(window, [&](QWidget *box) {
        // Inside the box's own event loop: the job goes on to its end.
        for (int i = 0; i < 3; ++i)
            let_next_read_go(exiftool, window);
        wait_until([&] { return !window.pass_running(); });
        ended_under_box = true;
        qobject_cast<QDialog *>(box)->accept();
    });
    QMessageBox::information(&window, QStringLiteral("Note"), QStringLiteral("Any box"));
    QVERIFY(ended_under_box);
    QCOMPARE(window.rows().size(), std::size_t(3));
}

void TestJobs::closeDuringAJobAsksOnceAndClosesWhenItEnds()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList paths = write_photos(photos, 4);
    TessarinWindow window;
    window.sessions = 1;
    window.show();
    wait_until_exposed(window);
    window.add_files(paths);
    wait_until([&] { return exiftool.read_waits(); });
    int questions = 0;
    bool answered = false;
    when_modal(
        window,
        [&](QWidget *box) {
            ++questions;
            // A second request while the question is open asks nothing more.
            window.close();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
            answered = true;
        },
        ModalAnswers::Every);
    window.close();
    // The question opens over the window; the read in progress is let go only
    // once it is answered, and finishes first; the window then closes by itself.
    wait_until([&] { return answered; });
    QVERIFY(window.isVisible());
    QVERIFY(exiftool.let_go());
    wait_until([&] { return !window.isVisible(); });
    QCOMPARE(questions, 1);
    QVERIFY(!window.pass_running());
    QCOMPARE(window.rows().size(), std::size_t(1));
}

void TestJobs::noEditCanBeMadeThatSaveMisses()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QStringList paths = write_photos(photos, 2);
    TessarinWindow window;
    window.show();
    wait_until_active(window);
    add_files_and_wait(window, paths);
    CounterPlainTextEdit *title = window.ui().table->show_row(0).title;
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Saved"));
    QStringList messages;
    collect_messages(messages, &window);

    window.save_all();
    QVERIFY(window.pass_running());
    QVERIFY(window.row_list().read_only());
    QVERIFY(title->isReadOnly());
    QTest::keyClicks(title, QStringLiteral(" later"));
    QCOMPARE(title->toPlainText(), QStringLiteral("Saved"));
    QCOMPARE(window.rows()[0].title, QStringLiteral("Saved"));
    wait_for_pass(window);

    QCOMPARE(messages, QStringList({"Save|Metadata saved successfully."}));
    QCOMPARE(run_system_exiftool({"-XMP-dc:Title", "-s3", paths[0]}), QStringLiteral("Saved\n"));
    // Editing works again once the save has ended.
    QVERIFY(!title->isReadOnly());
    QTest::keyClicks(title, QStringLiteral("!"));
    QCOMPARE(window.rows()[0].title, QStringLiteral("Saved!"));
}

void TestJobs::eachItemGoesToExactlyOneWorker()
{
    constexpr int ITEMS = 200;
    SessionWorkers workers;
    QMutex mutex;
    QList<int> taken;
    workers.start(
        WorkerSetup{std::nullopt, 4, {}}, ITEMS, [] { return false; }, true,
        [&](int index, const WorkerContext &context) {
            QVERIFY(!context.exiftool);
            const QMutexLocker lock(&mutex);
            taken << index;
        });
    wait_for_signal(&workers, &SessionWorkers::finished);
    QVERIFY(!workers.running());
    std::sort(taken.begin(), taken.end());
    QList<int> every(ITEMS);
    std::iota(every.begin(), every.end(), 0);
    QCOMPARE(taken, every);
}

QTEST_MAIN(TestJobs)
#include "tst_jobs.moc"
