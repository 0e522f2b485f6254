// Find and replace over the rows: whole tags renamed, removed and merged
// without disturbing the row's other tags and separators, texts replaced with
// and without whole words and letter case, the rows it acts on, a preview
// that says before Apply what would change and what would be cut, and Apply
// as one undo step that leaves unread rows alone.
#include "app/tessarinwindow.h"
#include "core/fieldlimits.h"
#include "core/findreplace.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "support/testsupport.h"
#include "widgets/findreplacedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The path is built from the name, so a search for the name can find the row. The description is
// the same in each row and holds none of the words the tests look for, which is why the plans
// count no changed descriptions.
RowData row(const QString &name, const QString &title, const QString &tags, bool checked = false,
            bool unread = false)
{
    RowData data;
    data.path = QStringLiteral("/photos/") + name + QStringLiteral(".jpg");
    data.checked = checked;
    data.title = title;
    data.description = QStringLiteral("Taken by the sea");
    data.tags = tags;
    // An unread row still has texts that would match, so a test can tell a row left alone for
    // being unread from one that simply holds no match.
    data.facts.unread = unread;
    return data;
}

// Everything of the rows an undo must bring back.
QStringList state_of(const RowList &list)
{
    QStringList lines;
    // Lines follow the order of the rows, so callers can pick out row 2 as [2], or the rows from 2
    // on with mid(2). Path, checked state and facts are left out, so equal states say nothing
    // about those.
    for (const RowData &data : list.rows()) {
        QString line =
            data.title + QLatin1Char('|') + data.description + QLatin1Char('|') + data.tags;
        // The count and limit of each field are worked out from its text and the list's present
        // limits, not stored in the row. They go into the line so that a state covers how a text
        // stands against its limit as well as the text itself.
        for (const RowField field : ROW_FIELDS) {
            const FieldOver over = FieldLimits::over_of(data.text(field), field, list.limits());
            line += QStringLiteral("|%1>%2").arg(over.count).arg(over.limit);
        }
        lines << line;
    }
    return lines;
}

// Fields, whole words and letter case stay as ReplaceQuery sets them by default. The plan test
// leans on that: its query for "cat" must reach both titles and tags, and must find "Cat at noon"
// too.
ReplaceQuery query(const QString &find, const QString &replacement)
{
    ReplaceQuery q;
    q.find = find;
    q.replacement = replacement;
    return q;
}

} // namespace

// QTest runs each slot named with _data first and then calls its partner once for each row of the
// table. Every test builds its own rows, list and dialog, so none depends on another having run.
// The slots go from the free functions on plain strings, through the plan on a list, to the dialog
// and at last the whole window.
class TestFindReplace final : public QObject
{
    Q_OBJECT

private slots:
    void renameTag_data();
    void renameTag();
    void replaceText_data();
    void replaceText();
    void scope_data();
    void scope();
    void planCountsWhatSetTextsDoes();
    void dialogPreviewsAndAppliesAsOneUndoStep();
    void dialogWorksOnShownRowsUnderSearch();
    void listChangedUnderPreviewIsShownBeforeApplying();
    void ctrlHOpensWithoutBlocking();
};

