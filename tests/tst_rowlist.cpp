// The list as data: values past the limits kept whole and marked; the multi
// edit and the check states over the right rows; every change announced
// once, over the rows it touched; the path index; undo by field and row id;
// the lock of a save over every change of the user's.
#include "core/rowlist.h"

#include "core/fieldlimits.h"
#include "core/journalrecord.h"
#include "core/outsidechange.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Builds a row as a file's reading would give it. The path is made from the title, so two rows
// with the same title share one path; the path index test relies on that. Facts other than unread
// keep their defaults.
RowData row(const QString &title, const QString &description, const QString &tags,
            bool checked = false, bool unread = false)
{
    RowData data;
    data.path = QStringLiteral("/photos/") + title + QStringLiteral(".jpg");
    data.checked = checked;
    data.title = title;
    data.description = description;
    data.tags = tags;
    data.facts.unread = unread;
    return data;
}

// Joins the three texts with bars so that one comparison checks a whole row. An empty text leaves
// nothing between its bars: a row with only the title "c" reads "c||".
QString fields(const RowData &data)
{
    return data.title + QLatin1Char('|') + data.description + QLatin1Char('|') + data.tags;
}

/// Every signal of the list, in the order it came, with its rows.
struct SignalLog {
    QStringList entries;

    // The connected lambdas hold this object's address and no context object ends them with the
    // log, so a log must stay where it was built and the list must send nothing once the log is
    // gone. Only what comes after construction is logged, which lets a test set up its list first.
    explicit SignalLog(RowList &list)
    {
        // Makes a slot for a signal that carries a row range: rows("appended") called with 3 and 5
        // writes "appended 3-5". Only the pointer to the name is kept, so the name has to be a
        // string literal or live as long.
        const auto rows = [this](const char *name) {
            return [this, name](int first, int last) {
                entries << QStringLiteral("%1 %2-%3").arg(QLatin1String(name)).arg(first).arg(last);
            };
        };
        const auto plain = [this](const char *name) {
            return [this, name] { entries << QLatin1String(name); };
        };
        QObject::connect(&list, &RowList::rows_appended, rows("appended"));
        QObject::connect(&list, &RowList::rows_changed, rows("changed"));
        QObject::connect(&list, &RowList::cleared, plain("cleared"));
        QObject::connect(&list, &RowList::limits_changed, plain("limits"));
        QObject::connect(&list, &RowList::check_state_changed, plain("checks"));
        // The flag is written as a number, so locking reads "read only 1" and unlocking "read only
        // 0".
        QObject::connect(&list, &RowList::read_only_changed, [this](bool read_only) {
            entries << QStringLiteral("read only %1").arg(int(read_only));
        });
    }
};

using Operation = std::function<void(RowList &)>;

} // namespace

// QTest carries column values in QVariant, so the function type has to be known to the meta-type
// system before addColumn and QFETCH can use it. The macro works at global scope only, hence its
// place after the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TestRowList final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data is not a test of its
    // own: it fills the table for the slot of the same name, which then runs once for each row.
    void valuesPastTheLimitsStayWhole();
    void undoGivesBackOnlyFieldsThatStillShowTheStep();
    void undoFindsRowsByIdAfterRemovals();
    void aSaveWritesWithinTheLimitsAndTheFileSideFollows();
    void readOnlyRefusesEveryChangeOfTheUsers_data();
    void readOnlyRefusesEveryChangeOfTheUsers();
    void multiEditSetsCheckedRowsThatWereRead();
    void eachChangeIsAnnouncedOnce_data();
    void eachChangeIsAnnouncedOnce();
    void checkedCountFollowsEveryChange();
    void pathIndex();
    void readOnlyRefusesTextsButNotChecks();
    void rowsTakeTheirOwnTextsAsOneStep();
    void previewCountsWhatSetTextsDoesAndChangesNothing();
    void restoredRowsMeetTheirReading_data();
    void restoredRowsMeetTheirReading();
};

