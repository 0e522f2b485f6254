// What a field is marked for: each reason has a look of its own (colour and
// a symbol, border or underline) and is named in plain words in the tooltip;
// the counter warns only of what Save does something about, and spelling
// never shows on it. The legend in the footer explains every mark.
#include "app/appstyle.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/fieldmarks.h"
#include "widgets/markslegend.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QSet>
#include <QTest>

namespace {

// The explanation handed over with a row's mark; the tooltip has to repeat it under the name of
// the mark.
const QString HELD = QStringLiteral("what the file holds");

} // namespace

class TestFieldMarks final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachReasonItsOwnMark_data();
    void eachReasonItsOwnMark();
    void marksLookApart();
    void severalMarksAtOnce();
    void marksFollowTheText();
    void legendExplainsEveryMark();
};

// Runs once before the other tests. The colours of the marks come from the application's style
// sheet, so without it the palette checks would read default colours.
void TestFieldMarks::initTestCase()
{
    qApp->setStyleSheet(QString::fromUtf8(APP_STYLE));
}

// The columns before "marks" set up an editor, the rest is what it has to show. "marks" is the
// full set, "key" the one look the counter takes, and "warns" tells a warning from a mere note.
void TestFieldMarks::eachReasonItsOwnMark_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("min_tags");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("row_mark");
    QTest::addColumn<bool>("misspelled");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("tooltip");

    const int none = 0;
    QTest::newRow("nothing to mark")
        << "chars" << 10 << "abc" << 0 << true << none << false << none << ""
        << "" << false << "";
    // Seven characters against a limit of five: the text is kept, and the tooltip says what a save
    // will write.
    QTest::newRow("over the limit")
        << "chars" << 5 << "abcdefg" << 0 << true << none << false << int(FieldMark::OverLimit)
        << "over"
        << "\u2702" << true << "\u2702 Over the limit\n7 of 5 characters: Save writes the first 5";
    QTest::newRow("tags over the limit")
        << "tags" << 2 << "a, b, c" << 0 << true << none << false << int(FieldMark::OverLimit)
        << "over"
        << "\u2702" << true << "\u2702 Over the limit\n3 of 2 tags: Save writes the first 2";
    // The same text and limit as in the first row over the limit, but a field that is never
    // written loses nothing on a save, so there is no mark at all.
    QTest::newRow("past the limit, never written")
        << "chars" << 5 << "abcdefg" << 0 << false << none << false << none << ""
        << "" << false << "";
    // The counter changes its look at 5 of 5, but without a badge, because nothing will be cut.
    QTest::newRow("at the limit: a note, no warning")
        << "chars" << 5 << "abcde" << 0 << true << none << false << int(FieldMark::Full) << "full"
        << "" << false << "At the limit\n5 of 5 characters";
    QTest::newRow("places disagree")
        << "chars" << 50 << "Harbour" << 0 << true << int(FieldMark::PlacesDisagree) << false
        << int(FieldMark::PlacesDisagree) << "places"
        << "\u2260" << true << "\u2260 Places disagree\n" + HELD;
    QTest::newRow("changed by another program")
        << "chars" << 50 << "Harbour" << 0 << true << int(FieldMark::Conflict) << false
        << int(FieldMark::Conflict) << "conflict"
        << "!" << true << "! Changed by another program\n" + HELD;
    QTest::newRow("not saved") << "chars" << 50 << "Harbour" << 0 << true
                               << int(FieldMark::NotSaved) << false << int(FieldMark::NotSaved)
                               << "notsaved"
                               << "\u2298" << true << "\u2298 Not saved\n" + HELD;
    // This note does have a badge, so a visible symbol alone does not mean a warning.
    QTest::newRow("fewer tags than the agency takes: a note")
        << "tags" << 50 << "a, b" << 3 << true << none << false << int(FieldMark::TooFewTags)
        << "fewtags"
        << "+" << false
        << "+ Fewer tags than the agency takes\n2 tags; the agency takes at least 3";
    // Tags are compared without regard to case. The first of each pair is not a repeat; the
    // tooltip lists the later ones, spelled as they were typed.
    QTest::newRow("repeated tag: in the words")
        << "tags" << 50 << "sea, sky, Sea, SKY" << 0 << true << none << false
        << int(FieldMark::DuplicateTag) << ""
        << "" << false << "Repeated tag\nSea, SKY";
    // The mark is in the set, yet the counter's key, the badge and the tooltip all stay empty.
    QTest::newRow("misspelled: in the words, never on the counter")
        << "chars" << 50 << "Harbour wrld" << 0 << true << none << true << int(FieldMark::Spelling)
        << ""
        << "" << false << "";
    // Two marks are set at once, but only the one for the limit reaches the counter and the
    // tooltip.
    QTest::newRow("misspelled and full: the counter notes the limit only")
        << "chars" << 5 << "wrldz" << 0 << true << none << true
        << int(FieldMark::Spelling | FieldMark::Full) << "full"
        << "" << false << "At the limit\n5 of 5 characters";
}