void TestFindReplace::renameTag_data()
{
    // Values are streamed in the order the columns are added. QTest turns a plain literal into a
    // QString, read as UTF-8, which the accented rows need.
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rename in place") << "sky, nature, blue"
                                     << "nature"
                                     << "outdoors"
                                     << "sky, outdoors, blue";
    // The find text is trimmed before it is compared, but the row's own spacing is not: the two
    // spaces after the comma and the one before the semicolon stay where they were.
    QTest::newRow("any case, trimmed, spaces kept") << "sky,  Nature ;blue"
                                                    << "  NATURE "
                                                    << "outdoors"
                                                    << "sky,  outdoors ;blue";
    QTest::newRow("accented, any case") << "Été, mer"
                                        << "été"
                                        << "summer"
                                        << "summer, mer";
    // One separator has to go with the removed tag; taking out the letter alone would leave "a, ,
    // c".
    QTest::newRow("remove middle") << "a, b, c"
                                   << "b"
                                   << ""
                                   << "a, c";
    // With no tag before it, a removed first tag takes the separator after it, so the text does
    // not begin with a comma.
    QTest::newRow("remove first") << "a, b, c"
                                  << "a"
                                  << ""
                                  << "b, c";
    // A removed last tag takes the separator before it. The unusual space in "a ," belongs to
    // another separator and stays.
    QTest::newRow("remove last") << "a , b, c"
                                 << "c"
                                 << ""
                                 << "a , b";
    QTest::newRow("remove the only tag") << "a"
                                         << "a"
                                         << ""
                                         << "";
    // "A" counts as the same tag as "a", so three of the five tags go, from the start, the middle
    // and the end at once, and "b, c" is left with a single separator.
    QTest::newRow("remove every occurrence") << "a, b, A, c, a"
                                             << "a"
                                             << ""
                                             << "b, c";
    QTest::newRow("line breaks kept") << "a\nb\nc"
                                      << "b"
                                      << ""
                                      << "a\nc";
    QTest::newRow("semicolons kept") << "a;b;c"
                                     << "b"
                                     << "x"
                                     << "a;x;c";
    // "Sky" is already held as "sky", compared without letter case. The held tag keeps its place
    // and spelling, and "nature" goes together with one separator.
    QTest::newRow("merge into a held tag") << "sky, nature, blue"
                                           << "nature"
                                           << "Sky"
                                           << "sky, blue";
    // Both "nature" and "Nature" match. The first becomes "outdoors" where it stands; the second
    // would repeat it, so it is dropped.
    QTest::newRow("merge keeps the first place") << "nature, sky, Nature"
                                                 << "nature"
                                                 << "outdoors"
                                                 << "outdoors, sky";
    // Here the replacement differs from the find text only in letter case. The tags being replaced
    // must not count as already held, or both would be dropped as duplicates and the row would end
    // up empty.
    QTest::newRow("letter case fixed once") << "nature, NATURE"
                                            << "nature"
                                            << "Nature"
                                            << "Nature";
    QTest::newRow("whole tags only") << "nature photography, naturel, nature"
                                     << "nature"
                                     << "x"
                                     << "nature photography, naturel, x";
    // Without a match the text comes back exactly as it was, double space included, so such a row
    // does not count as changed.
    QTest::newRow("no such tag") << "a,  b"
                                 << "c"
                                 << ""
                                 << "a,  b";
    // The find text is compared with one tag at a time, and no tag contains a separator. The empty
    // replacement therefore removes nothing, although the row reads the same as the find text.
    QTest::newRow("a find with a separator finds no tag") << "a, b"
                                                          << "a, b"
                                                          << ""
                                                          << "a, b";
    // The replacement is split into x, c and x. "c" is dropped because the row holds it further
    // on, and the second "x" because the first is already in, so only one "x" takes the place of
    // "b".
    QTest::newRow("several new tags, held ones not twice") << "a, b, c"
                                                           << "b"
                                                           << "x; c, x"
                                                           << "a, x, c";
}

void TestFindReplace::renameTag()
{
    QFETCH(QString, tags);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    // The comparison is of the whole string, so a lost space or a changed separator fails as
    // surely as a wrong tag.
    QCOMPARE(rename_tag(tags, find, replacement), expected);
}

