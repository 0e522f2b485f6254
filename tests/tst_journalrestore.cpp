// The window and its journal across starts: a session that did not close
// comes back when the user restores it, its files read again and merged with
// the edits kept (a field the user did not edit takes the file's new value, a
// field edited on both sides is a marked conflict, a file gone is a row that
// says so and keeps its edits); Discard keeps the journal aside once; the
// close question's answers decide what the next start brings back; a Save
// from it closes only when nothing is left unsaved; a damaged journal is set
// aside and told.
#include "app/journal.h"
#include "app/lastsession.h"
#include "app/settings.h"
#include "app/tessarinwindow.h"
#include "core/rowview.h"
#include "support/describedphotos.h"
#include "support/testsupport.h"
#include "widgets/filterbar.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <memory>

namespace {

/// The window as start-up makes it: shown, its journal started.
std::unique_ptr<TessarinWindow> start_window()
{
    // Tests that expect the start's question build the window themselves, because answer_boxes has
    // to be in place before start_journal runs.
    auto window = std::make_unique<TessarinWindow>();
    window->show();
    window->start_journal(0);
    return window;
}

// last_session() is dereferenced unchecked; the callers here have run start_journal on the window
// first.
Journal &journal_of(TessarinWindow &window)
{
    return window.last_session()->journal();
}

/// Waits until the journal follows the list (the start's question, if any,
/// was answered) and has written everything noted so far.
void wait_until_written(TessarinWindow &window)
{
    Journal &journal = journal_of(window);
    wait_until([&journal] { return journal.following(); });
    // Starts at 0 and rises only through the signal below, so commits reported before the
    // connection do not count. The wait relies on flush() leading to a report that reaches
    // noted(). noted() is read again at each check, so a change noted during the wait is waited
    // for too.
    quint64 committed = 0;
    const QMetaObject::Connection connection = QObject::connect(
        &journal, &Journal::committed, [&committed](quint64 noted) { committed = noted; });
    journal.flush();
    wait_until([&] { return committed >= journal.noted(); });
    // The lambda writes to a local of this function. Left connected, it would write to a dead
    // variable at the journal's next commit, since the journal outlives this call.
    QObject::disconnect(connection);
}

/// Ends the session as a crash would: the window goes without closing.
void crash(std::unique_ptr<TessarinWindow> &window)
{
    // What is on disk has to be settled before the window goes, or the next start could read an
    // earlier state. The window is destroyed without close(), so the close question never comes
    // up; destructors still run, unlike in the killed process of tst_journalcrash.cpp. The
    // caller's pointer is null afterwards.
    wait_until_written(*window);
    window.reset();
}

/// Rows as the path's file name and the three texts.
QStringList shown(const TessarinWindow &window)
{
    // Follows rows(), the list's own order and not the view's sorted one. An empty text leaves its
    // bar standing: a row with title and description but no tags reads "photo0.jpg|Mine 0|New desc
    // 0|".
    QStringList rows;
    for (const RowData &row : window.rows())
        rows << QFileInfo(row.path).fileName() + QLatin1Char('|') + row.title + QLatin1Char('|') +
                    row.description + QLatin1Char('|') + row.tags;
    return rows;
}

// Call it before the window that should read the settings is made. A failing QVERIFY here returns
// from this helper alone: the test is marked failed but its body runs on.
void write_settings(const QString &json)
{
    QFile file(settings_file_path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json.toUtf8());
}

} // namespace

// Each test declares a TempAppDir before it touches a window, the settings or the journal's file;
// being declared first, it is also destroyed last. The tests that read or save real photos link
// exiftool into it as well.
class TestJournalRestore final : public QObject
{
    Q_OBJECT
private slots:
    void restoreMergesFilesChangedOutside();
    void discardKeepsTheJournalAsideOnce();
    void closeQuestionDecidesTheNextStart_data();
    void closeQuestionDecidesTheNextStart();
    void saveFromTheCloseQuestion_data();
    void saveFromTheCloseQuestion();
    void damagedJournalIsToldAndTheStartIsClean();
    void aLongListComesBackInBatches_data();
    void aLongListComesBackInBatches();
};