void TestRowList::valuesPastTheLimitsStayWhole()
{
    RowList list;
    // The order is title characters, description characters, number of tags.
    list.set_limits(Limits{7, 4, 3});
    // All three fields are over: "Title\nline" has 10 characters where 7 fit, the description 11
    // where 4 fit, and there are 4 tags where 3 fit.
    list.append(row("Title\r\nline", "Description", "a, b, c, d"));
    // Made an editor text, but nothing cut: the file's value is shown whole.
    QCOMPARE(fields(list.at(0)), QStringLiteral("Title\nline|Description|a, b, c, d"));
    // Turning the line break into the editor's form does not count as an edit, or each file with
    // "\r\n" would look unsaved as soon as it was listed.
    QVERIFY(!list.at(0).unsaved());
    // The count is of rows, not fields: three fields are over here and it is still 1.
    QCOMPARE(list.over_limit_count(), 1);
    const FieldOver tags = FieldLimits::over_of(list.at(0).tags, RowField::Tags, list.limits());
    QCOMPARE(FieldLimits::over_note(RowField::Tags, tags),
             QStringLiteral("4 of 3 tags: Save writes the first 3"));

    // One agency's limits, then another's, then back: not a character lost.
    list.change_limits(Limits{3, 2, 1});
    list.change_limits(Limits{200, 250, 50});
    QCOMPARE(fields(list.at(0)), QStringLiteral("Title\nline|Description|a, b, c, d"));
    QCOMPARE(list.over_limit_count(), 0);
    list.change_limits(Limits{7, 4, 3});
    QCOMPARE(list.over_limit_count(), 1);
    QVERIFY(!list.at(0).unsaved());

    // An import past the limit keeps its text whole too, and says so.
    using Change = RowList::TextChange;
    // A nullopt leaves its field alone. Only the tags are given, five where three fit, so the
    // outcome counts one; the title and description are over as well, but this call does not set
    // them.
    const RowList::TextsOutcome outcome =
        list.set_texts({Change{0, {std::nullopt, std::nullopt, QStringLiteral("p, q, r, s, t")}}},
                       QStringLiteral("Import"));
    QCOMPARE(outcome.over, 1);
    QCOMPARE(list.at(0).tags, QStringLiteral("p, q, r, s, t"));
}

void TestRowList::undoGivesBackOnlyFieldsThatStillShowTheStep()
{
    RowList list;
    list.append(row("Old title", "Old description", "a"));
    QSignalSpy left(&list, &RowList::steps_left_fields);
    list.set_text(0, RowField::Title, QStringLiteral("New title"));
    list.end_typing();

    // Another program changes the description; a Save merges and writes.
    RowData fresh = list.at(0);
    // The copy starts from the row as typed, so its title is put back to what the file still
    // holds. Only the description then differs from the file side, and the merge can take it while
    // keeping the typed title without a conflict.
    fresh.title = QStringLiteral("Old title");
    fresh.description = QStringLiteral("Their description");
    const OutsideChange merged = merge_outside_change(list.at(0), fresh);
    QVERIFY(!merged.any_conflict());
    // The merged row goes in first, then the save is marked. In that order the file side becomes
    // "New title" and "Their description", and nothing is left unsaved.
    list.take_outside_change(0, merged.row);
    list.mark_saved(0);
    QCOMPARE(fields(list.at(0)), QStringLiteral("New title|Their description|a"));
    QVERIFY(!list.at(0).unsaved());

    // Undo of the typing gives the title back and leaves the description
    // the other program wrote: the step knows one field, not a whole row.
    QVERIFY(list.undo());
    QCOMPARE(fields(list.at(0)), QStringLiteral("Old title|Their description|a"));
    QCOMPARE(left.size(), 0);
    // The save made "New title" the file side, so going back to "Old title" is itself an edit to
    // be saved. The description still equals its file side.
    QVERIFY(list.at(0).edited(RowField::Title));
    QVERIFY(!list.at(0).edited(RowField::Description));

    // A field changed since a step is left alone, and the list says how many:
    // here a Save wrote the title shortened to a lower limit.
    list.set_text(0, RowField::Title, QStringLiteral("A much longer title"));
    list.end_typing();
    // The step remembers that it wrote "A much longer title". Marking the save under a limit of 6
    // leaves "A much" in the row, so the undo no longer finds its own text there and must not
    // overwrite it.
    list.change_limits(Limits{6, 250, 50});
    list.mark_saved(0);
    QCOMPARE(list.at(0).title, QStringLiteral("A much"));
    // Undo still reports true although it changed no text: the step was used up, and the signal
    // tells that one field was left.
    QVERIFY(list.undo());
    QCOMPARE(list.at(0).title, QStringLiteral("A much"));
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).at(0).toInt(), 1);
    QVERIFY(left.at(0).at(1).toBool());
}