void TestFindReplace::replaceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("whole_words");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<QString>("expected");

    // The replacement goes in as typed and does not take on the letter case of what it replaces:
    // "Cat" becomes "dog", and "category" becomes "dogegory".
    QTest::newRow("any case, inside words") << "Cat in a category"
                                            << "cat"
                                            << "dog" << false << false << "dog in a dogegory";
    QTest::newRow("match case") << "Cat and cat"
                                << "cat"
                                << "dog" << false << true << "Cat and dog";
    // A letter next to the match rules it out, before it as in "concat" or after it as in
    // "category"; the comma and the full stop do not.
    QTest::newRow("whole words") << "cat category concat, cat."
                                 << "cat"
                                 << "dog" << true << false << "dog category concat, dog.";
    QTest::newRow("whole words and case") << "Cat cat"
                                          << "cat"
                                          << "dog" << true << true << "Cat dog";
    // The "é" must count as a letter. Under ASCII word rules there would be no word edge after
    // "café", and it would not be found as a whole word.
    QTest::newRow("accented letter ends a word") << "café cafés"
                                                 << "café"
                                                 << "tea" << true << false << "tea cafés";
    // The same rule at the front: if "é" were not a letter, the "a" of "éa" would pass for a word
    // of its own.
    QTest::newRow("accented letter is inside a word") << "éa a"
                                                      << "a"
                                                      << "b" << true << false << "éa b";
    QTest::newRow("accented, any case") << "ÉTÉ chaud"
                                        << "été"
                                        << "hiver" << true << false << "hiver chaud";
    // U+0301 is a separate character after the "e". The first "cafe" is followed by it and so is
    // not a whole word; the second ends the text and is replaced.
    QTest::newRow("combining accent belongs to the word")
        << QStringLiteral("cafe\u0301 cafe") << "cafe"
        << "x" << true << false << QStringLiteral("cafe\u0301 x");
    // Whole words asks for a word edge only where the find text has a letter at that end. "-x"
    // starts with a hyphen, so the "a" before it in "a-x" does not stop the match.
    QTest::newRow("edges without letters") << "a-x, -x"
                                           << "-x"
                                           << "+y" << true << false << "a+y, +y";
    // Read as a pattern, "1+1" would mean one or more 1s followed by a 1 and would miss this text.
    QTest::newRow("pattern characters are literal") << "1+1=2 (1+1)"
                                                    << "1+1"
                                                    << "two" << true << false << "two=2 (two)";
    // A regular expression replace would take \1 as a reference to a captured group; here it has
    // to come out as typed.
    QTest::newRow("replacement is literal") << "a b"
                                            << "b"
                                            << "\\1$0" << true << false << "a \\1$0";
    QTest::newRow("empty replacement deletes") << "red big car"
                                               << "big "
                                               << "" << false << false << "red car";
    QTest::newRow("nothing found") << "sea"
                                   << "sky"
                                   << "x" << true << false << "sea";
    // An empty find text matches at every position of a text, so it is treated as finding nothing
    // and does not put "x" between the letters.
    QTest::newRow("empty find") << "sea"
                                << ""
                                << "x" << false << false << "sea";
}

void TestFindReplace::replaceText()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, whole_words);
    QFETCH(bool, match_case);
    QFETCH(QString, expected);
    QCOMPARE(replace_text(text, find, replacement, whole_words, match_case), expected);
}

void TestFindReplace::scope_data()
{
    QTest::addColumn<QList<int>>("checked");
    // A search that shows no rows and no search at all both leave the shown column empty, so this
    // flag has to tell them apart.
    QTest::addColumn<bool>("filtering");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("text");

    using L = QList<int>;
    QTest::newRow("checked rows") << L{1, 3} << false << L{} << L{1, 3} << "In 2 checked rows";
    QTest::newRow("none checked: all") << L{} << false << L{} << L{0, 1, 2, 3} << "In all 4 rows";
    // Row 3 is checked but hidden by the search, so it is left out: replacing never reaches a row
    // that the search hides.
    QTest::newRow("checked among shown")
        << L{1, 3} << true << L{0, 1, 2} << L{1} << "In 1 checked row shown";
    // Both checked rows are hidden. The scope falls back to the shown rows, just as it falls back
    // to all rows when nothing is checked and no search runs.
    QTest::newRow("none of the shown checked: all shown")
        << L{1, 3} << true << L{0, 2} << L{0, 2} << "In 2 shown rows";
    // An empty search result stays empty. It must not widen to all the rows, nor to the hidden row
    // 1 that is checked.
    QTest::newRow("nothing shown") << L{1} << true << L{} << L{} << "No rows shown";
}

