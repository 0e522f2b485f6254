// The journal's file: what is written is read back as written, however the
// session ended; a journal that cannot be read is set aside and told, one that
// another Tessarin holds is left alone, a discarded one is kept once; and a
// power cut in the middle of a write (the file or its write-ahead log cut at
// any byte) loses no transaction that was whole.
#include "app/journalstore.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Even ids are checked. A null title, the default, gives a row without any side, meaning no edit;
// an empty but non-null title would still make one. So journal_row_of(2) is /photos/IMG_2.jpg,
// checked, with nothing edited.
JournalRow journal_row_of(quint64 id, const QString &title = QString(),
                          const QString &title_in_file = QString())
{
    JournalRow row;
    row.id = id;
    row.path = QStringLiteral("/photos/IMG_%1.jpg").arg(id);
    row.checked = id % 2 == 0;
    if (!title.isNull())
        row.sides[0] = JournalSide{title, title_in_file, false};
    return row;
}

// A batch that holds every row in this order.
JournalBatch whole(const std::vector<JournalRow> &rows)
{
    // A whole batch replaces the list in the journal, so rows it does not name are gone after it.
    // Without the flag, just the named rows are written. whole({}) therefore means an empty list,
    // not "no change".
    JournalBatch batch;
    batch.whole = true;
    for (std::size_t place = 0; place < rows.size(); ++place)
        batch.rows.emplace_back(int(place), rows[place]);
    return batch;
}

// Puts the store's reason in the test's output, as a bare QVERIFY on the result would not show it.
bool write(JournalStore &store, const JournalBatch &batch)
{
    QString reason;
    const bool written = store.write(batch, &reason);
    if (!written)
        qWarning("journal not written: %s", qPrintable(reason));
    return written;
}

// What a new start reads; the store reading it goes again at once.
JournalLoad load(const QString &path)
{
    // The store must not outlive the call, since a journal that is held cannot be read by the next
    // one.
    JournalStore store(path);
    return store.load();
}

