// The journal following a list: once it says a change is committed, what a
// new start reads is the list as it was then (rows in order, check boxes,
// the user's sides, the view), whatever the change was; the end of the
// session is written as it ended; changes wait for the delay and go over
// together; a write that fails is told and made again in full.
#include "app/journal.h"

#include "core/rowlist.h"
#include "core/rowview.h"
#include "support/testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The number alone tells rows apart: row(2) has the path /photos/IMG_2.jpg, the title "title 2"
// and the tag "tag 2". The description stays empty, and the tests create no file at that path.
RowData row(int n)
{
    RowData data;
    data.path = QStringLiteral("/photos/IMG_%1.jpg").arg(n);
    data.title = QStringLiteral("title %1").arg(n);
    data.tags = QStringLiteral("tag %1").arg(n);
    return data;
}

/// A list with three rows, its view and a journal following them.
struct Followed {
    // Members are destroyed in reverse order, so the journal goes before the list and view it
    // follows, and the folder holding its file goes last.
    QTemporaryDir dir;
    RowList rows;
    RowView view{rows};
    std::unique_ptr<Journal> journal;
    quint64 committed = 0;

    explicit Followed(int delay_ms = 0)
    {
        rows.append({row(1), row(2), row(3)});
        journal = std::make_unique<Journal>(path(), delay_ms);
        // Connected before follow(), so that not even the first commit can be missed. The lambda
        // keeps this pointer, so the object has to stay where it was made.
        QObject::connect(journal.get(), &Journal::committed,
                         [this](quint64 noted) { committed = noted; });
        journal->follow(rows, view);
    }
    QString path() const { return dir.filePath(QStringLiteral("journal.db")); }
    // Asks for noted() again at each look, so a change noted while waiting is waited for too. With
    // a long delay, call flush() first, or the wait cannot end in time.
    void wait_for_commit()
    {
        wait_until([this] { return committed == journal->noted(); });
    }
    /// What the next start reads, once this journal has gone.
    JournalSnapshot next_start()
    {
        // The journal lets go of the file before the store opens it. From here on the pointer is
        // null, so this comes last in a test, after everything that asks the journal.
        journal.reset();
        JournalStore store(path());
        return store.load().snapshot;
    }
    // Puts the rows into the journal's own form, in list order, so that they compare directly with
    // the rows of a snapshot.
    std::vector<JournalRow> listed() const
    {
        std::vector<JournalRow> kept;
        for (const RowData &data : rows.rows())
            kept.push_back(journal_row(data));
        return kept;
    }
};

using Change = std::function<void(RowList &, RowView &)>;

} // namespace

// Lets a test data column carry a Change. It has to stand at global scope, ahead of the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Change)

class TestJournal final : public QObject
{
    Q_OBJECT
private slots:
    void aCommittedChangeIsWhatTheNextStartReads_data();
    void aCommittedChangeIsWhatTheNextStartReads();
    void theEndIsWrittenAsTheSessionEnded_data();
    void theEndIsWrittenAsTheSessionEnded();
    void changesWaitForTheDelayAndGoTogether();
    void aFailedWriteIsToldAndMadeAgainInFull();
};