void TestFindReplace::scope()
{
    QFETCH(QList<int>, checked);
    QFETCH(bool, filtering);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, expected);
    QFETCH(QString, text);

    std::vector<RowData> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(row(QString::number(i), QString(), QString(), checked.contains(i)));
    const std::vector<int> shown_rows(shown.begin(), shown.end());
    // A null pointer means that no search is running; a pointer to an empty list means that the
    // search shows nothing.
    const ReplaceScope scope = replace_scope(rows, filtering ? &shown_rows : nullptr);
    QCOMPARE(QList<int>(scope.rows.begin(), scope.rows.end()), expected);
    QCOMPARE(scope.text, text);
}

void TestFindReplace::planCountsWhatSetTextsDoes()
{
    RowList list;
    // In the order title, description, tags: 20 characters, 250 characters and 2 tags. They are
    // tight enough for one title and one set of tags to pass them.
    list.set_limits({20, 250, 2});
    list.append(row(QStringLiteral("fits"), QStringLiteral("Red cat"), QStringLiteral("cat, pet")));
    list.append(row(QStringLiteral("long"), QStringLiteral("Cat at noon"), QStringLiteral("cat")));
    list.append(
        row(QStringLiteral("unread"), QStringLiteral("cat"), QStringLiteral("cat"), false, true));
    list.append(row(QStringLiteral("other"), QStringLiteral("Dog"), QStringLiteral("dog")));
    const std::vector<int> all{0, 1, 2, 3};

    // "kitten, kitty" is two tags: next to "pet" the first row holds three,
    // over the limit of two.
    const ReplacePlan plan =
        plan_replace(list.rows(), all,
                     query(QStringLiteral("cat"), QStringLiteral("kitten, kitty")), list.limits());
    // Rows 0 and 1 change. Row 2 holds "cat" in both fields but is unread, and row 3 has no match.
    QCOMPARE(plan.rows, 2);
    QCOMPARE(plan.fields, (std::array<int, 3>{2, 0, 2}));
    // "Red kitten, kitty" has 17 characters and fits within 20; "kitten, kitty at noon" has 21 and
    // does not. The tags of row 1 become exactly two, which is at the limit and not over it, so
    // only row 0 counts there.
    QCOMPARE(plan.over, (std::array<int, 3>{1, 0, 1}));
    QCOMPARE(plan_summary(plan), QStringLiteral("Changes 2 rows: 2 titles, 2 tags"));
    QCOMPARE(plan_over_warning(plan),
             QStringLiteral("1 title, 1 tag would go past the limit: kept whole and marked, "
                            "written shortened by Save"));

    const QString unread_before = state_of(list)[2];
    const RowList::TextsOutcome done = list.set_texts(plan.changes, QStringLiteral("Find"));
    QCOMPARE(done.rows, plan.rows);
    // The outcome gives totals where the plan counts by field: 2 titles and 2 tags make 4 fields,
    // and 1 title and 1 tags field over the limit make 2.
    QCOMPARE(done.fields, 4);
    QCOMPARE(done.over, 2);
    QCOMPARE(list.at(0).title, QStringLiteral("Red kitten, kitty"));
    QCOMPARE(list.at(1).title, QStringLiteral("kitten, kitty at noon")); // whole past 20
    QCOMPARE(list.at(0).tags, QStringLiteral("kitten, kitty, pet"));     // whole past 2 tags
    QCOMPARE(list.at(1).tags, QStringLiteral("kitten, kitty"));
    QCOMPARE(state_of(list)[2], unread_before);

    // Only the titles, whole words and in this case: "Cat" is left alone.
    ReplaceQuery titles = query(QStringLiteral("Dog"), QStringLiteral("Puppy"));
    titles.fields = {true, false, false};
    titles.whole_words = true;
    titles.match_case = true;
    const ReplacePlan one = plan_replace(list.rows(), all, titles, list.limits());
    QCOMPARE(plan_summary(one), QStringLiteral("Changes 1 row: 1 title"));
    QVERIFY(plan_over_warning(one).isEmpty());
    // The changes list only the rows that change, so entry 0 here is the row with "Dog", row 3 of
    // the list.
    QCOMPARE(*one.changes.at(0).texts[0], QStringLiteral("Puppy"));
    // A field the plan does not touch has no text at all, which differs from an empty text that
    // would clear it. The row's tag "dog" would fit this query but for its letter case and the
    // field being off.
    QVERIFY(!one.changes.at(0).texts[2]);

    // Found everywhere, but a replacement that gives the rows what they hold
    // changes nothing.
    QVERIFY(plan_replace(list.rows(), all, query(QStringLiteral("kitty"), QStringLiteral("kitty")),
                         list.limits())
                .empty());
}

