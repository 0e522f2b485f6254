// Batch edits that never destroy silently: each multi-edit mode on the tags
// and texts of the checked rows, values past their limits kept whole and
// edits of them the user's, rows that differ from their files known, and every
// whole-list operation undone and redone back to identical rows.
#include "core/outsidechange.h"
#include "core/rowlist.h"
#include "core/tagrules.h"

#include <QTest>

#include <functional>

namespace {

using Mode = MultiEdit::Mode;

// The path is built from the name, so rows made with the same name share the key that row_of_key()
// looks up: "a" gives "/photos/a.jpg". The values held by the file are not set here; the tests
// expect a row to count as saved right after it is appended.
RowData row(const QString &name, const QString &title, const QString &tags, bool checked = true)
{
    RowData data;
    data.path = QStringLiteral("/photos/") + name + QStringLiteral(".jpg");
    data.checked = checked;
    data.title = title;
    data.description = QStringLiteral("Description of ") + name;
    data.tags = tags;
    return data;
}

// Gives "tag1, tag2, tag3" for 3 and an empty text for 0. The separator is the one that tests
// later compare against, so changing it changes what they expect.
QString numbered_tags(int count)
{
    QStringList tags;
    for (int i = 1; i <= count; ++i)
        tags << QStringLiteral("tag%1").arg(i);
    return tags.join(QStringLiteral(", "));
}

// Everything of the rows an undo must bring back.
QString state_of(const RowList &list)
{
    QStringList lines;
    // The limits are part of the compared text, so an undo that restored the rows but left other
    // limits behind would still be noticed.
    lines << QStringLiteral("limits %1/%2/%3")
                 .arg(list.limits().title)
                 .arg(list.limits().description)
                 .arg(list.limits().tags);
    for (const RowData &data : list.rows()) {
        QString line = data.path + QLatin1Char('|') + data.title + QLatin1Char('|') +
                       data.description + QLatin1Char('|') + data.tags;
        // The values held by the file go in beside the shown ones. Otherwise an undo could bring
        // back the right text with the wrong idea of what is saved, and the two states would look
        // the same.
        for (const QString &held : data.in_file)
            line += QLatin1Char('|') + held;
        lines << line + (data.checked ? QStringLiteral("|x") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

// The two text modes are set to Keep outright, so only the tags of the checked rows can change and
// a changed count speaks for the tags alone.
MultiEdit tags_edit(Mode mode, const QString &tags)
{
    MultiEdit edit;
    edit.title_mode = Mode::Keep;
    edit.description_mode = Mode::Keep;
    edit.tags_mode = mode;
    edit.tags = tags;
    return edit;
}

// The description stays at Keep. A title text may be passed together with Keep, which is how one
// case checks that the text is then not read.
MultiEdit edit_of(Mode title_mode, const QString &title, Mode tags_mode, const QString &tags)
{
    MultiEdit edit;
    edit.title_mode = title_mode;
    edit.title = title;
    edit.description_mode = Mode::Keep;
    edit.tags_mode = tags_mode;
    edit.tags = tags;
    return edit;
}

using Operation = std::function<void(RowList &)>;

} // namespace

// Lets the type travel through the QVariant of a test table column and back out by QFETCH. The
// macro specializes a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds the alias.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(MultiEdit)

class TestMultiEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
    // itself: it fills the table for the slot of the same name, which then runs once per table
    // row.
    void addTags_data();
    void addTags();
    void removeTags_data();
    void removeTags();
    void oneRow_data();
    void oneRow();
    void modesOnCheckedRows();
    void addNamesRowsThatCouldNotTakeAll();
    void valuesPastTheLimitsStayWholeAndEditsStayTheUsers();
    void unsavedRowsAreKnown();
    void everyStepUndoesToIdenticalRows_data();
    void everyStepUndoesToIdenticalRows();
    void typingIsOneStepWhenTheUserMovesOn();
    void clearIsUndoneOnlyIntoTheEmptyList();
    void removedRowsComeBackAmongLaterOnes();
};

// "left_out" counts the new tags that found no place under the limit. Tags the text already holds,
// and repeats within the added ones, are not counted there.
void TestMultiEdit::addTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("left_out");
    QTest::newRow("appended") << "sea, sky"
                              << "boat, sun" << 50 << "sea, sky, boat, sun" << 0;
    QTest::newRow("held in another case") << "Sea, sky"
                                          << "sea, SKY, boat" << 50 << "Sea, sky, boat" << 0;
    QTest::newRow("twice in the dialog") << "sea"
                                         << "boat, Boat" << 50 << "sea, boat" << 0;
    // The line break between the held tags survives, and the separator left open at the end is
    // used for the new tag instead of being doubled: the two trailing spaces become one.
    QTest::newRow("own separators kept") << "sea;\nsky;  "
                                         << "boat" << 50 << "sea;\nsky; boat" << 0;
    QTest::newRow("into an empty field") << ""
                                         << "boat, sun" << 50 << "boat, sun" << 0;
    // Three tags are held and four allowed, so there is one place: "d" takes it and "e" is the one
    // left out.
    QTest::newRow("at the limit") << "a, b, c"
                                  << "d, e" << 4 << "a, b, c, d" << 1;
    QTest::newRow("full already") << "a, b"
                                  << "c" << 2 << "a, b" << 1;
    // "A" is held as "a", so there is nothing to add and the text comes back untouched, its odd
    // spacing included. Tidying it would make the row look edited.
    QTest::newRow("nothing new leaves the text") << "a ,b"
                                                 << "A" << 50 << "a ,b" << 0;
    QTest::newRow("repeated in the dialog, spaces around")
        << "sky"
        << " sea ,Sea ;SEA " << 50 << "sky, sea" << 0;
    // A repeat takes no place under the limit either.
    QTest::newRow("repeats at the limit") << "a"
                                          << "b, B, c, d" << 3 << "a, b, c" << 1;
}

void TestMultiEdit::addTags()
{
    QFETCH(QString, text);
    QFETCH(QString, added);
    QFETCH(int, limit);
    // No table row expects -1, so the check below fails if add_tags() returns without setting the
    // count, even where 0 is the right answer.
    int left_out = -1;
    // The dialog's text is split by tags_of() first, so the table also covers its trimming and its
    // separators: " sea ,Sea ;SEA " must end as one tag.
    QTEST(add_tags(text, tags_of(added), limit, &left_out), "expected");
    QTEST(left_out, "left_out");
}

void TestMultiEdit::removeTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wherever it stands") << "a, b, c"
                                        << "b"
                                        << "a, c";
    // Both spellings of the tag go. What remains is joined by a plain comma, because the
    // separators on either side of "SEA" went with it.
    QTest::newRow("twice, any case") << "Sea, sky; SEA\nsun"
                                     << "sea"
                                     << "sky, sun";
    QTest::newRow("several") << "a, b, c, d"
                             << "d, a"
                             << "b, c";
    // As with adding, an edit that finds nothing to do must hand back the same text, not a tidied
    // one.
    QTest::newRow("not held leaves the text") << "a ;b"
                                              << "c"
                                              << "a ;b";
    // Taking off the last tag must leave an empty text without a stray separator.
    QTest::newRow("all of them") << "a, b"
                                 << "b, a"
                                 << "";
}