void TestFieldMarks::eachReasonItsOwnMark()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, min_tags);
    QFETCH(bool, written);
    QFETCH(int, row_mark);
    QFETCH(bool, misspelled);
    QFETCH(QString, badge);

    CounterPlainTextEdit editor(mode, limit, text);
    editor.set_min_tags(min_tags);
    editor.set_written(written);
    std::vector<CounterPlainTextEdit::RowMark> marks;
    // 0 is no mark, so such rows hand over an empty list instead of an entry without a meaning.
    if (row_mark)
        marks.emplace_back(FieldMark(row_mark), HELD);
    // The path is left empty, so the tooltip starts directly with the first mark.
    editor.set_row_marks(QString(), marks);
    editor.set_misspelled(misspelled);
    // The editor has to be shown first: a child of a hidden window never counts as visible, and
    // the positions below need a finished layout.
    editor.show();

    QTEST(int(editor.marks()), "marks");
    QTEST(editor.counter()->property("mark").toString(), "key");
    QTEST(editor.marked(), "warns");
    QTEST(editor.toolTip(), "tooltip");
    QCOMPARE(editor.badge()->isVisible(), !badge.isEmpty());
    // QRect::right() is the last pixel inside the badge, so the extra 1 steps just past it and the
    // 3 is the gap before the counter.
    if (!badge.isEmpty()) {
        QCOMPARE(editor.badge()->text(), badge);
        QCOMPARE(editor.badge()->property("mark"), editor.counter()->property("mark"));
        // Left of the counter, and the text keeps clear of both.
        QCOMPARE(editor.badge()->geometry().right() + 3 + 1, editor.counter()->x());
        QVERIFY(editor.viewport()->geometry().right() < editor.badge()->x());
    }
    // The counter still reads the count: the marks stand beside it.
    QVERIFY(!editor.counter()->text().contains(' '));
}

void TestFieldMarks::marksLookApart()
{
    // Each mark has its own colour; beyond colour, each warning its own
    // symbol and the two underlines their own shapes.
    QWidget window;
    // The set starts with one colour already taken, so a mark that uses it fails in the same way
    // as one that repeats another mark's colour.
    QSet<QRgb> colours{QColor(0x8e8e93).rgb()};
    QSet<QString> symbols;
    for (int i = 0; i < FieldMarks::count(); ++i) {
        const MarkLook &look = FieldMarks::all()[i];
        QVERIFY2(!colours.contains(look.colour), look.name);
        colours << look.colour;
        QVERIFY(QString::fromUtf8(look.name).size() > 3 &&
                QString::fromUtf8(look.meaning).size() > 20);
        // Underlines are drawn in the text and have no look on the counter. The loop moves on
        // before it makes labels for them.
        if (look.place == MarkPlace::Underline) {
            const QTextCharFormat underline = FieldMarks::underline(look.mark);
            QCOMPARE(underline.underlineColor().rgb(), look.colour);
            continue;
        }
        auto *counter = new QLabel(QStringLiteral("12/50"), &window);
        counter->setObjectName(QStringLiteral("counterLabel"));
        auto *badge = new QLabel(&window);
        badge->setObjectName(QStringLiteral("counterBadge"));
        // Sets the look before the widgets are polished, so that the style sheet is applied to
        // labels that already carry their names and their mark.
        FieldMarks::show_on(counter, badge, look.mark);
        // The window is never shown, and showing is what normally applies a style sheet. Without
        // these calls the palettes read below would not hold the mark's colour yet.
        window.ensurePolished();
        counter->ensurePolished();
        badge->ensurePolished();
        // The style sheet gives the counter and its badge the mark's colour.
        QCOMPARE(counter->palette().color(QPalette::WindowText).rgb(), look.colour);
        // Only warnings must have a symbol. A note may do without one, as the mark for a field at
        // its limit does.
        if (look.place == MarkPlace::CounterWarning) {
            const QString symbol = QString::fromUtf8(look.symbol);
            QVERIFY2(!symbol.isEmpty() && !symbols.contains(symbol), look.name);
            symbols << symbol;
            QCOMPARE(badge->text(), symbol);
            QCOMPARE(badge->palette().color(QPalette::WindowText).rgb(), look.colour);
        }
    }
    QVERIFY(FieldMarks::underline(FieldMark::Spelling).underlineStyle() !=
            FieldMarks::underline(FieldMark::DuplicateTag).underlineStyle());
    QCOMPARE(FieldMarks::look(FieldMark::Spelling).place, MarkPlace::Underline);
}