void TestFindReplace::dialogPreviewsAndAppliesAsOneUndoStep()
{
    RowList list;
    list.set_limits({20, 250, 50});
    list.append(row(QStringLiteral("a"), QStringLiteral("Beach at dawn"),
                    QStringLiteral("beach, sand"), true));
    list.append(row(QStringLiteral("b"), QStringLiteral("Beach party tonight"),
                    QStringLiteral("Beach"), true));
    list.append(
        row(QStringLiteral("c"), QStringLiteral("Beach"), QStringLiteral("beach"), true, true));
    list.append(row(QStringLiteral("d"), QStringLiteral("Beach"), QStringLiteral("beach")));
    RowView view(list);
    const QStringList before = state_of(list);
    // Taken after the rows are added, so the later check counts only what Apply puts on the stack.
    const int steps = list.undo_stack().count();

    FindReplaceDialog dialog(list, view);
    // The scope counts the unread row c because it is checked; the preview below leaves it out and
    // speaks of 2 rows.
    QCOMPARE(dialog.scope_label->text(), QStringLiteral("In 3 checked rows"));
    QVERIFY(!dialog.apply_button->isEnabled());

    QTest::keyClicks(dialog.find_edit, QStringLiteral("beach"));
    // The replacement is still empty here, which means deleting the word, so the preview already
    // counts changes and Apply is enabled.
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Changes 2 rows: 2 titles, 2 tags"));
    QVERIFY(dialog.apply_button->isEnabled());
    QTest::keyClicks(dialog.replace_edit, QStringLiteral("Seashore"));
    // "Seashore party tonight" is 22 characters, over the limit of 20.
    QCOMPARE(dialog.cut_label->text(),
             QStringLiteral("1 title would go past the limit: kept whole and marked, written "
                            "shortened by Save"));
    // The dialog is not shown in this test, so isVisible() would be false either way. isHidden()
    // tells whether the label itself was hidden.
    QVERIFY(!dialog.cut_label->isHidden());

    dialog.titles_box->setChecked(false);
    dialog.descriptions_box->setChecked(false);
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Changes 2 rows: 2 tags"));
    // The one text over the limit was a title, so the warning goes when titles are switched off.
    QVERIFY(dialog.cut_label->isHidden());
    // Tags are matched whole in any case, so with only tags left the choice of whole words has
    // nothing to act on.
    QVERIFY(!dialog.whole_words_box->isEnabled());
    dialog.tags_box->setChecked(false);
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("No row changes"));
    QVERIFY(!dialog.apply_button->isEnabled());
    for (QCheckBox *box : {dialog.titles_box, dialog.descriptions_box, dialog.tags_box})
        box->setChecked(true);

    int applied = 0;
    connect(&dialog, &FindReplaceDialog::applied, this,
            [&applied](const RowList::TextsOutcome &done) {
                // A failing QCOMPARE returns from the lambda alone and not from the test. The
                // counter is raised last, so a wrong outcome also leaves it at 0 and fails the
                // check after the click.
                QCOMPARE(done.rows, 2);
                QCOMPARE(done.over, 1);
                ++applied;
            });
    dialog.apply_button->click();
    QCOMPARE(applied, 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(list.at(0).title, QStringLiteral("Seashore at dawn"));
    QCOMPARE(list.at(0).tags, QStringLiteral("Seashore, sand"));
    // These are the first 20 characters, where a cut would have ended. The next check, that the
    // row is still over its limit, shows that the rest was kept.
    QVERIFY(list.at(1).title.startsWith(QStringLiteral("Seashore party tonig")));
    QVERIFY(FieldLimits::any_over(list.at(1), list.limits()));
    const QStringList after = state_of(list);
    QCOMPARE(after.mid(2), before.mid(2)); // unread and unchecked rows untouched

    // Two rows with two fields each are changed, yet a single undo has to bring all four texts
    // back.
    QCOMPARE(list.undo_stack().count(), steps + 1);
    QCOMPARE(list.undo_stack().undoText(), QStringLiteral("Find and Replace"));
    list.undo();
    QCOMPARE(state_of(list), before);
    list.redo();
    QCOMPARE(state_of(list), after);
}