// Each case gives only a change, made to a fresh list of three rows. The expected result is taken
// from the list afterwards, so a new case needs no expected value of its own.
void TestJournal::aCommittedChangeIsWhatTheNextStartReads_data()
{
    QTest::addColumn<Change>("change");
    const auto title = [](int at, const char *text) {
        return [at, text](RowList &rows, RowView &) {
            rows.set_text(at, RowField::Title, QString::fromUtf8(text));
        };
    };
    QTest::newRow("nothing") << Change([](RowList &, RowView &) {});
    QTest::newRow("typing") << Change(title(1, "typed"));
    QTest::newRow("typing in every field of a row") << Change([](RowList &rows, RowView &) {
        for (const RowField field : ROW_FIELDS)
            rows.set_text(2, field, QStringLiteral("mine"));
    });
    // Index 0 is row(1), whose tags began as "tag 1", so the second call brings back the starting
    // value.
    QTest::newRow("typed back to the file's value") << Change([](RowList &rows, RowView &) {
        rows.set_text(0, RowField::Tags, QStringLiteral("other"));
        rows.set_text(0, RowField::Tags, QStringLiteral("tag 1"));
    });
    QTest::newRow("a check box") << Change(
        [](RowList &rows, RowView &) { rows.set_checked(1, true); });
    QTest::newRow("every check box")
        << Change([](RowList &rows, RowView &) { rows.set_all_checked(true); });
    // Removing index 1 moves row(3) from index 2 to 1; its typed title has to move along with it.
    QTest::newRow("a row removed") << Change([](RowList &rows, RowView &) {
        rows.set_text(2, RowField::Title, QStringLiteral("moved up"));
        rows.remove({1});
    });
    QTest::newRow("a removal undone") << Change([](RowList &rows, RowView &) {
        rows.set_text(1, RowField::Title, QStringLiteral("back"));
        rows.remove({1});
        rows.undo();
    });
    QTest::newRow("cleared") << Change([](RowList &rows, RowView &) {
        rows.set_text(1, RowField::Title, QStringLiteral("gone"));
        rows.clear();
    });
    QTest::newRow("cleared and undone") << Change([](RowList &rows, RowView &) {
        rows.set_text(1, RowField::Title, QStringLiteral("back"));
        rows.clear();
        rows.undo();
    });
    // Only the first row is marked saved. The second keeps its typed title, which shows that one
    // row's save leaves the others' sides alone.
    QTest::newRow("saved: no side left") << Change([](RowList &rows, RowView &) {
        rows.set_text(0, RowField::Title, QStringLiteral("saved"));
        rows.set_text(1, RowField::Title, QStringLiteral("not saved"));
        rows.mark_saved(0);
    });
    // The new rows take indexes 3 and 4, so the description goes to row(5), a row that was not
    // there when following began.
    QTest::newRow("rows added") << Change([](RowList &rows, RowView &) {
        rows.append({row(4), row(5)});
        rows.set_text(4, RowField::Description, QStringLiteral("new"));
    });
    QTest::newRow("sort, filter and search") << Change([](RowList &rows, RowView &view) {
        rows.set_text(0, RowField::Title, QStringLiteral("zebra"));
        view.set_sort(SortKey::Title, Qt::DescendingOrder);
        view.set_filter(QuickFilter::Unsaved);
        view.set_search(QStringLiteral("zeb"));
    });
}

void TestJournal::aCommittedChangeIsWhatTheNextStartReads()
{
    QFETCH(Change, change);
    Followed list;
    change(list.rows, list.view);
    list.wait_for_commit();
    const std::vector<JournalRow> listed = list.listed();
    const JournalView view{list.view.sort_key(), list.view.sort_order(), list.view.filter(),
                           list.view.search()};
    const JournalSnapshot read = list.next_start();
    // Nothing called end(), so the session must still read as open: destroying the journal does
    // not count as an end.
    QCOMPARE(int(read.end), int(SessionEnd::Open));
    QVERIFY(read.rows == listed);
    QVERIFY(read.view == view);
}

void TestJournal::theEndIsWrittenAsTheSessionEnded_data()
{
    QTest::addColumn<int>("end");
    QTest::newRow("closed") << int(SessionEnd::Closed);
    QTest::newRow("kept") << int(SessionEnd::Kept);
}