// Each photo takes one case of the merge: photo0 is edited here and changed outside in different
// fields, photo1 in the same field, and photo2 is edited and then deleted. The session is crashed
// and restored, checked, then crashed again to see that the merged state is itself journalled.
void TestJournalRestore::restoreMergesFilesChangedOutside()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << photos.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QVERIFY(write_described_photo(paths.last(), QStringLiteral("Old %1").arg(i),
                                      QStringLiteral("Desc %1").arg(i)));
    }
    {
        auto window = start_window();
        add_files_and_wait(*window, paths);
        RowList &rows = window->row_list();
        rows.set_text(0, RowField::Title, QStringLiteral("Mine 0"));
        rows.set_text(1, RowField::Title, QStringLiteral("Mine 1"));
        rows.set_text(2, RowField::Tags, QStringLiteral("mine"));
        rows.set_checked(1, true);
        // Descending by file name is the reverse of the list's order, so the checks below can tell
        // a restored sort from a reordered list: rows() must still begin with photo0.
        window->ui().view->set_sort(SortKey::FileName, Qt::DescendingOrder);
        crash(window);
    }
    // Another program, while Tessarin was not running: a field the user did
    // not edit, a field the user edited too, and a file gone.
    change_outside(paths[0], QStringLiteral("Description"), QStringLiteral("New desc 0"));
    change_outside(paths[1], QStringLiteral("Title"), QStringLiteral("Theirs 1"));
    QVERIFY(QFile::remove(paths[2]));

    // Declared before the window so that they outlive it: answer_boxes goes on filling them for as
    // long as boxes appear. Questions land in asked, other messages in reported as "title|text".
    QStringList asked;
    QStringList reported;
    std::unique_ptr<TessarinWindow> window = std::make_unique<TessarinWindow>();
    answer_boxes(*window, QStringLiteral("Restore"), asked, reported);
    window->show();
    window->start_journal(0);
    // The report about the missing file comes after the question was answered and the files were
    // looked at, so asked is filled by then as well.
    wait_until([&] { return !reported.isEmpty(); });
    wait_for_pass(*window);
    // One edit per row: the titles of photo0 and photo1 and the tags of photo2. Changes made
    // outside do not enter the count.
    QCOMPARE(asked, QStringList{QStringLiteral(
                        "Restore 3 unsaved edits to 3 files from the last session?")});
    // photo2 shows neither "Old 2" nor "Desc 2": with its file gone there is nothing to read for
    // the fields the user left alone, and just the typed tags remain.
    QCOMPARE(shown(*window), QStringList({QStringLiteral("photo0.jpg|Mine 0|New desc 0|"),
                                          QStringLiteral("photo1.jpg|Mine 1|Desc 1|"),
                                          QStringLiteral("photo2.jpg|||mine")}));
    const std::vector<RowData> &rows = window->rows();
    QVERIFY(rows[0].unsaved());
    QVERIFY(!rows[0].any_conflict());
    // The row keeps showing the user's title while the file's value waits in conflicts[0].
    // value_or turns a missing conflict into a failed comparison instead of a read of an empty
    // optional.
    QCOMPARE(rows[1].conflicts[0].value_or(QString()), QStringLiteral("Theirs 1"));
    QVERIFY(rows[1].checked);
    QVERIFY(rows[2].facts.gone);
    QVERIFY(rows[2].holds_edits());
    QCOMPARE(window->ui().view->sort_key(), SortKey::FileName);
    QCOMPARE(window->ui().view->sort_order(), Qt::DescendingOrder);
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith(QStringLiteral("Files not found|")), qPrintable(reported[0]));
    QVERIFY(reported[0].contains(paths[2]));

    // The row of the gone file keeps its edit until the user removes it, a
    // crash included.
    crash(window);
    window = std::make_unique<TessarinWindow>();
    answer_boxes(*window, QStringLiteral("Restore"), asked, reported);
    window->show();
    window->start_journal(0);
    // asked still holds the first start's question, so the second one makes two. The count is
    // again three edits: the title in conflict and the tags of the missing file are both still
    // unsaved.
    wait_until([&] { return asked.size() == 2; });
    QCOMPARE(asked[1], QStringLiteral("Restore 3 unsaved edits to 3 files from the last session?"));
}

