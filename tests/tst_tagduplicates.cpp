// Tags a row holds more than once: found in any letter case and spacing,
// underlined in their editor beside other marks, taken out by Multi Edit
// with a true count. How the mark looks beside the others: tst_fieldmarks.
#include "core/rowlist.h"
#include "core/tagduplicates.h"
#include "support/eventwait.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using Mode = MultiEdit::Mode;

// Writes each range as "text@start", so one comparison checks spelling and position together: in
// "woman, Woman" the repeat reads "Woman@7".
QStringList spelled(const QString &text, const std::vector<TagDuplicates::Range> &ranges)
{
    QStringList found;
    for (const TagDuplicates::Range &range : ranges)
        found << QStringLiteral("%1@%2").arg(text.mid(range.start, range.length)).arg(range.start);
    return found;
}

/// The ranges the editor underlines as repeated tags, as spelled() gives them.
QStringList underlined(const CounterPlainTextEdit &editor)
{
    QStringList found;
    for (const QTextEdit::ExtraSelection &selection : editor.extraSelections()) {
        // The dash underline is what tells repeats from selections with another format, such as a
        // plain background.
        if (selection.format.underlineStyle() == QTextCharFormat::DashUnderline)
            found << QStringLiteral("%1@%2")
                         .arg(selection.cursor.selectedText())
                         .arg(selection.cursor.selectionStart());
    }
    return found;
}

// Rows are checked by default; Multi Edit passes over unchecked ones and leaves them out of its
// count, as the "m, m" row below shows.
RowData row(int n, const QString &tags, bool checked = true)
{
    RowData data;
    data.path = QStringLiteral("/photos/%1.jpg").arg(n);
    data.checked = checked;
    data.tags = tags;
    return data;
}

} // namespace

class TestTagDuplicates : public QObject
{
    Q_OBJECT

private slots:
    void duplicates_data();
    void duplicates();
    void editorUnderlinesRepeats();
    void multiEditRemovesDuplicates_data();
    void multiEditRemovesDuplicates();
    void dialogCountsTheRemoval();
};

void TestTagDuplicates::duplicates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("repeats");
    QTest::addColumn<QString>("without");

    // The range covers the bare tag, yet the removal also takes the space after it, so nothing
    // trails "woman".
    QTest::newRow("case and spaces")
        << "woman, Woman, woman " << QStringList{"Woman@7", "woman@14"} << "woman";
    QTest::newRow("none") << "a, b; c\nd" << QStringList() << "a, b; c\nd";
    // Each repeat goes with the delimiter before it: "\n sea " and ", SKY" drop out, while the ";"
    // ahead of "sun" stays.
    QTest::newRow("order and separators kept")
        << "Sea; sky\n sea , SKY;sun" << QStringList{"sea@10", "SKY@16"} << "Sea; sky;sun";
    QTest::newRow("first of several tags")
        << "a, b, a, c, B, a" << QStringList{"a@6", "B@12", "a@15"} << "a, b, c";
    // Blank pieces are not repeats of one another and survive: only ", a " is taken out, which
    // leaves the two commas at the end.
    QTest::newRow("blank pieces are no tags") << " ,a,, a ," << QStringList{"a@6"} << " ,a,,";
    QTest::newRow("inner spaces count")
        << "old town, oldtown, Old Town" << QStringList{"Old Town@19"} << "old town, oldtown";
    // Letter case is folded but accents are not, so these two stay separate tags.
    QTest::newRow("accents differ") << "café, cafe" << QStringList() << "café, cafe";
    QTest::newRow("empty") << "" << QStringList() << "";
}

void TestTagDuplicates::duplicates()
{
    QFETCH(QString, text);
    QTEST(spelled(text, TagDuplicates::duplicate_tag_ranges(text)), "repeats");
    QFETCH(QString, without);
    QCOMPARE(TagDuplicates::without_duplicate_tags(text), without);
    // One pass must be enough: the resulting text holds no repeat, also where nothing had to go.
    QCOMPARE(TagDuplicates::has_duplicate_tags(without), false);
}