void TestJournal::theEndIsWrittenAsTheSessionEnded()
{
    QFETCH(int, end);
    // An hour's delay, so the typed title can reach the file only through end().
    Followed list(60 * 60 * 1000);
    list.rows.set_text(1, RowField::Title, QStringLiteral("last words"));
    // Taken before the late edit below, so "too late" turning up in the file would fail the
    // comparison.
    const std::vector<JournalRow> listed = list.listed();
    QSignalSpy ended(list.journal.get(), &Journal::ended);
    // Written at once, however long the delay.
    list.journal->end(SessionEnd(end));
    QVERIFY(!list.journal->following());
    wait_until([&ended] { return ended.count() == 1; });
    // Nothing after the end is written.
    list.rows.set_text(2, RowField::Title, QStringLiteral("too late"));
    const JournalSnapshot read = list.next_start();
    QCOMPARE(int(read.end), end);
    QCOMPARE(read.rows.size(), listed.size());
    for (std::size_t at = 0; at < listed.size(); ++at) {
        QCOMPARE(read.rows[at].path, listed[at].path);
        // A kept session gives back the sides, here "last words" in the second row. A closed one
        // still lists each path, but with all three sides empty.
        QVERIFY(read.rows[at].sides == (end == int(SessionEnd::Kept)
                                            ? listed[at].sides
                                            : std::array<std::optional<JournalSide>, 3>{}));
    }
}

void TestJournal::changesWaitForTheDelayAndGoTogether()
{
    // A delay no test waits out: only flush() hands the changes over.
    Followed list(60 * 60 * 1000);
    QSignalSpy committed(list.journal.get(), &Journal::committed);
    // No flush() is needed here: the first write, made when following begins, does not wait for
    // the delay.
    list.wait_for_commit();
    QCOMPARE(committed.count(), 1);
    for (const QString &typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")})
        list.rows.set_text(0, RowField::Title, typed);
    // Each edit is noted at once, though none has been handed over: if the last commit was n,
    // noted() is now n + 3.
    QCOMPARE(list.journal->noted(), list.committed + 3);
    list.journal->flush();
    list.wait_for_commit();
    // One commit covers all three edits, so the count goes from 1 to 2, not to 4.
    QCOMPARE(committed.count(), 2);
    QCOMPARE(list.next_start().rows[0].sides[0]->shown, QStringLiteral("abc"));
}

void TestJournal::aFailedWriteIsToldAndMadeAgainInFull()
{
    // Followed is not used here because its journal lies in a folder that exists from the start;
    // this one must begin without its folder.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("later"));
    const QString path = folder + QStringLiteral("/journal.db");
    RowList rows;
    RowView view(rows);
    rows.append({row(1), row(2)});
    rows.set_text(0, RowField::Title, QStringLiteral("kept"));
    auto held = std::make_unique<Journal>(path, 0);
    Journal &journal = *held;
    QSignalSpy failed(&journal, &Journal::failed);
    quint64 committed = 0;
    connect(&journal, &Journal::committed, [&committed](quint64 noted) { committed = noted; });
    journal.follow(rows, view);
    // The folder is not there yet: the journal cannot be made.
    wait_until([&failed] { return failed.count() > 0; });
    QVERIFY(!failed.first().first().toString().isEmpty());
    QCOMPARE(committed, quint64(0));
    QVERIFY(QDir().mkpath(folder));
    // This edit touches only the second row. The first row's "kept", noted before the failure,
    // must reach the file as well, which a write of the latest change alone would not achieve.
    rows.set_text(1, RowField::Title, QStringLiteral("later"));
    wait_until([&] { return committed == journal.noted(); });
    const std::vector<JournalRow> listed{journal_row(rows.at(0)), journal_row(rows.at(1))};
    QSignalSpy ended(&journal, &Journal::ended);
    // Ended as kept because a closed session reads back without sides, and the comparison below
    // needs them.
    journal.end(SessionEnd::Kept);
    wait_until([&ended] { return ended.count() == 1; });
    held.reset();
    JournalStore store(path);
    QVERIFY(store.load().snapshot.rows == listed);
}

// Runs without a GUI application, so the tests need no display and must not create widgets.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