// Three sessions run one after another: the first leaves an edit, the second discards it, the
// third must find nothing to ask about.
void TestJournalRestore::discardKeepsTheJournalAsideOnce()
{
    TempAppDir app_dir;
    {
        auto window = start_window();
        window->_insert_row(app_dir.file(QStringLiteral("a.jpg")), QString(), QString(), {});
        window->row_list().set_text(0, RowField::Title, QStringLiteral("one edit"));
        crash(window);
    }
    const QString discarded = JournalStore::discarded_path(journal_file_path());
    QStringList asked;
    QStringList reported;
    {
        auto window = std::make_unique<TessarinWindow>();
        answer_boxes(*window, QStringLiteral("Discard"), asked, reported);
        window->show();
        window->start_journal(0);
        // The journal follows the list only once the question has been answered, so after this
        // wait the discard is done and asked can be checked.
        wait_until_written(*window);
        QCOMPARE(asked, QStringList{QStringLiteral(
                            "Restore 1 unsaved edit to 1 file from the last session?")});
        QVERIFY(window->rows().empty());
        crash(window);
    }
    // Read straight from the file set aside, without a window. The one edit must still be in it
    // after the discarding session has written its own journal and ended.
    JournalStore kept(discarded);
    QCOMPARE(kept.load().snapshot.edits(), 1);
    // The session that discarded it ended without closing too, but left
    // nothing unsaved: nothing is asked.
    auto window = std::make_unique<TessarinWindow>();
    answer_boxes(*window, QStringLiteral("Discard"), asked, reported);
    window->show();
    window->start_journal(0);
    wait_until_written(*window);
    // asked is shared by the last two windows, so a second question would have raised it to 2.
    QCOMPARE(asked.size(), 1);
    QVERIFY(window->rows().empty());
}

void TestJournalRestore::closeQuestionDecidesTheNextStart_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("reopen");
    // The next start's list, as shown() gives it.
    QTest::addColumn<QStringList>("next");
    // After "Discard" with the list reopened the paths come back but the typed title does not:
    // "a.jpg|typed||" becomes "a.jpg|||". The Cancel row's list is never compared, as that case
    // returns early.
    const QStringList edited{QStringLiteral("a.jpg|typed||"), QStringLiteral("b.jpg|||")};
    const QStringList plain{QStringLiteral("a.jpg|||"), QStringLiteral("b.jpg|||")};
    QTest::newRow("Keep for next time") << "Keep for next time" << false << edited;
    QTest::newRow("Discard") << "Discard" << false << QStringList();
    QTest::newRow("Discard, the last list reopened") << "Discard" << true << plain;
    QTest::newRow("Cancel: the window stays") << "Cancel" << false << QStringList();
}

void TestJournalRestore::closeQuestionDecidesTheNextStart()
{
    QFETCH(QString, answer);
    QFETCH(bool, reopen);
    QFETCH(QStringList, next);
    TempAppDir app_dir;
    // Has to be on disk before the first window is made.
    if (reopen)
        write_settings(QStringLiteral("{\"reopen_last_list\": true}"));
    QString question;
    QStringList buttons;
    {
        auto window = start_window();
        wait_until_written(*window);
        window->_insert_row(app_dir.file(QStringLiteral("a.jpg")), QString(), QString(), {});
        window->_insert_row(app_dir.file(QStringLiteral("b.jpg")), QString(), QString(), {});
        window->row_list().set_text(0, RowField::Title, QStringLiteral("typed"));
        // "jpg" matches both names. It is there to show at the next start whether the view's
        // search came back along with the list.
        window->ui().filter_bar->search->setText(QStringLiteral("jpg"));
        // Set up before close(), as the box appears only later. Its text and buttons are copied
        // out at once, before the click ends the box.
        when_modal(*window, [&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            question = box->text();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            find_button(box, answer)->click();
        });
        // close() is refused for each of the answers, even those that end in closing: the question
        // is answered later, and the window then goes by itself. Hence the waits that follow.
        QVERIFY(!window->close());
        // A recorded question shows that the box did come up. After Cancel the window must still
        // be visible and its journal still following the list, so that further typing is kept.
        if (answer == QLatin1String("Cancel")) {
            wait_until([&] { return !question.isEmpty(); });
            QVERIFY(window->isVisible());
            QVERIFY(journal_of(*window).following());
            return;
        }
        wait_until([&] { return !window->isVisible(); });
    }
    QCOMPARE(question, QStringLiteral("1 file has unsaved changes."));
    // Sorted so that the comparison does not depend on the order in which the box lists its
    // buttons.
    buttons.sort();
    QCOMPARE(buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Discard"),
                                   QStringLiteral("Keep for next time"), QStringLiteral("Save")}));
    QStringList asked;
    QStringList reported;
    // "Restore" is prepared only as a trap: a question at this start would be recorded in asked
    // and fail the comparison with an empty list.
    auto window = std::make_unique<TessarinWindow>();
    answer_boxes(*window, QStringLiteral("Restore"), asked, reported);
    window->show();
    window->start_journal(0);
    wait_until_written(*window);
    wait_for_pass(*window);
    // A session that was closed is never asked about.
    QCOMPARE(asked, QStringList());
    QCOMPARE(shown(*window), next);
    // The search belongs to the list it was used on: it returns with the list, and is empty when
    // the list was dropped.
    QCOMPARE(window->ui().filter_bar->search->text(),
             next.isEmpty() ? QString() : QStringLiteral("jpg"));
}