bool copy(const QString &from, const QString &to)
{
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool cut(const QString &path, qint64 size)
{
    // Callers pass a size no larger than the file's; a larger one would lengthen it instead.
    QFile file(path);
    return file.resize(size);
}

// Makes a failed comparison readable, with long texts shortened to 12 characters and followed by
// their full length: "Beach at dawn" over "Old" gives "Beach at daw/Old13", and a side without an
// edit gives "-". Two different rows can look alike here, so the tests compare the rows themselves
// as well.
QString describe(const std::vector<JournalRow> &rows)
{
    QStringList lines;
    for (const JournalRow &row : rows) {
        QString line = QStringLiteral("%1 %2 %3").arg(row.id).arg(row.path).arg(row.checked);
        for (const auto &side : row.sides)
            line += side ? QLatin1Char(' ') + side->shown.left(12) + QLatin1Char('/') +
                               side->in_file + QString::number(side->shown.size())
                         : QStringLiteral(" -");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// A store holds its journal for as long as it lives. The tests therefore end one store in a scope
// before another reads the same path, except where the holding itself is tested.
class TestJournalStore final : public QObject
{
    Q_OBJECT
private slots:
    void readsBackWhatWasWritten_data();
    void readsBackWhatWasWritten();
    void anEmptyListMakesNoJournal();
    void damagedJournalIsSetAside_data();
    void damagedJournalIsSetAside();
    void journalHeldByAnotherTessarinIsLeftAlone();
    void discardKeepsTheJournalAsideOnce();
    void cutLogLosesOnlyTheTransactionItCut_data();
    void cutLogLosesOnlyTheTransactionItCut();
    void cutFileIsSetAside_data();
    void cutFileIsSetAside();

private:
    // Kept out of the slots, or Qt Test would run it as a test.
    static void seeds();
};

// Fixed seeds make each cut repeatable: a failure in "seed 21" comes back when that row is run
// alone.
void TestJournalStore::seeds()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u, 144u, 233u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestJournalStore::readsBackWhatWasWritten_data()
{
    // -1 stands for a session that wrote no end at all; the other rows carry a SessionEnd as a
    // number.
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("sidesKept");
    QTest::newRow("killed: still open") << -1 << true;
    QTest::newRow("kept for next time") << int(SessionEnd::Kept) << true;
    QTest::newRow("closed: no edits kept") << int(SessionEnd::Closed) << false;
}

// Writes a first whole list, one row's typing, a whole list with a row removed and perhaps an end,
// then compares what a new store reads with the same changes made to rows in memory.
void TestJournalStore::readsBackWhatWasWritten()
{
    QFETCH(int, end);
    QFETCH(bool, sidesKept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    std::vector<JournalRow> rows{journal_row_of(1, QStringLiteral("Beach"), QStringLiteral("Old")),
                                 journal_row_of(2), journal_row_of(3, QStringLiteral("Dune"))};
    rows[2].sides[2] = JournalSide{QStringLiteral("sand, sea"), QStringLiteral("sand"), true};
    JournalView view{SortKey::Title, Qt::DescendingOrder, QuickFilter::Unsaved,
                     QStringLiteral("dune")};
    {
        JournalStore store(path);
        QVERIFY(store.load().snapshot.rows.empty());
        // Nothing is written until there is something to keep.
        QVERIFY(!QFileInfo::exists(path));
        // Only this batch carries the view. The later ones leave it unset, and it must still be
        // there at the end.
        JournalBatch first = whole(rows);
        first.view = view;
        QVERIFY(write(store, first));
        // One row's typing, then the middle row taken out and the rows that
        // stay moved up.
        rows[0].sides[0]->shown = QStringLiteral("Beach at dawn");
        JournalBatch typing;
        typing.rows.emplace_back(0, rows[0]);
        QVERIFY(write(store, typing));
        // The row with id 3 moves from place 2 to place 1. Since places change, the list is
        // written whole, which also drops the row with id 2.
        rows.erase(rows.begin() + 1);
        QVERIFY(write(store, whole(rows)));
        if (end >= 0) {
            // An end without rows and not whole: the rows stay as they are. Closed removes their
            // edits, though, which is why the expected sides are emptied below.
            JournalBatch last;
            last.end = SessionEnd(end);
            QVERIFY(write(store, last));
        }
    }
    const JournalLoad read = load(path);
    QVERIFY2(read.damage.isEmpty(), qPrintable(read.damage));
    QCOMPARE(int(read.snapshot.end), end < 0 ? int(SessionEnd::Open) : end);
    QCOMPARE(read.snapshot.view, view);
    if (!sidesKept) {
        for (JournalRow &row : rows)
            row.sides = {};
    }
    QCOMPARE(describe(read.snapshot.rows), describe(rows));
    QVERIFY(read.snapshot.rows == rows);
    // The title of row 1 and the title and tags of row 3.
    QCOMPARE(read.snapshot.edits(), sidesKept ? 3 : 0);
}

void TestJournalStore::anEmptyListMakesNoJournal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    const JournalView view{SortKey::TagCount, Qt::AscendingOrder, QuickFilter::None, {}};
    {
        JournalStore store(path);
        // The write succeeds though no file is made; the store has to remember the view until the
        // first rows arrive.
        JournalBatch empty = whole({});
        empty.view = view;
        QVERIFY(write(store, empty));
        QVERIFY(!QFileInfo::exists(path));
        // The first rows make it, with the view chosen before them.
        JournalBatch added;
        added.rows.emplace_back(0, journal_row_of(1));
        QVERIFY(write(store, added));
        QVERIFY(QFileInfo::exists(path));
    }
    QVERIFY(load(path).snapshot.view == view);
}

void TestJournalStore::damagedJournalIsSetAside_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("no bytes") << "empty";
    QTest::newRow("text") << "text";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("a journal of a later format") << "later";
}

// Each case puts something unreadable at the journal's path. The store must move it aside byte for
// byte, tell why, return no rows and still be able to write.
void TestJournalStore::damagedJournalIsSetAside()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    if (what == QLatin1String("later")) {
        {
            // A real journal, closed by its scope, in which only the format is then changed.
            // Nothing else in it can be the reason for refusing it.
            JournalStore store(path);
            QVERIFY(write(store, whole({journal_row_of(1, QStringLiteral("x"))})));
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), what);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE facts SET value = 2 WHERE key = "
                                                  "'format'")));
        db.close();
    } else if (what == QLatin1String("foreign")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), what);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes(text)")));
        db.close();
    } else {
        // Opening for writing is enough for the "empty" case, which leaves a file of no bytes. The
        // text case writes 21 bytes 300 times, 6300 in all.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (what == QLatin1String("text"))
            file.write(QByteArray("not a journal at all\n").repeated(300));
    }
    // Called after the blocks above, where the QSqlDatabase objects are already gone; Qt warns
    // when a connection is removed while one is in use. For the cases that opened no database it
    // does nothing.
    QSqlDatabase::removeDatabase(what);
    const QByteArray bytes = bytes_of(path);

    JournalStore store(path);
    const JournalLoad read = store.load();
    QVERIFY(!read.damage.isEmpty());
    // Damage and being held are told apart: a held journal must not be moved.
    QVERIFY(!read.in_use);
    QCOMPARE(read.kept_as, JournalStore::damaged_path(path));
    QCOMPARE(bytes_of(read.kept_as), bytes);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(read.snapshot.rows.empty());
    // The session goes on in a new journal.
    QVERIFY(write(store, whole({journal_row_of(7, QStringLiteral("new"))})));
    QVERIFY(QFileInfo(path).size() > 0);
}