void TestFindReplace::dialogWorksOnShownRowsUnderSearch()
{
    RowList list;
    list.append(row(QStringLiteral("beach1"), QStringLiteral("Sun"), QStringLiteral("sun")));
    list.append(row(QStringLiteral("forest"), QStringLiteral("Sun"), QStringLiteral("sun")));
    list.append(row(QStringLiteral("beach2"), QStringLiteral("Sun"), QStringLiteral("sun")));
    RowView view(list);
    // Only the file names contain "beach", so this picks rows 0 and 2 by their paths. No row is
    // checked, so the scope is the shown rows.
    view.set_search(QStringLiteral("beach"));

    FindReplaceDialog dialog(list, view);
    QCOMPARE(dialog.scope_label->text(), QStringLiteral("In 2 shown rows"));
    dialog.find_edit->setText(QStringLiteral("sun"));
    dialog.replace_edit->setText(QStringLiteral("moon"));
    dialog.apply_button->click();
    QCOMPARE(list.at(0).tags, QStringLiteral("moon"));
    // This row holds "sun" as well and would change if the dialog worked on the whole list.
    QCOMPARE(list.at(1).tags, QStringLiteral("sun"));
    QCOMPARE(list.at(2).title, QStringLiteral("moon"));
}

void TestFindReplace::listChangedUnderPreviewIsShownBeforeApplying()
{
    RowList list;
    list.append(row(QStringLiteral("a"), QStringLiteral("Sun"), QString()));
    list.append(row(QStringLiteral("b"), QStringLiteral("Rain"), QString()));
    RowView view(list);
    FindReplaceDialog dialog(list, view);
    dialog.find_edit->setText(QStringLiteral("sun"));
    dialog.replace_edit->setText(QStringLiteral("moon"));
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Changes 1 row: 1 title"));

    // The second row changes while the dialog is open: the first Apply
    // only says so, the second applies what it says.
    list.set_text(1, RowField::Title, QStringLiteral("Sun again"));
    dialog.apply_button->click();
    QCOMPARE(dialog.preview_label->text(), QStringLiteral("Changes 2 rows: 2 titles"));
    // The first click must not carry out the outdated plan either, not even for the row that is
    // the same in both.
    QCOMPARE(list.at(0).title, QStringLiteral("Sun"));
    dialog.apply_button->click();
    QCOMPARE(list.at(0).title, QStringLiteral("moon"));
    QCOMPARE(list.at(1).title, QStringLiteral("moon again"));
}

void TestFindReplace::ctrlHOpensWithoutBlocking()
{
    // Made before the window, so that it is destroyed after it: the folder is there for as long as
    // the window lives.
    TempAppDir app_dir;
    TessarinWindow window;
    window._insert_row(QStringLiteral("/nowhere/a.jpg"), QStringLiteral("Sun"), QString(), {});
    window.show();
    // Qt gives a shortcut only to the active window, so a key sent earlier could be lost.
    wait_until_active(window);
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    // Reaching this line at all shows that no nested loop runs.
    auto *dialog = window.findChild<FindReplaceDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->scope_label->text(), QStringLiteral("In the only row"));
    dialog->find_edit->setText(QStringLiteral("sun"));
    dialog->replace_edit->setText(QStringLiteral("Moon"));
    dialog->apply_button->click();
    QCOMPARE(window.rows().at(0).title, QStringLiteral("Moon"));
    // The note comes from the main window, so this also covers the way the dialog's outcome gets
    // back to it.
    QCOMPARE(window.ui().status_note->text(), QStringLiteral("Find and Replace changed 1 row"));
}

// The dialog and the window are widgets and need a QApplication, which the guiless variant of this
// macro does not make.
QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