void TestJournalRestore::saveFromTheCloseQuestion_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("all saved: the window closes") << false;
    QTest::newRow("a file not saved: the window stays") << true;
}

// Both files get a new title and the close question is answered with Save. With both writable the
// window closes; with b.jpg read-only, a.jpg is still saved, the failure is reported and the
// window stays with one unsaved row.
void TestJournalRestore::saveFromTheCloseQuestion()
{
    QFETCH(bool, readOnly);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QStringList paths{photos.filePath(QStringLiteral("a.jpg")),
                            photos.filePath(QStringLiteral("b.jpg"))};
    for (const QString &path : paths)
        QVERIFY(write_described_photo(path, QStringLiteral("Old"), QString()));
    if (readOnly)
        QVERIFY(QFile::setPermissions(paths[1], QFileDevice::ReadOwner));
    auto window = start_window();
    add_files_and_wait(*window, paths);
    window->row_list().set_text(0, RowField::Title, QStringLiteral("New a"));
    window->row_list().set_text(1, RowField::Title, QStringLiteral("New b"));
    QStringList asked;
    QStringList reported;
    answer_boxes(*window, QStringLiteral("Save"), asked, reported);
    // False in both cases, since the saving runs after the answer.
    QVERIFY(!window->close());
    if (!readOnly) {
        wait_until([&] { return !window->isVisible(); });
        QCOMPARE(reported, QStringList());
        QCOMPARE(xmp(paths[1], QStringLiteral("Title")), QStringLiteral("New b"));
        // Closed cleanly, with nothing unsaved: the next start asks nothing.
        window.reset();
        // No answer is prepared for this window. If it asked anything, the journal would not begin
        // to follow and the wait below would not end well. The list is empty because reopening the
        // last list was not turned on.
        window = start_window();
        wait_until_written(*window);
        QVERIFY(window->rows().empty());
        return;
    }
    wait_until([&] { return !reported.isEmpty(); });
    wait_for_pass(*window);
    QVERIFY(window->isVisible());
    // Only b.jpg is left: the failure of one file must not undo or hide the saving of the other.
    QCOMPARE(window->row_list().unsaved_count(), 1);
    QCOMPARE(xmp(paths[0], QStringLiteral("Title")), QStringLiteral("New a"));
    QVERIFY2(reported[0].contains(QFileInfo(paths[1]).fileName()), qPrintable(reported[0]));
    // The failed save must not bring the close question up a second time.
    QCOMPARE(asked.size(), 1);
}