// The first store stays open throughout. The second must report in_use without damage or rows and
// leave no copy aside, and the first must still be able to write afterwards.
void TestJournalStore::journalHeldByAnotherTessarinIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    JournalStore first(path);
    QVERIFY(write(first, whole({journal_row_of(1, QStringLiteral("mine"))})));
    const JournalLoad second = load(path);
    QVERIFY2(second.in_use, qPrintable(second.damage));
    QVERIFY(second.damage.isEmpty());
    QVERIFY(second.snapshot.rows.empty());
    QVERIFY(!QFileInfo::exists(JournalStore::damaged_path(path)));
    // The first goes on writing.
    JournalBatch more;
    more.rows.emplace_back(0, journal_row_of(1, QStringLiteral("mine, still")));
    QVERIFY(write(first, more));
}

void TestJournalStore::discardKeepsTheJournalAsideOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    const QString discarded = JournalStore::discarded_path(path);
    // The second round starts on the journal the first one left; its whole batch replaces the row
    // there. Its discard must then replace the copy kept from "first".
    for (const QString &title : {QStringLiteral("first"), QStringLiteral("second")}) {
        {
            JournalStore store(path);
            QVERIFY(write(store, whole({journal_row_of(1, title)})));
        }
        JournalStore store(path);
        QCOMPARE(store.load().snapshot.edits(), 1);
        QString reason;
        QVERIFY2(store.discard(&reason), qPrintable(reason));
        QVERIFY(!QFileInfo::exists(path));
        // Only the latest discarded journal is kept.
        const JournalLoad kept = load(discarded);
        QCOMPARE(kept.snapshot.rows.size(), std::size_t(1));
        QCOMPARE(kept.snapshot.rows[0].sides[0]->shown, title);
        // The session goes on in a new journal, without the discarded rows.
        QVERIFY(write(store, whole({journal_row_of(2)})));
    }
    // Just the row written after the last discard, so nothing of the discarded session has come
    // back.
    const JournalLoad now = load(path);
    QCOMPARE(now.snapshot.rows.size(), std::size_t(1));
    QCOMPARE(now.snapshot.rows[0].id, quint64(2));
}

void TestJournalStore::cutLogLosesOnlyTheTransactionItCut_data()
{
    seeds();
}