void TestRowList::undoFindsRowsByIdAfterRemovals()
{
    RowList list;
    list.append({row("a", "", ""), row("b", "", ""), row("c", "", "")});
    // The id is taken before anything moves, as row numbers shift when a row above is removed and
    // ids do not.
    const quint64 c = list.at(2).id;
    list.set_all_checked(true);
    replace_on_checked(list, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("x"));
    // Row "a" goes, so "c" moves from row 2 to row 1. A step that kept row numbers would from here
    // on point at the wrong row, and the typing below goes to "c" under its new number.
    QVERIFY(list.remove({0}));
    QCOMPARE(list.row_of_id(c), 1);
    list.set_text(1, RowField::Title, QStringLiteral("typed in c"));
    list.end_typing();

    QVERIFY(list.undo()); // the typing, in the row that moved up
    QCOMPARE(list.at(1).title, QStringLiteral("T"));
    QVERIFY(list.undo()); // the removal: "a" back in its place, ids kept
    QCOMPARE(list.row_of_id(c), 2);
    QVERIFY(list.undo()); // the multi edit, on every row
    // The steps were undone newest first, typing, removal, multi edit, so each row is back at its
    // file's values, the one that had been removed included.
    for (int i = 0; i < list.size(); ++i)
        QVERIFY(!list.at(i).unsaved());
    QCOMPARE(fields(list.at(2)), QStringLiteral("c||"));
}

void TestRowList::aSaveWritesWithinTheLimitsAndTheFileSideFollows()
{
    RowList list;
    list.set_limits(Limits{5, 50, 2});
    list.append(row("Longer title", "d", "a, b, c"));
    QCOMPARE(list.over_limit_count(), 1);
    // Marking the save is where the limits cut: "Longer title" becomes its first 5 characters and
    // three tags become the first two. The row and its file side both take the cut text, so the
    // row is neither unsaved nor over the limit afterwards.
    list.mark_saved(0);
    QCOMPARE(fields(list.at(0)), QStringLiteral("Longe|d|a, b"));
    QCOMPARE(list.at(0).in_file[0], QStringLiteral("Longe"));
    QVERIFY(!list.at(0).unsaved());
    QCOMPARE(list.over_limit_count(), 0);
}

// Each entry is one way for the user to change the list. The test for them expects a refusal and
// no other effect, so a new user operation that the lock should stop belongs in this table.
void TestRowList::readOnlyRefusesEveryChangeOfTheUsers_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("typing") << Operation([](RowList &l) { l.set_text(0, RowField::Title, "x"); });
    QTest::newRow("remove") << Operation([](RowList &l) { l.remove({0}); });
    QTest::newRow("clear") << Operation([](RowList &l) { l.clear(); });
    QTest::newRow("undo") << Operation([](RowList &l) { l.undo(); });
    QTest::newRow("redo") << Operation([](RowList &l) { l.redo(); });
    QTest::newRow("multi edit") << Operation(
        [](RowList &l) { replace_on_checked(l, "t", "d", "g"); });
    QTest::newRow("limits") << Operation([](RowList &l) { l.change_limits(Limits{1, 1, 1}); });
    QTest::newRow("import") << Operation([](RowList &l) {
        l.set_texts({RowList::TextChange{0, {QStringLiteral("n"), std::nullopt, std::nullopt}}},
                    QStringLiteral("Import"));
    });
}

void TestRowList::readOnlyRefusesEveryChangeOfTheUsers()
{
    QFETCH(Operation, operation);
    RowList list;
    // Both rows are checked and read, so the multi edit would have rows to set if the lock let it
    // through.
    list.append({row("a", "d", "t", true), row("b", "d", "t", true)});
    // Typing and then undoing it leaves the texts as they were but puts a step up for redo, so the
    // redo entry is refused by the lock and not for want of a step.
    list.set_text(0, RowField::Title, QStringLiteral("typed"));
    list.end_typing();
    list.undo();
    const Limits limits = list.limits();
    const int steps = list.undo_stack().index();
    list.set_read_only(true);
    QSignalSpy refused(&list, &RowList::change_refused);
    // The log is made after the lock is set, otherwise it would already hold "read only 1" and the
    // comparison with an empty list would fail.
    SignalLog log(list);
    operation(list);
    QCOMPARE(log.entries, QStringList());
    // One refusal for each operation, even for the multi edit over two rows, so the user is told
    // the reason once.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), RowList::read_only_reason());
    QCOMPARE(list.size(), 2);
    QCOMPARE(fields(list.at(0)), QStringLiteral("a|d|t"));
    QCOMPARE(list.limits(), limits);
    // The undo position must not move either: a refused change that still pushed or took back a
    // step would leave the history out of line with the texts.
    QCOMPARE(list.undo_stack().index(), steps);
}