// Forty rows with 300 characters each give 12,000 characters of text, so that cutting the file in
// half takes away real content.
void TestJournalRestore::damagedJournalIsToldAndTheStartIsClean()
{
    TempAppDir app_dir;
    {
        auto window = start_window();
        for (int i = 0; i < 40; ++i) {
            window->_insert_row(app_dir.file(QStringLiteral("p%1.jpg").arg(i)), QString(),
                                QString(), {});
            window->row_list().set_text(i, RowField::Description, QString(300, QLatin1Char('d')));
        }
        wait_until_written(*window);
        // Closed with its edits kept: all of it is in the journal's file.
        window->row_list().set_text(0, RowField::Title, QStringLiteral("kept"));
        // The title typed just above may not be committed yet when the window is asked to close,
        // so closing has to write it too.
        when_modal(*window, [](QWidget *box) {
            find_button(box, QStringLiteral("Keep for next time"))->click();
        });
        window->close();
        wait_until([&] { return !window->isVisible(); });
    }
    const QString path = journal_file_path();
    const qint64 size = QFileInfo(path).size();
    QVERIFY(QFile(path).resize(size / 2));

    QStringList messages;
    auto window = std::make_unique<TessarinWindow>();
    collect_messages(messages, window.get());
    window->show();
    window->start_journal(0);
    wait_until([&] { return !messages.isEmpty(); });
    const QString copy = QDir::toNativeSeparators(JournalStore::damaged_path(path));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("Journal damaged|")), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(copy), qPrintable(messages[0]));
    // The copy has exactly the length left by the cut: the damaged file is kept as found.
    QCOMPARE(QFileInfo(JournalStore::damaged_path(path)).size(), size / 2);
    QVERIFY(window->rows().empty());
    // The session is kept in a new journal.
    window->_insert_row(app_dir.file(QStringLiteral("new.jpg")), QString(), QString(), {});
    wait_until_written(*window);
    // The window has to let go of the journal first; a second store opening a journal that is held
    // gets no rows, only in_use.
    window.reset();
    JournalStore store(path);
    // One row, new.jpg: none of the forty from the damaged journal may slip into the new one.
    QCOMPARE(store.load().snapshot.rows.size(), std::size_t(1));
}

void TestJournalRestore::aLongListComesBackInBatches_data()
{
    QTest::addColumn<bool>("clearedMeanwhile");
    QTest::newRow("all of it") << false;
    QTest::newRow("Clear List after the first rows") << true;
}

void TestJournalRestore::aLongListComesBackInBatches()
{
    QFETCH(bool, clearedMeanwhile);
    TempAppDir app_dir;
    // The smallest list that gives two full batches and a remainder: the batches must be
    // ROWS_AT_A_TIME, ROWS_AT_A_TIME and 1.
    const int count = 2 * LastSession::ROWS_AT_A_TIME + 1;
    {
        // The journal is written directly, which spares typing a long list into a window. Marked
        // Kept, it comes back without a question. The scope ends the store so that the window can
        // open the file.
        JournalBatch kept;
        kept.whole = true;
        kept.end = SessionEnd::Kept;
        for (int n = 0; n < count; ++n) {
            JournalRow row;
            row.id = quint64(n + 1);
            row.path = app_dir.file(QStringLiteral("p%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
            row.sides[0] = JournalSide{QStringLiteral("title %1").arg(n), QString(), false};
            kept.rows.emplace_back(n, row);
        }
        JournalStore store(journal_file_path());
        QString reason;
        QVERIFY2(store.write(kept, &reason), qPrintable(reason));
    }
    auto window = std::make_unique<TessarinWindow>();
    RowList &rows = window->row_list();
    QList<int> parts;
    // Connected before start_journal so that the first batch is counted. Both ends are inclusive:
    // rows 0 to 4 would count as 5. In the second case the list is cleared from inside the first
    // batch's signal, the earliest moment a user's Clear List could come.
    connect(&rows, &RowList::rows_appended, [&](int first, int last) {
        parts << last - first + 1;
        if (clearedMeanwhile && parts.size() == 1)
            rows.clear();
    });
    // The files are not there: their reading ends in a report.
    QStringList reported;
    collect_messages(reported, window.get());
    window->show();
    window->start_journal(0);
    wait_until_written(*window);
    wait_for_pass(*window);
    if (clearedMeanwhile) {
        // The batches still to come must be dropped; appended after the clearing they would bring
        // back rows the user had removed.
        QCOMPARE(parts, QList<int>{LastSession::ROWS_AT_A_TIME});
        QVERIFY(rows.empty());
        return;
    }
    // Each batch a turn of the event loop, the window answering in between.
    QCOMPARE(parts, QList<int>({LastSession::ROWS_AT_A_TIME, LastSession::ROWS_AT_A_TIME, 1}));
    QCOMPARE(rows.size(), count);
    for (int n = 0; n < count; ++n)
        QCOMPARE(rows.at(n).title, QStringLiteral("title %1").arg(n));
}

// Windows and message boxes need a full application, so the guiless main of the store's tests will
// not do here.
QTEST_MAIN(TestJournalRestore)
#include "tst_journalrestore.moc"