void TestMultiEdit::removeTags()
{
    QFETCH(QString, text);
    QFETCH(QString, removed);
    QTEST(remove_tags(text, tags_of(removed)), "expected");
}

void TestMultiEdit::oneRow_data()
{
    QTest::addColumn<MultiEdit>("edit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("tags");
    // These three must match the values oneRow() passes in, since the cases use them as the
    // expected result for fields the edit keeps.
    const QString title = QStringLiteral("Harbour");
    const QString description = QStringLiteral("Boats at dawn");
    const QString tags = QStringLiteral("sea, boat");

    // An edit made for one field never touches the others.
    QTest::newRow("an edit keeps every field unless told")
        << MultiEdit() << title << description << tags;
    // Replace with an empty text clears the field. It must not be taken for "nothing entered",
    // which is what Keep is for.
    QTest::newRow("title cleared")
        << edit_of(Mode::Replace, QString(), Mode::Keep, QString()) << "" << description << tags;
    QTest::newRow("tags added, title kept")
        << edit_of(Mode::Keep, QStringLiteral("ignored"), Mode::Add, QStringLiteral("wave"))
        << title << description << "sea, boat, wave";
    // "Sea" is held already and "WAVE" repeats "wave", so one tag is added. With two tags held and
    // a limit of three, it takes the last place.
    QTest::newRow("tags added, held ones and repeats skipped")
        << edit_of(Mode::Keep, QString(), Mode::Add, QStringLiteral(" Sea , wave, WAVE")) << title
        << description << "sea, boat, wave";
    // The first of a repeated tag stays, as typed; the separators between
    // the tags kept stay too.
    QTest::newRow("tags replaced, repeats dropped")
        << edit_of(Mode::Keep, QString(), Mode::Replace, QStringLiteral("sky, Sky; sun, SKY "))
        << title << description << "sky; sun";
    // The repeat is dropped before the limit is applied: "a, A, b, c, d" becomes a, b, c, d and
    // the first three stay. Counting "A" would have cost the row its "c".
    QTest::newRow("tags replaced, repeats take no place under the limit")
        << edit_of(Mode::Keep, QString(), Mode::Replace, QStringLiteral("a, A, b, c, d")) << title
        << description << "a, b, c";
    QTest::newRow("tags replaced, line breaks as the editor holds them")
        << edit_of(Mode::Keep, QString(), Mode::Replace, QStringLiteral("sea\r\nSea\r\nsky"))
        << title << description << "sea\nsky";
}

void TestMultiEdit::oneRow()
{
    QFETCH(MultiEdit, edit);
    // Calls the function for a single row directly, without a list, so no check marks or undo
    // steps play a part. The tag limit of 3 is what the limit cases above count on.
    const MultiEditResult result =
        apply_multi_edit(edit, QStringLiteral("Harbour"), QStringLiteral("Boats at dawn"),
                         QStringLiteral("sea, boat"), Limits{200, 250, 3});
    QTEST(result.title, "title");
    QTEST(result.description, "description");
    QTEST(result.tags, "tags");
}

void TestMultiEdit::modesOnCheckedRows()
{
    RowList list;
    list.append(row(QStringLiteral("a"), QStringLiteral("Harbour"), QStringLiteral("sea, boat")));
    list.append(row(QStringLiteral("b"), QStringLiteral("Crane"), QStringLiteral("crane"), false));
    list.append(row(QStringLiteral("c"), QStringLiteral("Fog"), QStringLiteral("fog, Boat")));

    // Keep leaves each row's own value; Replace with an empty text clears.
    MultiEdit edit;
    edit.title_mode = Mode::Keep;
    edit.description_mode = Mode::Replace;
    edit.description = QString();
    edit.tags_mode = Mode::Remove;
    // The capitals match "boat" in the first row and "Boat" in the third, so both checked rows
    // change.
    edit.tags = QStringLiteral("BOAT");
    // The count is asked for before the edit is applied. Both must say 2, which also shows that
    // asking changes nothing: had it edited the rows, applying would find nothing left to do.
    QCOMPARE(list.multi_edit_changes(edit), 2);
    QCOMPARE(list.apply_multi_edit(edit).changed, 2);
    QCOMPARE(list.at(0).title, QStringLiteral("Harbour"));
    QCOMPARE(list.at(0).description, QString());
    QCOMPARE(list.at(0).tags, QStringLiteral("sea"));
    QCOMPARE(list.at(2).tags, QStringLiteral("fog"));
    // The unchecked row takes nothing.
    QCOMPARE(list.at(1).description, QStringLiteral("Description of b"));
    QCOMPARE(list.at(1).tags, QStringLiteral("crane"));

    // A row the edit leaves as it is does not count as changed.
    const MultiEdit add = tags_edit(Mode::Add, QStringLiteral("fog"));
    // After the removal the checked rows hold "sea" and "fog". Only the first one gains a tag, so
    // one change is counted although two rows are checked.
    QCOMPARE(list.multi_edit_changes(add), 1);
    QCOMPARE(list.apply_multi_edit(add).changed, 1);
    QCOMPARE(list.at(0).tags, QStringLiteral("sea, fog"));
}

void TestMultiEdit::addNamesRowsThatCouldNotTakeAll()
{
    RowList list;
    // Three tags are allowed: the first row is full, the second has two places left for the three
    // new tags.
    list.set_limits({200, 250, 3});
    list.append(row(QStringLiteral("full"), QString(), QStringLiteral("a, b, c")));
    list.append(row(QStringLiteral("room"), QString(), QStringLiteral("a")));
    const RowList::MultiEditOutcome outcome =
        list.apply_multi_edit(tags_edit(Mode::Add, QStringLiteral("x, y, z")));
    // The full row takes nothing and so is not changed. The second takes "x" and "y" and is
    // changed, yet it is still named below because "z" did not fit.
    QCOMPARE(outcome.changed, 1);
    QCOMPARE(list.at(1).tags, QStringLiteral("a, x, y"));
    QCOMPARE(outcome.not_all_added,
             QStringList({QStringLiteral("/photos/full.jpg"), QStringLiteral("/photos/room.jpg")}));
}

void TestMultiEdit::valuesPastTheLimitsStayWholeAndEditsStayTheUsers()
{
    RowList list;
    list.append(row(QStringLiteral("many"), QString(2134, QLatin1Char('t')), numbered_tags(61)));
    list.append(row(QStringLiteral("few"), QStringLiteral("Short"), numbered_tags(3)));
    QCOMPARE(count_tags(list.at(0).tags), 61);
    QCOMPARE(list.at(0).title.size(), 2134);
    // Rows are counted, not fields. Under the limits {200, 250, 2} further down, the first row is
    // over in both title and tags and the second in tags, which makes 2 and not 3.
    QCOMPARE(list.over_limit_count(), 1);
    QVERIFY(!list.at(0).unsaved());

    // Lower limits, then higher ones: nothing was cut, so nothing is lost.
    list.change_limits({200, 250, 2});
    QCOMPARE(list.over_limit_count(), 2);
    list.change_limits({5000, 5000, 100});
    QCOMPARE(list.over_limit_count(), 0);
    QCOMPARE(list.at(0).tags, numbered_tags(61));
    // Back to the default limits, so that the row is past its tag limit again, and with 60 tags
    // stays past it, when the tag is taken off below.
    list.change_limits(DEFAULT_LIMITS);

    // Taking a tag off the row past the limit is the user's edit, whatever
    // the limit: a new reading of the unchanged file keeps it.
    list.apply_multi_edit(tags_edit(Mode::Remove, QStringLiteral("tag2")));
    // Edits are told field by field, by comparing with what the file holds: the tags differ now,
    // the overlong title does not.
    QVERIFY(list.at(0).edited(RowField::Tags));
    QVERIFY(!list.at(0).edited(RowField::Title));
    // Stands in for reading the unchanged file again: a copy of the row with its fields put back
    // to the values last read from the file.
    RowData fresh = list.at(0);
    for (const RowField field : ROW_FIELDS)
        fresh.text(field) = fresh.in_file[std::size_t(field)];
    const OutsideChange merged = merge_outside_change(list.at(0), fresh);
    QVERIFY(merged.edited);
    QVERIFY(!merged.any_conflict());
    // 61 tags less "tag2" make 60. A merge that applied the limit would give fewer.
    QCOMPARE(count_tags(merged.row.tags), 60);
    // The comma matters: "tag2" alone would also be found in "tag20" to "tag29", which are still
    // there.
    QVERIFY(!merged.row.tags.contains(QStringLiteral("tag2,")));
}

void TestMultiEdit::unsavedRowsAreKnown()
{
    RowList list;
    list.append(row(QStringLiteral("a"), QStringLiteral("Line\r\nbreak"), QStringLiteral("a")));
    list.append(row(QStringLiteral("b"), QStringLiteral("B"), numbered_tags(51)));
    // A row marked unread, with empty texts. The counts below expect it to be neither unsaved nor
    // past a limit.
    RowData unread = row(QStringLiteral("u"), QString(), QString());
    unread.facts.unread = true;
    list.append(unread);
    // A carriage return the editor turns into its own line break is no
    // change, nor is a value past its limit: it is what the file holds.
    QVERIFY(!list.at(0).unsaved());
    QVERIFY(!list.at(1).unsaved());
    QCOMPARE(list.unsaved_count(), 0);
    QCOMPARE(list.over_limit_count(), 1);

    list.set_text(0, RowField::Title, QStringLiteral("New"));
    QCOMPARE(list.unsaved_count(), 1);
    list.mark_saved(0);
    list.mark_saved(1);
    QCOMPARE(list.unsaved_count(), 0);
    QCOMPARE(list.over_limit_count(), 0);
    // Typing back what the file holds leaves nothing unsaved; undo after a
    // Save makes the row differ from its file again.
    list.set_text(0, RowField::Title, QStringLiteral("Newer"));
    // The saved title is "New" by now, so typing it again brings the row back to what its file
    // holds, and the count follows the comparison, not the number of edits.
    list.set_text(0, RowField::Title, QStringLiteral("New"));
    QCOMPARE(list.unsaved_count(), 0);
    list.set_text(0, RowField::Description, QStringLiteral("Changed"));
    // Closes the typing step, so that the next undo takes back the description alone.
    list.end_typing();
    QCOMPARE(list.unsaved_count(), 1);
    list.undo();
    QCOMPARE(list.unsaved_count(), 0);
    // Goes back past the save: the title is again the one first read, while the file now holds
    // "New". The row therefore counts as unsaved, although its text was once the file's own.
    list.undo();
    QCOMPARE(list.at(0).title, QStringLiteral("Line\nbreak"));
    QCOMPARE(list.unsaved_count(), 1);
}

void TestMultiEdit::everyStepUndoesToIdenticalRows_data()
{
    QTest::addColumn<Operation>("operation");
    // The first row has more tags than the limit and cannot take "extra", the second is unchecked.
    // Undo has to cope with rows changed in part or not at all. No description text is set, so
    // Replace clears it.
    QTest::newRow("multi edit") << Operation([](RowList &l) {
        MultiEdit edit;
        edit.title_mode = Mode::Replace;
        edit.title = QStringLiteral("Same for all");
        edit.description_mode = Mode::Replace;
        edit.tags_mode = Mode::Add;
        edit.tags = QStringLiteral("extra");
        l.apply_multi_edit(edit);
    });
    QTest::newRow("clear list") << Operation([](RowList &l) { l.clear(); });
    // The indexes mean positions before the removal and are given out of order. Undo must put the
    // rows back at both ends of the list.
    QTest::newRow("remove first and last") << Operation([](RowList &l) { l.remove({2, 0}); });
    QTest::newRow("remove the middle") << Operation([](RowList &l) { l.remove({1}); });
    QTest::newRow("typing") << Operation([](RowList &l) {
        l.set_text(1, RowField::Tags, QStringLiteral("typed"));
        l.end_typing();
    });
}

void TestMultiEdit::everyStepUndoesToIdenticalRows()
{
    QFETCH(Operation, operation);
    RowList list;
    list.append(row(QStringLiteral("a"), QStringLiteral("Harbour at dawn"), numbered_tags(61)));
    list.append(
        row(QStringLiteral("b"), QStringLiteral("Crane"), QStringLiteral("crane, steel"), false));
    list.append(row(QStringLiteral("c"), QStringLiteral("Fog"), QStringLiteral("fog")));
    const QString before = state_of(list);
    operation(list);
    const QString after = state_of(list);
    // Without this an operation that did nothing would pass the whole test, since undoing nothing
    // also gives identical rows.
    QVERIFY(after != before);
    QVERIFY(list.undo_stack().canUndo());
    list.undo();
    QCOMPARE(state_of(list), before);
    // The checked count and the lookup by path are asked separately, because the compared text
    // does not show them. After a removal is undone, "c" must be found at 2 again.
    QCOMPARE(list.checked_count(), 2);
    QCOMPARE(list.row_of_key(QStringLiteral("/photos/c.jpg")), 2);
    list.redo();
    QCOMPARE(state_of(list), after);
    // A second undo after the redo catches a step that gives its kept rows away the first time and
    // has none left.
    list.undo();
    QCOMPARE(state_of(list), before);
}

void TestMultiEdit::typingIsOneStepWhenTheUserMovesOn()
{
    RowList list;
    list.append(row(QStringLiteral("a"), QStringLiteral("T"), QString()));
    list.append(row(QStringLiteral("b"), QStringLiteral("U"), QString()));
    for (const QString &text :
         {QStringLiteral("Ti"), QStringLiteral("Tit"), QStringLiteral("Title")})
        list.set_text(0, RowField::Title, text);
    // Moving to another field closes the step.
    list.set_text(1, RowField::Title, QStringLiteral("Us"));
    // Only the closed step for "Title" is on the stack. The typing in the second row is still
    // open, yet the next undo() takes it back first, so undoing goes through the list and not
    // through the stack.
    QCOMPARE(list.undo_stack().count(), 1);
    list.undo();
    QCOMPARE(list.at(1).title, QStringLiteral("U"));
    QCOMPARE(list.at(0).title, QStringLiteral("Title"));
    list.undo();
    QCOMPARE(list.at(0).title, QStringLiteral("T"));
    QVERIFY(!list.undo_stack().canUndo());
}

void TestMultiEdit::clearIsUndoneOnlyIntoTheEmptyList()
{
    RowList list;
    list.append(row(QStringLiteral("a"), QStringLiteral("A"), QString()));
    list.clear();
    QVERIFY(list.undo_stack().canUndo());
    // Files added to the emptied list end the history: the old rows cannot
    // come back among them.
    list.append(row(QStringLiteral("b"), QStringLiteral("B"), QString()));
    QVERIFY(!list.undo_stack().canUndo());
    QCOMPARE(list.size(), 1);
}

void TestMultiEdit::removedRowsComeBackAmongLaterOnes()
{
    RowList list;
    for (const char *name : {"a", "b", "c"})
        list.append(row(QString::fromLatin1(name), QStringLiteral("T"), QString()));
    list.remove({1});
    // A file added after the removal stays at the end; the removed row goes
    // back where it was.
    list.append(row(QStringLiteral("d"), QStringLiteral("D"), QString()));
    // "b" returns to index 1 and pushes "d" from 2 to 3. Unlike after clear(), adding a different
    // file did not end the history.
    list.undo();
    QStringList order;
    for (const RowData &data : list.rows())
        order << data.path.section(QLatin1Char('/'), -1);
    QCOMPARE(order, QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    QCOMPARE(list.row_of_key(QStringLiteral("/photos/d.jpg")), 3);
    QCOMPARE(list.checked_count(), 4);

    // The removed file added again ends the history: its undo would list
    // the file twice.
    list.remove({0});
    list.append(row(QStringLiteral("a"), QStringLiteral("A again"), QString()));
    QVERIFY(!list.undo_stack().canUndo());
    // The rows b, c and d stay and the newly added "a" makes four.
    QCOMPARE(list.size(), 4);
}

// Needs no GUI application, because these tests use no widgets; one that did would need
// QTEST_MAIN. The moc file is included below because a class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestMultiEdit)
#include "tst_multiedit.moc"