void TestRowList::multiEditSetsCheckedRowsThatWereRead()
{
    RowList list;
    // Rows 1, 2 and 3 are checked, but row 2 was never read, so only 1 and 3 may be set. Unchecked
    // rows at both ends show that the announced range does not simply span the list.
    list.append({row("unchecked", "d", "t"), row("checked", "d", "t", true),
                 row("unread", "d", "t", true, true), row("also checked", "d", "t", true),
                 row("last, unchecked", "d", "t")});
    list.set_limits(Limits{200, 250, 2});
    QSignalSpy changed(&list, &RowList::rows_changed);
    // The empty description clears the field rather than leaving it alone. The tags end up cut to
    // the two that fit, unlike texts given through set_texts, which are kept whole.
    replace_on_checked(list, QStringLiteral("New title\r\n"), QString(),
                       QStringLiteral("1, 2, 3, 4"));
    QCOMPARE(fields(list.at(0)), QStringLiteral("unchecked|d|t"));
    QCOMPARE(fields(list.at(1)), QStringLiteral("New title\n||1, 2"));
    QCOMPARE(fields(list.at(2)), QStringLiteral("unread|d|t"));
    QCOMPARE(fields(list.at(3)), QStringLiteral("New title\n||1, 2"));
    QCOMPARE(fields(list.at(4)), QStringLiteral("last, unchecked|d|t"));
    // Once, from the first row it set to the last.
    QCOMPARE(changed.size(), 1);
    // The range runs from row 1 to row 3 and so takes in the unread row 2, which did not change. A
    // listener may be told of rows that are the same as before.
    QCOMPARE(changed.at(0), (QVariantList{1, 3}));
}