void TestJournalStore::cutLogLosesOnlyTheTransactionItCut()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    // SQLite's name for the write-ahead log of a database.
    const QString log = path + QStringLiteral("-wal");
    std::vector<JournalRow> rows;
    for (quint64 id = 1; id <= 6; ++id)
        rows.push_back(journal_row_of(id, QStringLiteral("title %1").arg(id)));
    {
        JournalStore store(path);
        QVERIFY(write(store, whole(rows)));
    }
    // The journal as the last clean close left it: all of it in the file.
    QVERIFY(!QFileInfo::exists(log));

    // Stays open to the end of the test, so that the transactions remain in the log and are not
    // folded into the journal's file by a close.
    JournalStore store(path);
    QVERIFY(store.load().damage.isEmpty());
    // Transactions of every size, each a page or many: after each, where
    // the log ends and what the journal holds.
    std::vector<qint64> ends{QFileInfo(log).size()};
    std::vector<std::vector<JournalRow>> held{rows};
    for (int step = 0; step < 8; ++step) {
        JournalBatch batch;
        batch.whole = step == 0; // a new session's first write holds every row
        for (std::size_t at = 0; at < rows.size(); ++at) {
            // After the first step each row is left out two times in three, so a batch may even be
            // empty. held then repeats the same rows, and either entry is right for the search
            // below.
            if (step > 0 && random.bounded(3) != 0)
                continue;
            JournalRow &row = rows[at];
            row.checked = !row.checked;
            // A text of 1 to 5999 characters, its letter telling the step: 'a' for the first, 'h'
            // for the eighth.
            row.sides[1] =
                JournalSide{QString(int(random.bounded(1, 6000)), QChar(u'a' + char16_t(step))),
                            QStringLiteral("was"), random.bounded(2) == 1};
            batch.rows.emplace_back(int(at), row);
        }
        QVERIFY(write(store, batch));
        ends.push_back(QFileInfo(log).size());
        held.push_back(rows);
    }
    // The power goes at a byte of the log, the journal's file as written.
    const QString crash = dir.filePath(QStringLiteral("crash.db"));
    QVERIFY(copy(path, crash));
    QVERIFY(copy(log, crash + QStringLiteral("-wal")));
    // The 1 added makes the full length possible too: 0 loses the whole log, ends.back() loses
    // nothing.
    const qint64 at = qint64(random.bounded(quint64(ends.back()) + 1));
    QVERIFY(cut(crash + QStringLiteral("-wal"), at));

    const JournalLoad read = load(crash);
    QVERIFY2(read.damage.isEmpty(), qPrintable(read.damage));
    // Finds the last transaction that ends at or before the cut. With ends of 0, 100, 250 and 400,
    // a cut at 260 gives 2, and so does one at exactly 250, as that transaction is whole. This
    // relies on the log growing from step to step.
    std::size_t whole_before_cut = 0;
    while (whole_before_cut + 1 < ends.size() && ends[whole_before_cut + 1] <= at)
        ++whole_before_cut;
    QCOMPARE(describe(read.snapshot.rows), describe(held[whole_before_cut]));
    QVERIFY(read.snapshot.rows == held[whole_before_cut]);
}

void TestJournalStore::cutFileIsSetAside_data()
{
    seeds();
}

// Unlike a cut log, a cut journal file cannot be read in part: wherever the cut falls, it must be
// noticed and no rows returned.
void TestJournalStore::cutFileIsSetAside()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.db"));
    {
        JournalStore store(path);
        std::vector<JournalRow> rows;
        // Titles of 50 to 3000 characters spread the journal over many pages, so the seeds cut it
        // in different places.
        for (quint64 id = 1; id <= 60; ++id)
            rows.push_back(journal_row_of(id, QString(int(id * 50), QLatin1Char('t'))));
        QVERIFY(write(store, whole(rows)));
    }
    const qint64 size = QFileInfo(path).size();
    // Always below the size, so at least one byte is lost; 0 leaves an empty file.
    const qint64 at = qint64(QRandomGenerator(seed).bounded(quint64(size)));
    QVERIFY(cut(path, at));

    const JournalLoad read = load(path);
    QVERIFY2(!read.damage.isEmpty(),
             qPrintable(QStringLiteral("cut at %1 of %2").arg(at).arg(size)));
    QVERIFY(read.snapshot.rows.empty());
    // What was left by the cut is kept at its exact length under the new name.
    QCOMPARE(QFileInfo(read.kept_as).size(), at);
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestJournalStore)
#include "tst_journalstore.moc"