void TestTagDuplicates::editorUnderlinesRepeats()
{
    CounterPlainTextEdit editor(QStringLiteral("tags"), 50, QStringLiteral("sea, sky, Sea"));
    QCOMPARE(underlined(editor), QStringList{"Sea@10"});
    // An underline someone else draws (a search hit, say) stays when the
    // repeats are drawn anew.
    QTextEdit::ExtraSelection other;
    other.cursor = QTextCursor(editor.document());
    other.cursor.setPosition(0);
    other.cursor.setPosition(3, QTextCursor::KeepAnchor);
    other.format.setBackground(Qt::yellow);
    // setExtraSelections() replaces the whole list, so the marks already there are passed along
    // with the new one.
    editor.setExtraSelections(editor.extraSelections() << other);
    editor.setPlainText(QStringLiteral("sea, SKY, sky, sea"));
    QCOMPARE(underlined(editor), (QStringList{"sky@10", "sea@15"}));
    // Two new repeats and the yellow selection; a mark left over from the old text would raise the
    // number.
    QCOMPARE(editor.extraSelections().size(), 3);
    editor.setPlainText(QStringLiteral("sea, sky"));
    QCOMPARE(underlined(editor), QStringList());
    QCOMPARE(editor.extraSelections().size(), 1);
    // Titles hold no tags to repeat.
    CounterPlainTextEdit title(QStringLiteral("chars"), 200, QStringLiteral("sea, sea"));
    QCOMPARE(underlined(title), QStringList());
}

void TestTagDuplicates::multiEditRemovesDuplicates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("changed");

    // Rows: "a, A, b" and "x, y, X" checked, "m, m" unchecked, "p, q" checked.
    QTest::newRow("keep") << int(Mode::Keep) << "" << QStringList{"a, b", "x, y", "m, m", "p, q"}
                          << 2;
    // "p, q" with "q, P" added loses both additions as repeats and ends as it began, so only the
    // first two rows count as changed.
    QTest::newRow("after an addition")
        << int(Mode::Add) << "q, P" << QStringList{"a, b, q, P", "x, y, q, P", "m, m", "p, q"} << 2;
    // The given text is itself reduced to "n", and all three checked rows differ from it.
    QTest::newRow("after a replacement")
        << int(Mode::Replace) << "n, N, n" << QStringList{"n", "n", "m, m", "n"} << 3;
}

void TestTagDuplicates::multiEditRemovesDuplicates()
{
    QFETCH(int, mode);
    RowList list;
    list.append({row(0, QStringLiteral("a, A, b")), row(1, QStringLiteral("x, y, X")),
                 row(2, QStringLiteral("m, m"), false), row(3, QStringLiteral("p, q"))});
    MultiEdit edit;
    // Title and description are kept, so the count comes from the tags alone.
    edit.title_mode = Mode::Keep;
    edit.description_mode = Mode::Keep;
    edit.tags_mode = Mode(mode);
    QFETCH(QString, given);
    edit.tags = given;
    edit.remove_duplicate_tags = true;

    QFETCH(int, changed);
    // The count is asked for before anything is applied and must match what applying reports. Were
    // asking to edit the rows, applying would find nothing left to change.
    QCOMPARE(list.multi_edit_changes(edit), changed);
    QCOMPARE(list.apply_multi_edit(edit).changed, changed);
    QStringList tags;
    for (const RowData &data : list.rows())
        tags << data.tags;
    QTEST(tags, "expected");
    // A single undo must bring the old tags back; row 0 serves as the probe because it changes in
    // every mode tested.
    list.undo();
    QCOMPARE(list.at(0).tags, QStringLiteral("a, A, b"));
}

void TestTagDuplicates::dialogCountsTheRemoval()
{
    RowList list;
    list.append({row(0, QStringLiteral("a, A")), row(1, QStringLiteral("b"))});
    // The callback holds the list by reference, so the list is declared first and outlives the
    // dialog.
    MultiEditDialog dialog(list.limits(), nullptr, [&list](const MultiEdit &edit) {
        return list.multi_edit_changes(edit);
    });
    // Every field is kept as the dialog opens.
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Nothing to change"));
    QCOMPARE(dialog.remove_duplicates->text(), QStringLiteral("Remove duplicate tags"));
    // Ticking the box must by itself refresh the button. Only "a, A" holds a repeat, hence "1
    // file".
    dialog.remove_duplicates->setChecked(true);
    QVERIFY(dialog.values().remove_duplicate_tags);
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Remove duplicate tags from 1 file"));
    QVERIFY(dialog.apply_button->isEnabled());
}

QTEST_MAIN(TestTagDuplicates)
#include "tst_tagduplicates.moc"