// The expected entries fix the order of the signals as well as their number: new limits come
// before the rows they touch, and changed rows before the check state.
void TestRowList::eachChangeIsAnnouncedOnce_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("expected");

    // Three rows, the first checked, the last never read; limits as by default.
    QTest::newRow("append a row") << Operation([](RowList &l) { l.append(row("n", "", "")); })
                                  << QStringList{"appended 3-3"};
    QTest::newRow("append rows") << Operation([](RowList &l) {
        l.append({row("n", "", ""), row("o", "", ""), row("p", "", "")});
    }) << QStringList{"appended 3-5"};
    // The vector is spelled out because bare braces could stand for a single RowData as well.
    QTest::newRow("append no rows")
        << Operation([](RowList &l) { l.append(std::vector<RowData>()); }) << QStringList{};
    QTest::newRow("clear") << Operation([](RowList &l) { l.clear(); }) << QStringList{"cleared"};
    QTest::newRow("new limits") << Operation([](RowList &l) {
        l.set_limits(Limits{1, 1, 1});
    }) << QStringList{"limits", "changed 0-2"};
    QTest::newRow("the same limits")
        << Operation([](RowList &l) { l.set_limits(DEFAULT_LIMITS); }) << QStringList{};
    QTest::newRow("check a row") << Operation([](RowList &l) { l.set_checked(1, true); })
                                 << QStringList{"changed 1-1", "checks"};
    QTest::newRow("check a checked row")
        << Operation([](RowList &l) { l.set_checked(0, true); }) << QStringList{};
    // Row 0 is checked already, yet the range covers the whole list: one signal for all rows
    // instead of one for each row that changed.
    QTest::newRow("check all") << Operation([](RowList &l) { l.set_all_checked(true); })
                               << QStringList{"changed 0-2", "checks"};
    QTest::newRow("uncheck all") << Operation([](RowList &l) { l.set_all_checked(false); })
                                 << QStringList{"changed 0-2", "checks"};
    // The third call finds nothing left to check and adds no entry; the four expected ones come
    // from the two single checks.
    QTest::newRow("check all, all checked already") << Operation([](RowList &l) {
        l.set_checked(1, true);
        l.set_checked(2, true);
        l.set_all_checked(true);
    }) << QStringList{"changed 1-1", "checks", "changed 2-2", "checks"};
    QTest::newRow("edit a text") << Operation([](RowList &l) {
        l.set_text(1, RowList::Field::Tags, "x");
    }) << QStringList{"changed 1-1"};
    QTest::newRow("the same text")
        << Operation([](RowList &l) { l.set_text(1, RowList::Field::Title, "b"); })
        << QStringList{};
    QTest::newRow("multi edit") << Operation([](RowList &l) {
        replace_on_checked(l, "t", "d", "g");
    }) << QStringList{"changed 0-0"};
    // The only checked row is now row 2, which was never read. The entries are those of the two
    // check changes, and the multi edit adds none.
    QTest::newRow("multi edit, no row to set") << Operation([](RowList &l) {
        l.set_checked(0, false);
        l.set_checked(2, true);
        replace_on_checked(l, "t", "d", "g");
    }) << QStringList{"changed 0-0", "checks", "changed 2-2", "checks"};
    // A picture may be set on a row that was never read; unlike the texts it does not wait for a
    // reading.
    QTest::newRow("thumbnail") << Operation([](RowList &l) {
        QPixmap picture(8, 6);
        picture.fill(Qt::red);
        l.set_thumbnail(2, picture);
    }) << QStringList{"changed 2-2"};
    QTest::newRow("facts") << Operation([](RowList &l) { l.set_facts(2, ReadFacts{}); })
                           << QStringList{"changed 2-2"};
    // The second lock changes nothing and is silent. The rows are not announced as changed when
    // the lock comes or goes.
    QTest::newRow("read-only, then again") << Operation([](RowList &l) {
        l.set_read_only(true);
        l.set_read_only(true);
        l.set_read_only(false);
    }) << QStringList{"read only 1", "read only 0"};
}

void TestRowList::eachChangeIsAnnouncedOnce()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, expected);

    RowList list;
    // Appended before the log exists, so the set-up leaves no entry. The limits are left at their
    // defaults, which the entry for the same limits depends on.
    list.append({row("a", "", "", true), row("b", "", ""), row("c", "", "", false, true)});
    SignalLog log(list);
    operation(list);
    QCOMPARE(log.entries, expected);
}

void TestRowList::checkedCountFollowsEveryChange()
{
    RowList list;
    // Counts the checked rows anew and holds the list's own count against that, so a change that
    // forgets to update the count shows at once. An empty list has all_checked false, though no
    // row is unchecked.
    const auto expect = [&list](int checked) {
        const auto counted = std::count_if(list.rows().cbegin(), list.rows().cend(),
                                           [](const RowData &r) { return r.checked; });
        QCOMPARE(int(counted), checked);
        QCOMPARE(list.checked_count(), checked);
        QCOMPARE(list.any_checked(), checked > 0);
        QCOMPARE(list.all_checked(), checked > 0 && checked == list.size());
    };
    expect(0);
    list.append({row("a", "", "", true), row("b", "", ""), row("c", "", "", true)});
    expect(2);
    list.set_checked(1, true);
    expect(3);
    list.set_checked(1, true); // no change, counted once
    expect(3);
    list.set_checked(0, false);
    list.set_checked(0, false);
    expect(2);
    list.set_all_checked(true);
    expect(3);
    // An unchecked row leaves the count at 3 but makes it 3 of 4, so all_checked has to turn
    // false.
    list.append(row("d", "", ""));
    expect(3);
    list.set_all_checked(false);
    expect(0);
    list.append(row("e", "", "", true));
    expect(1);
    list.clear();
    expect(0);
    // Two checked rows in one call have to count as two. A count left over from before the clear
    // would show up here as 3.
    list.append({row("f", "", "", true), row("g", "", "", true)});
    expect(2);
}