void TestFieldMarks::severalMarksAtOnce()
{
    CounterPlainTextEdit editor(QStringLiteral("chars"), 5, QStringLiteral("abcdefg"));
    // The marks are handed over weakest first. The expected order starts with the conflict and
    // puts the limit in the middle, so it follows strength and not the order of the call.
    editor.set_row_marks(QStringLiteral("/photos/a.jpg"),
                         {{FieldMark::PlacesDisagree, QStringLiteral("p")},
                          {FieldMark::Conflict, QStringLiteral("c")}});
    editor.show();
    // The strongest gives the counter its look; every symbol shows, and the
    // tooltip names each in the same order, after the file's path.
    QCOMPARE(editor.counter()->property("mark").toString(), QStringLiteral("conflict"));
    QCOMPARE(editor.badge()->text(), QStringLiteral("!\u2702\u2260"));
    QCOMPARE(editor.toolTip(),
             QStringLiteral("/photos/a.jpg\n\n! Changed by another program\nc\n\n\u2702 Over the "
                            "limit\n7 of 5 characters: Save writes the first 5\n\n\u2260 Places "
                            "disagree\np"));
    // Taking the row's marks away leaves the one for the limit, which the editor works out from
    // its own text.
    editor.set_row_marks(QString(), {});
    QCOMPARE(editor.counter()->property("mark").toString(), QStringLiteral("over"));
    QCOMPARE(editor.badge()->text(), QStringLiteral("\u2702"));
}

void TestFieldMarks::marksFollowTheText()
{
    // Typing up to the limit notes it; a repeat typed is marked, and goes
    // with the repeat.
    CounterPlainTextEdit tags(QStringLiteral("tags"), 3, QStringLiteral("a, b"));
    tags.show();
    // A new editor has its cursor at the start; the keys below have to add to the end and delete
    // from there.
    tags.moveCursor(QTextCursor::End);
    // The text becomes "a, b, A": three of three tags, the last one repeating the first in another
    // case. Both marks are notes, so the editor does not warn.
    QTest::keyClicks(&tags, QStringLiteral(", A"));
    QCOMPARE(tags.marks(), FieldMarkSet(FieldMark::Full | FieldMark::DuplicateTag));
    QVERIFY(!tags.marked());
    // Only the letter is removed and "c" typed in its place. The count is three again, so the
    // repeat goes while the limit stays marked.
    QTest::keyClick(&tags, Qt::Key_Backspace);
    QTest::keyClicks(&tags, QStringLiteral("c"));
    QCOMPARE(tags.marks(), FieldMarkSet(FieldMark::Full));
    QCOMPARE(tags.toolTip(), QStringLiteral("At the limit\n3 of 3 tags"));

    // A value given past the limit warns until the user has shortened it.
    CounterPlainTextEdit title(QStringLiteral("chars"), 5, QStringLiteral("abcdefg"));
    title.show();
    title.moveCursor(QTextCursor::End);
    QVERIFY(title.marked());
    // Two deletions bring seven characters down to five. That is the limit itself, so the warning
    // turns into the note and the badge goes.
    QTest::keyClick(&title, Qt::Key_Backspace);
    QTest::keyClick(&title, Qt::Key_Backspace);
    QCOMPARE(title.marks(), FieldMarkSet(FieldMark::Full));
    QVERIFY(!title.marked());
    QVERIFY(title.badge()->isHidden());
    // At four characters nothing is left to mark, and the counter's property and the tooltip have
    // to be cleared too, not keep their last value.
    QTest::keyClick(&title, Qt::Key_Backspace);
    QCOMPARE(title.marks(), FieldMarkSet());
    QVERIFY(title.counter()->property("mark").toString().isEmpty());
    QVERIFY(title.toolTip().isEmpty());
}

void TestFieldMarks::legendExplainsEveryMark()
{
    QWidget window;
    auto *legend = new MarksLegend(&window);
    window.show();
    QVERIFY(legend->text().contains(QStringLiteral("What the marks mean")));
    // The panel does not exist until the link is used, so a null pointer is expected here.
    QVERIFY(!legend->panel());
    // Sends the label's own signal instead of a mouse click, which would depend on where the link
    // is drawn.
    emit legend->linkActivated(QStringLiteral("#marks"));
    QFrame *panel = legend->panel();
    QVERIFY(panel && panel->isVisible());

    QString said;
    QSet<QString> keys;
    // Gathers the text of all labels at any depth, so the checks do not depend on how the panel is
    // laid out. The sample counters are told apart by their object name.
    for (const QLabel *label : panel->findChildren<QLabel *>()) {
        said += label->text() + QLatin1Char('\n');
        if (label->objectName() == QLatin1String("counterLabel"))
            keys << label->property("mark").toString();
    }
    for (int i = 0; i < FieldMarks::count(); ++i) {
        const MarkLook &look = FieldMarks::all()[i];
        QVERIFY2(said.contains(QString::fromUtf8(look.name)), look.name);
        // The panel's labels hold HTML, so a meaning with a character such as "&" is found only in
        // its escaped form.
        QVERIFY2(said.contains(QString::fromUtf8(look.meaning).toHtmlEscaped()), look.name);
        // A counter mark is shown on a sample counter, as an editor shows it.
        if (look.place != MarkPlace::Underline)
            QVERIFY2(keys.contains(QString::fromLatin1(look.key)), look.key);
    }
    panel->close();
}

QTEST_MAIN(TestFieldMarks)
#include "tst_fieldmarks.moc"