void TestRowList::pathIndex()
{
    RowList list;
    // Rows are looked up by key and not by raw path. These paths are the ones row() makes from the
    // titles "a", "b" and "c".
    const QString first = RowList::_path_key(QStringLiteral("/photos/a.jpg"));
    const QString second = RowList::_path_key(QStringLiteral("/photos/b.jpg"));
    const QString third = RowList::_path_key(QStringLiteral("/photos/c.jpg"));
    QVERIFY(!list.contains_key(first));
    QCOMPARE(list.row_of_key(first), -1);

    list.append(row("a", "", ""));
    // One row was appended alone and two come together, so both forms of append have to feed the
    // index, the second counting on from row 1.
    list.append({row("b", "", ""), row("c", "", "")});
    QCOMPARE(list.row_of_key(first), 0);
    QCOMPARE(list.row_of_key(second), 1);
    QCOMPARE(list.row_of_key(third), 2);
    QVERIFY(list.contains_key(third));
    QVERIFY(!list.contains_key(RowList::_path_key(QStringLiteral("/photos/d.jpg"))));
    QCOMPARE(list.keys(), (QSet<QString>{first, second, third}));
    // A path listed twice is known by the row it was first listed with.
    list.append(row("a", "", ""));
    // The fourth row has the same path as row 0, and the index must not move to row 3.
    QCOMPARE(list.row_of_key(first), 0);

    list.clear();
    QVERIFY(!list.contains_key(first));
    QCOMPARE(list.row_of_key(second), -1);
    QVERIFY(list.keys().isEmpty());

    // Rows after a clear are counted from the top again.
    list.append(row("c", "", ""));
    // "c" was row 2 before the clear and is row 0 now; an index that kept old entries or an old
    // offset would fail here.
    QCOMPARE(list.row_of_key(third), 0);
    QCOMPARE(list.keys(), QSet<QString>{third});
}

void TestRowList::readOnlyRefusesTextsButNotChecks()
{
    RowList list;
    list.append(row("a", "d", "t"));
    list.set_read_only(true);
    QVERIFY(list.read_only());
    QSignalSpy changed(&list, &RowList::rows_changed);
    list.set_text(0, RowList::Field::Title, QStringLiteral("during the save"));
    list.set_text(0, RowList::Field::Description, QStringLiteral("during the save"));
    list.set_text(0, RowList::Field::Tags, QStringLiteral("during, the save"));
    QCOMPARE(fields(list.at(0)), QStringLiteral("a|d|t"));
    QCOMPARE(changed.size(), 0);
    // Checks stay open during a save, as they are not part of what is written. This comes after
    // the signal count is compared, because a check announces its row too.
    list.set_checked(0, true);
    QVERIFY(list.at(0).checked);

    // Once unlocked, the same three fields take texts again, so the refusals above came from the
    // lock and not from the row.
    list.set_read_only(false);
    list.set_text(0, RowList::Field::Title, QStringLiteral("after"));
    list.set_text(0, RowList::Field::Description, QStringLiteral("the"));
    list.set_text(0, RowList::Field::Tags, QStringLiteral("save"));
    QCOMPARE(fields(list.at(0)), QStringLiteral("after|the|save"));
}

void TestRowList::rowsTakeTheirOwnTextsAsOneStep()
{
    RowList list;
    list.set_limits(Limits{5, 50, 2});
    list.append({row("one", "d", "a, b"), row("two", "d", "c"), row("skip", "d", "e", false, true),
                 row("four", "d", "f")});
    SignalLog log(list);
    using Change = RowList::TextChange;
    // Row 0 gets a new title and tags. Row 1 is given the title it already has, so only its
    // description counts. That makes 2 rows and 3 fields.
    const RowList::TextsOutcome outcome = list.set_texts(
        {Change{0, {QStringLiteral("Longer title"), std::nullopt, QStringLiteral("x; y; z")}},
         Change{1, {QStringLiteral("two"), QStringLiteral("new\r\nline"), std::nullopt}},
         Change{2, {QStringLiteral("never read"), std::nullopt, std::nullopt}},
         Change{3, {std::nullopt, std::nullopt, QStringLiteral("f")}}},
        QStringLiteral("Import"));
    // Row 2 was never read and row 3 is given what it holds.
    QCOMPARE(outcome.rows, 2);
    QCOMPARE(outcome.fields, 3);
    // Counted by field: the title has 12 characters where 5 fit, and "x; y; z" is three tags where
    // two fit, semicolons separating tags as commas do. Both are in row 0.
    QCOMPARE(outcome.over, 2);
    QCOMPARE(fields(list.at(0)), QStringLiteral("Longer title|d|x; y; z"));
    QCOMPARE(fields(list.at(1)), QStringLiteral("two|new\nline|c"));
    QCOMPARE(fields(list.at(2)), QStringLiteral("skip|d|e"));
    // Both rows are told of in one signal, and the range stops at row 1 since rows 2 and 3 were
    // not set.
    QCOMPARE(log.entries, QStringList{"changed 0-1"});
    QCOMPARE(list.undo_stack().undoText(), QStringLiteral("Import"));

    // A single undo takes both rows back, which shows that the whole import is one step, named by
    // the label passed in.
    list.undo();
    QCOMPARE(fields(list.at(0)), QStringLiteral("one|d|a, b"));
    QCOMPARE(fields(list.at(1)), QStringLiteral("two|d|c"));
    list.redo();
    QCOMPARE(fields(list.at(0)), QStringLiteral("Longer title|d|x; y; z"));

    list.set_read_only(true);
    QCOMPARE(list.set_texts({Change{3, {QStringLiteral("new"), std::nullopt, std::nullopt}}},
                            QStringLiteral("Import"))
                 .rows,
             0);
    QCOMPARE(list.at(3).title, QStringLiteral("four"));
}

void TestRowList::previewCountsWhatSetTextsDoesAndChangesNothing()
{
    RowList list;
    list.set_limits(Limits{5, 50, 2});
    list.append({row("one", "d", "a, b"), row("two", "d", "c"), row("skip", "d", "e", false, true),
                 row("four", "d", "f")});
    using Change = RowList::TextChange;
    const std::vector<Change> changes{
        Change{0, {QStringLiteral("Longer title"), std::nullopt, QStringLiteral("x; y; z")}},
        Change{1, {QStringLiteral("two"), QStringLiteral("new\r\nline"), std::nullopt}},
        Change{2, {QStringLiteral("never read"), std::nullopt, std::nullopt}},
        Change{3, {std::nullopt, std::nullopt, QStringLiteral("f")}}};
    // The number of steps is kept before the preview, which must not push one.
    const int steps = list.undo_stack().count();
    SignalLog log(list);

    const RowList::TextsOutcome preview = list.preview_texts(changes);
    QCOMPARE(preview.rows, 2);
    QCOMPARE(preview.fields, 3);
    QCOMPARE(preview.over, 2);
    QCOMPARE(fields(list.at(0)), QStringLiteral("one|d|a, b"));
    QCOMPARE(fields(list.at(1)), QStringLiteral("two|d|c"));
    QCOMPARE(log.entries, QStringList());
    QCOMPARE(list.undo_stack().count(), steps);

    // The real call has to agree with the preview count for count. The description is held as
    // "new\nline" afterwards, and giving "new\r\nline" again is no change, so texts are compared
    // in their editor form.
    const RowList::TextsOutcome done = list.set_texts(changes, QStringLiteral("Import"));
    QCOMPARE(done.rows, preview.rows);
    QCOMPARE(done.fields, preview.fields);
    QCOMPARE(done.over, preview.over);
    // The same texts again are what the rows hold now.
    QCOMPARE(list.preview_texts(changes).rows, 0);

    // Nothing is set while a save runs, so nothing is previewed either.
    list.undo();
    // The undo before this makes the changes real ones again, two rows' worth, so the zero that
    // follows can only come from the lock.
    list.set_read_only(true);
    QCOMPARE(list.preview_texts(changes).rows, 0);
}

void TestRowList::restoredRowsMeetTheirReading_data()
{
    // The last session's row: the file held "Old" as its title and "Desc"
    // as its description; the user wrote "Mine" as the title (with
    // `conflict`, over "Old" that another program had written meanwhile).
    QTest::addColumn<bool>("conflict");
    // What a new reading of the file finds: its title, its description, or
    // nothing (unread; with `gone`, no file at all).
    QTest::addColumn<QString>("readTitle");
    QTest::addColumn<QString>("readDescription");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("gone");
    // The row then: its fields, whether it is unsaved, its title's file side
    // and conflict ("-" for none).
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("titleInFile");
    QTest::addColumn<QString>("titleConflict");

    QTest::newRow("file as it was: the edit stays")
        << false << "Old"
        << "Desc" << false << false << "Mine|Desc|" << true << "Old"
        << "-";
    // Only the title was edited, so the description follows the file while "Mine" stays and keeps
    // the row unsaved.
    QTest::newRow("a field the user did not edit takes the file's new value")
        << false << "Old"
        << "New desc" << false << false << "Mine|New desc|" << true << "Old"
        << "-";
    // The file moved from "Old" to "Theirs" under an edited title. The user's text stays in the
    // row, the file side becomes "Theirs", and the same value is kept as the conflict.
    QTest::newRow("edited on both sides: a marked conflict")
        << false << "Theirs"
        << "Desc" << false << false << "Mine|Desc|" << true << "Theirs"
        << "Theirs";
    // Row and file agree again, so there is nothing to save and no conflict, although the file did
    // change from "Old".
    QTest::newRow("the file came to hold the user's title")
        << false << "Mine"
        << "Desc" << false << false << "Mine|Desc|" << false << "Mine"
        << "-";
    // The reading brings nothing new, "Old" as before, and must not clear the mark: the user has
    // not settled the conflict yet.
    QTest::newRow("a conflict of the last session stays marked")
        << true << "Old"
        << "Desc" << false << false << "Mine|Desc|" << true << "Old"
        << "Old";
    // With no file there is nothing to merge. The title keeps its edit and its old file side, the
    // unedited description goes empty, and the row does not count as unsaved because it is unread.
    QTest::newRow("file gone: the edit waits in the row")
        << false << ""
        << "" << true << true << "Mine||" << false << "Old"
        << "-";
}

void TestRowList::restoredRowsMeetTheirReading()
{
    QFETCH(bool, conflict);
    QFETCH(QString, readTitle);
    QFETCH(QString, readDescription);
    QFETCH(bool, unread);
    QFETCH(bool, gone);
    QFETCH(QString, shown);
    QFETCH(bool, unsaved);
    QFETCH(QString, titleInFile);
    QFETCH(QString, titleConflict);

    RowList last;
    last.append(row(QStringLiteral("Old"), QStringLiteral("Desc"), QString(), true));
    last.set_text(0, RowField::Title, QStringLiteral("Mine"));
    // A copy, so the conflict can be marked on it without going through the list.
    RowData was = last.at(0);
    if (conflict)
        was.conflicts[0] = was.in_file[0];
    // What the journal keeps of the row. Only the title differs from its file side, so it holds
    // one edit.
    const JournalRow kept = journal_row(was);
    QCOMPARE(kept.edits(), 1);

    RowList list;
    list.restore({restored_row(kept, true)});
    // Until its file is read the row takes nothing, but holds the edit.
    QVERIFY(list.at(0).facts.unread);
    QVERIFY(list.at(0).checked);
    QCOMPARE(list.edited_count(), 1);
    // Edited and unsaved are two counts: the row holds an edit, but while it is unread no save
    // could write it.
    QCOMPARE(list.unsaved_count(), 0);
    // Journalling the row again before its file is read gives the same sides, so a session that
    // ends early passes the edit on unchanged.
    QCOMPARE(journal_row(list.at(0)).sides, kept.sides);

    // The reading is unchecked while the restored row is checked. The row must still be checked at
    // the end, so the check comes from the list and not from the reading.
    RowData reading = row(readTitle, readDescription, QString(), false, unread);
    reading.facts.gone = gone;
    list.take_reading(0, reading);
    const RowData &now = list.at(0);
    QCOMPARE(fields(now), shown);
    QCOMPARE(now.unsaved(), unsaved);
    QCOMPARE(now.facts.gone, gone);
    QCOMPARE(now.in_file[0], titleInFile);
    QCOMPARE(now.conflicts[0].value_or(QStringLiteral("-")), titleConflict);
    QVERIFY(now.checked);
    // A gone file's edit is kept though no Save can write it.
    QCOMPARE(list.edited_count(), titleInFile == QLatin1String("Mine") ? 0 : 1);
}

// Supplies main() with an application object, which the QPixmap of the thumbnail entry needs. The
// moc output is included below because a Q_OBJECT class declared in a .cpp has no header to be
// processed from.
QTEST_MAIN(TestRowList)
#include "tst_rowlist.moc"
