/*
 * Checks a text editor that limits its content by characters or by tags and shows the count
 * against the limit in a small label. Text reaches it by constructor, setter, keys, clipboard,
 * drop and input method, and the tests compare the resulting text, cursor and label. One
 * distinction runs through them: text the editor was created with stays whole even past the limit,
 * and so does text it holds when the limit is lowered, while what comes in later is cut or
 * refused. Most tests take their cases from a data slot. Those about geometry, focus and mouse
 * show the editor in a window first, since they need a real layout.
 */
#include "app/appstyle.h"
#include "support/eventwait.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTestEventList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <memory>

namespace {

// Lies outside the Basic Multilingual Plane, so it takes two QChars in a QString but counts as one
// character against the limit. It shows up code that counts or cuts by QChar.
const QString EMOJI = QString::fromUtf8("\U0001F600");

QString emoji(int count)
{
    // emoji(3) has a size() of 6 and counts as three.
    return EMOJI.repeated(count);
}

// textCursor() returns a copy, so the moved cursor has to be set back. Positions count QChars:
// after one emoji the cursor stands at 2.
void place_cursor(QPlainTextEdit &editor, int position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(position);
    editor.setTextCursor(cursor);
}

} // namespace

class TestCounterPlainTextEdit final : public QObject
{
    Q_OBJECT
private slots:
    void keepsGivenTextWholeAndCutsWhatIsPutIn_data();
    void keepsGivenTextWholeAndCutsWhatIsPutIn();
    void typing_data();
    void typing();
    void delimiterFollowsTheLayoutsText();
    void keyTextWithATabTypesNothing();
    void pasteIsCut_data();
    void pasteIsCut();
    void tabsComingInBecomeSpaces_data();
    void tabsComingInBecomeSpaces();
    void tabMovesOnInADialog();
    void setMaxValue_data();
    void setMaxValue();
    void counterSitsAtLowerRight_data();
    void counterSitsAtLowerRight();
    void textKeepsClearOfTheCounter_data();
    void textKeepsClearOfTheCounter();
    void clickOnCounterReachesEditor();
    void textKeepsEveryCharacter_data();
    void textKeepsEveryCharacter();
    void typedLineBreaksAreLineFeeds_data();
    void typedLineBreaksAreLineFeeds();
};

// The expected text and counter belong to the editor that gets its text through setPlainText();
// for the one created with the text, the test works out the count itself.
void TestCounterPlainTextEdit::keepsGivenTextWholeAndCutsWhatIsPutIn_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("counter");
    // Seven characters against a limit of 5: the created editor shows 7/5 and keeps them all, the
    // other cuts to "abcde" and shows 5/5.
    QTest::newRow("chars over limit") << "chars" << 5 << "abcdefg"
                                      << "abcde"
                                      << "5/5";
    // The third tag goes together with the separator before it, so no trailing comma is left
    // behind.
    QTest::newRow("tags over limit") << "tags" << 2 << "a, b, c"
                                     << "a, b"
                                     << "2/2";
    QTest::newRow("empty title") << "chars" << 200 << ""
                                 << ""
                                 << "0/200";
    QTest::newRow("three emoji count three") << "chars" << 10 << emoji(3) << emoji(3) << "3/10";
    QTest::newRow("line break counts one") << "chars" << 10 << "ab\ncd"
                                           << "ab\ncd"
                                           << "5/10";
    // Two emoji are four QChars. A cut after two QChars would keep just one of them, and an odd
    // cut would split a surrogate pair.
    QTest::newRow("cut at an emoji boundary") << "chars" << 2 << emoji(3) << emoji(2) << "2/2";
    QTest::newRow("cut after emoji, letter goes") << "chars" << 2 << "a" + EMOJI + "b"
                                                  << "a" + EMOJI << "2/2";
    // Nothing follows the last comma, so it adds no tag: the text counts two, is within the limit
    // and keeps its comma.
    QTest::newRow("tags at limit keep trailing comma") << "tags" << 2 << "a, b,"
                                                       << "a, b,"
                                                       << "2/2";
}

void TestCounterPlainTextEdit::keepsGivenTextWholeAndCutsWhatIsPutIn()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, counter);

    // A text the editor is given is shown whole, past the limit too; one
    // put into it later as the user would is cut.
    CounterPlainTextEdit created(mode, limit, text);
    QCOMPARE(created.toPlainText(), text);
    // Worked out from the text given and not taken from the row, because this editor may stand
    // past its limit, as in 7/5.
    QCOMPARE(
        created.counter()->text(),
        QStringLiteral("%1/%2")
            .arg(FieldText::count(text, mode == QLatin1String("tags") ? FieldText::Count::Tags
                                                                      : FieldText::Count::Chars))
            .arg(limit));

    CounterPlainTextEdit set_later(mode, limit);
    set_later.setPlainText(text);
    QCOMPARE(set_later.toPlainText(), expected);
    QCOMPARE(set_later.counter()->text(), counter);
}

// The text goes in through the constructor and the cursor is then placed, so the events act on an
// editor that may already be full. Both cursor columns count QChars.
void TestCounterPlainTextEdit::typing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expected_cursor");
    QTest::addColumn<QString>("counter");

    QTestEventList type_x;
    type_x.addKeyClick('X');
    // "abcde" becomes "abXcde" and loses its last character, which gives "abXcd" with the cursor
    // at 3, just after the X.
    QTest::newRow("full chars, typing in the middle pushes the last one out")
        << "chars" << 5 << "abcde" << 2 << type_x << "abXcd" << 3 << "5/5";

    QTestEventList type_xy;
    type_xy.addKeyClicks("XY");
    // At the end the typed character is itself the one past the limit, so it is the one that goes
    // and the cursor stays at 5.
    QTest::newRow("full chars, typing at the end changes nothing")
        << "chars" << 5 << "abcde" << 5 << type_xy << "abcde" << 5 << "5/5";
    // Cursor 2 is just behind the first emoji. The X pushes the third emoji out whole, which
    // leaves three characters in five QChars.
    QTest::newRow("full chars of emoji, typing after the first")
        << "chars" << 3 << emoji(3) << 2 << type_x << EMOJI + "X" + EMOJI << 3 << "3/3";

    QTestEventList return_then_c;
    return_then_c.addKeyClick(Qt::Key_Return);
    return_then_c.addKeyClick('c');
    // The line break fills the third place, so the "c" typed after it finds the field full.
    QTest::newRow("chars, a line break takes one place")
        << "chars" << 3 << "ab" << 2 << return_then_c << "ab\n"
        << 3 << "3/3";

    // For keys that would begin a third tag: text, cursor and counter all have to stay as they
    // were. The default cursor of 4 is the end of "a, b".
    const auto refused = [](const char *name, QTestEventList events, int cursor = 4) {
        QTest::newRow(name) << "tags" << 2 << "a, b" << cursor << events << "a, b" << cursor
                            << "2/2";
    };
    QTestEventList comma;
    comma.addKeyClick(',');
    QTestEventList semicolon;
    semicolon.addKeyClick(';');
    QTestEventList enter;
    // Qt has two key codes here: Key_Enter with the keypad modifier is the numeric pad's key,
    // Key_Return the main one. Both have to be refused.
    enter.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    QTestEventList ret;
    ret.addKeyClick(Qt::Key_Return);
    QTestEventList shift_return;
    shift_return.addKeyClick(Qt::Key_Return, Qt::ShiftModifier);
    refused("tags at limit refuse a comma", comma);
    refused("tags at limit refuse a semicolon", semicolon);
    refused("tags at limit refuse Return", ret);
    refused("tags at limit refuse Enter", enter);
    refused("tags at limit refuse shift+Return", shift_return);
    refused("tags at limit refuse a comma in the middle", comma, 1);

    // The space and the letter extend the second tag to "b c", so the count stays at two and full
    // tags still take typing.
    QTestEventList space_c;
    space_c.addKeyClicks(" c");
    QTest::newRow("tags at limit accept a space and a letter")
        << "tags" << 2 << "a, b" << 4 << space_c << "a, b c" << 6 << "2/2";

    // Shift+Right selects the "b" from cursor 3. The delimiter takes its place, and as "a, ;"
    // holds just one tag it is let in, although the count stood at the limit before.
    QTestEventList select_b_then_semicolon;
    select_b_then_semicolon.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
    select_b_then_semicolon.addKeyClick(';');
    QTest::newRow("tags delimiter over a selection replaces it")
        << "tags" << 2 << "a, b" << 3 << select_b_then_semicolon << "a, ;" << 4 << "1/2";

    QTestEventList select_b_then_return;
    select_b_then_return.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
    select_b_then_return.addKeyClick(Qt::Key_Return);
    QTest::newRow("tags Return over a selection replaces it")
        << "tags" << 2 << "a, b" << 3 << select_b_then_return << "a, \n"
        << 4 << "1/2";

    // The comma is typed while the count is two of three, and the "c" then makes the third tag,
    // which reaches the limit without passing it.
    QTestEventList comma_c;
    comma_c.addKeyClicks(", c");
    QTest::newRow("tags below limit accept a comma")
        << "tags" << 3 << "a, b" << 4 << comma_c << "a, b, c" << 7 << "3/3";

    // Alone, the editor has nowhere to send the focus: the keys still type nothing.
    QTestEventList tabs;
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the backward keys are sent
    // in that form.
    tabs.addKeyClick(Qt::Key_Tab);
    tabs.addKeyClick(Qt::Key_Backtab, Qt::ShiftModifier);
    tabs.addKeyClick(Qt::Key_Tab, Qt::ControlModifier);
    tabs.addKeyClick(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Tab, Shift+Tab and Ctrl+Tab type nothing")
        << "chars" << 10 << "ab" << 1 << tabs << "ab" << 1 << "2/10";
    // Just tabs that come in are kept out; one already in the text stays and counts as a
    // character, so "a\tbX" is four.
    QTest::newRow("a tab read from a file stays through typing")
        << "chars" << 10 << "a\tb" << 3 << type_x << "a\tbX" << 4 << "4/10";
}

void TestCounterPlainTextEdit::typing()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QTestEventList, events);

    CounterPlainTextEdit editor(mode, limit, text);
    place_cursor(editor, cursor);
    // The keys go straight to the editor as events, so it needs neither to be shown nor to have
    // the focus.
    events.simulate(&editor);

    QTEST(editor.toPlainText(), "expected");
    QTEST(editor.textCursor().position(), "expected_cursor");
    // Cutting the overflow must not leave a selection behind, or the next key would replace text
    // the user did not select.
    QVERIFY(!editor.textCursor().hasSelection());
    QTEST(editor.counter()->text(), "counter");
}

// Key code and key text are sent apart here to show that the text decides. The editor is full with
// two tags, so anything taken for a delimiter is refused.
void TestCounterPlainTextEdit::delimiterFollowsTheLayoutsText()
{
    CounterPlainTextEdit editor(QStringLiteral("tags"), 2, QStringLiteral("a, b"));
    place_cursor(editor, 4);

    // A layout that puts the comma on another key: refused by its text.
    QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_M, QStringLiteral(","), Qt::NoModifier);
    QCOMPARE(editor.toPlainText(), QStringLiteral("a, b"));

    // The comma key of a layout where it types a letter: accepted.
    QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_Comma, QString::fromUtf8("\u0431"),
                        Qt::NoModifier);
    // The letter joins the second tag, so the count stays within the limit.
    QCOMPARE(editor.toPlainText(), QString::fromUtf8("a, b\u0431"));
}

void TestCounterPlainTextEdit::keyTextWithATabTypesNothing()
{
    // A layout or input method that sends a tab as some other key's text.
    CounterPlainTextEdit editor(QStringLiteral("chars"), 10, QStringLiteral("ab"));
    place_cursor(editor, 2);
    // The key code is that of an ordinary letter, so a check for the Tab key alone would let this
    // tab into the text.
    QTest::sendKeyEvent(QTest::Click, &editor, Qt::Key_I, QStringLiteral("\t"), Qt::NoModifier);
    QCOMPARE(editor.text(), QStringLiteral("ab"));
}

void TestCounterPlainTextEdit::pasteIsCut_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expected_cursor");
    QTest::addColumn<QString>("counter");
    QTest::newRow("tags into empty editor") << "tags" << 2 << "" << 0 << "x, y, z"
                                            << "x, y" << 4 << "2/2";
    // The paste gives "abXYZWcde", nine characters; the last two go to fit the limit of 7. The
    // pasted text stays whole and the cursor stands behind it, at 2 + 4 = 6.
    QTest::newRow("chars into the middle keeps the start") << "chars" << 7 << "abcde" << 2 << "XYZW"
                                                           << "abXYZWc" << 6 << "7/7";
    // "ab" and two emoji are four characters against three. The cursor would stand at QChar 6,
    // behind the emoji that is cut, so it ends at 4, the end of what is left.
    QTest::newRow("chars of emoji at the end, cursor on the cut")
        << "chars" << 3 << "ab" << 2 << emoji(2) << "ab" + EMOJI << 4 << "3/3";
}

void TestCounterPlainTextEdit::pasteIsCut()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);

    CounterPlainTextEdit editor(mode, limit, text);
    place_cursor(editor, cursor);
    // The clipboard is shared by the whole application, so each row puts its own text there before
    // it pastes.
    QApplication::clipboard()->setText(clipboard);
    QTest::keySequence(&editor, QKeySequence::Paste);

    QTEST(editor.toPlainText(), "expected");
    QTEST(editor.textCursor().position(), "expected_cursor");
    QTEST(editor.counter()->text(), "counter");
}

void TestCounterPlainTextEdit::tabsComingInBecomeSpaces_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text"); // as read from a file; the cursor at its end
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("counter");
    // The tab between x and y was in the given text and stays; the incoming one becomes a space.
    // Three old characters and three new ones make 6/20.
    for (const char *way : {"paste", "drop", "input method"}) {
        QTest::addRow("%s: the new tab only", way) << way << "chars" << 20 << "x\ty"
                                                   << "a\tb"
                                                   << "x\tya b"
                                                   << "6/20";
    }
    // Three tags come in against a limit of two, so the tabs turn into spaces and the third tag is
    // cut in the same paste.
    QTest::newRow("paste: tags cut once the tabs are spaces") << "paste"
                                                              << "tags" << 2 << ""
                                                              << "a\tb, c\td, e"
                                                              << "a b, c d"
                                                              << "2/2";
}

void TestCounterPlainTextEdit::tabsComingInBecomeSpaces()
{
    QFETCH(QString, way);
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(QString, incoming);

    QWidget host;
    host.resize(320, 160);
    auto *editor = new CounterPlainTextEdit(mode, limit, text, &host);
    editor->setGeometry(0, 0, 320, 160);
    host.show();
    wait_until_exposed(host);
    // Paste and input method insert at the cursor; the drop finds its place from the event's
    // position instead.
    editor->moveCursor(QTextCursor::End);

    if (way == QLatin1String("paste")) {
        QApplication::clipboard()->setText(incoming);
        QTest::keySequence(editor, QKeySequence::Paste);
    } else if (way == QLatin1String("drop")) {
        // Below the last line, so the text lands at the end; as a drag
        // does, it enters before it drops.
        QMimeData dragged;
        dragged.setText(incoming);
        const QPoint at = editor->viewport()->rect().bottomRight();
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        // A commit string is the finished text an input method hands over. It comes without a key
        // press, so handling in the key event alone would miss it.
        QInputMethodEvent composed;
        composed.setCommitString(incoming);
        QApplication::sendEvent(editor, &composed);
    }
    QTEST(editor->text(), "expected");
    QTEST(editor->counter()->text(), "counter");
}

void TestCounterPlainTextEdit::tabMovesOnInADialog()
{
    // The multi edit dialog, where the user meets the editors outside the list.
    MultiEditDialog dialog(DEFAULT_LIMITS);
    // Editors take text, and the focus, once their fields are to change.
    dialog.set_modes(MultiEdit::Mode::Replace, MultiEdit::Mode::Replace, MultiEdit::Mode::Replace);
    dialog.show();
    dialog.activateWindow();
    // QApplication::focusWidget() answers for the active window, so the focus checks below mean
    // something only once the dialog is active.
    wait_until_active(dialog);
    const QList<CounterPlainTextEdit *> editors = dialog.findChildren<CounterPlainTextEdit *>();
    QCOMPARE(editors.size(), 3);
    // Tab has to move on to another widget of the dialog, and Shift+Tab sent to that widget has to
    // lead back here, with no tab character left in the text.
    for (CounterPlainTextEdit *editor : editors) {
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && next != editor);
        QVERIFY(dialog.isAncestorOf(next));
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->text(), QString());
    }
}

// The typed text is what the editor must turn down at the lowered limit. The second row leaves it
// empty because three of five characters still leave room, and typing would rightly change the
// text.
void TestCounterPlainTextEdit::setMaxValue_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lowered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("counter_after_lowering");
    QTest::addColumn<QString>("counter_after_raising");
    QTest::newRow("chars down then up") << "chars" << 10 << "abcdefgh" << 3 << "x"
                                        << "8/3"
                                        << "8/10";
    QTest::newRow("chars down without passing it") << "chars" << 10 << "abc" << 5 << ""
                                                   << "3/5"
                                                   << "3/10";
    QTest::newRow("tags down then up") << "tags" << 5 << "a, b, c, d" << 2 << ", e"
                                       << "4/2"
                                       << "4/5";
    QTest::newRow("emoji down then up") << "chars" << 10 << emoji(4) << 3 << "x"
                                        << "4/3"
                                        << "4/10";
}

void TestCounterPlainTextEdit::setMaxValue()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, lowered);
    QFETCH(QString, typed);

    // A lower limit cuts nothing; typing cannot take the text further past it.
    CounterPlainTextEdit editor(mode, limit, text);
    editor.set_max_value(lowered);
    QCOMPARE(editor.limit(), lowered);
    QCOMPARE(editor.toPlainText(), text);
    QTEST(editor.counter()->text(), "counter_after_lowering");
    editor.moveCursor(QTextCursor::End);
    // The text already stands past the limit, for example 8 of 3. The "x" has to go, but the eight
    // characters must not be cut down to three on the way.
    editor.insertPlainText(typed);
    QCOMPARE(editor.toPlainText(), text);

    editor.set_max_value(limit);
    QCOMPARE(editor.toPlainText(), text);
    // Raising the limit brings the counter back to the full text, 8/10 in the first row, which
    // shows that lowering it lost nothing.
    QTEST(editor.counter()->text(), "counter_after_raising");
}

void TestCounterPlainTextEdit::counterSitsAtLowerRight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clamped");
    QTest::newRow("ordinary") << QSize(300, 120) << false;
    QTest::newRow("wide and tall") << QSize(480, 200) << false;
    QTest::newRow("tiny editor") << QSize(20, 10) << true;
}

void TestCounterPlainTextEdit::counterSitsAtLowerRight()
{
    QFETCH(QSize, size);
    QFETCH(bool, clamped);

    QWidget host;
    host.resize(600, 300);
    auto *editor =
        new CounterPlainTextEdit(QStringLiteral("chars"), 250, QStringLiteral("hello"), &host);
    // Laid out at another size first, so the resize below has to move the label; one placed just
    // once would fail.
    editor->setGeometry(0, 0, 200, 80);
    host.show();
    wait_until_exposed(host);

    editor->resize(size);
    const QLabel *label = editor->counter();
    QCOMPARE(label->parentWidget(), editor);
    QCOMPARE(label->objectName(), QStringLiteral("counterLabel"));
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(label->text(), QStringLiteral("5/250"));
    QCOMPARE(label->size(), label->sizeHint());
    // In the 20 by 10 editor the usual margins would put the label's left edge at 20 - 16 less its
    // width, short of 8, and its top above 4. Its position is then held at (8, 4).
    if (clamped) {
        QCOMPARE(label->pos(), QPoint(8, 4));
    } else {
        // The label ends 16 pixels before the right edge and 6 above the bottom: at 300 by 120 it
        // ends at x = 284 and y = 114.
        QCOMPARE(label->x() + label->width(), size.width() - 16);
        QCOMPARE(label->y() + label->height(), size.height() - 6);
    }
}

void TestCounterPlainTextEdit::textKeepsClearOfTheCounter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");

    // The phrase has 41 characters, so five of them make 205. left(200) fills the title limit
    // exactly, and left(250) takes all 205.
    const QString title = QStringLiteral("Fishing boats at dawn in the old harbour ").repeated(5);
    QStringList keywords;
    // Fifty keywords reach the tag limit of their rows exactly, so nothing is past it and the
    // field is as full as the limit allows.
    for (int i = 0; i < 50; ++i)
        keywords << QStringLiteral("keyword%1").arg(i);
    const QString tags = keywords.join(QStringLiteral(", "));
    // An editor as a row of 76 pixels holds it, and as a taller row does.
    const QSize in_row(300, 68);
    const QSize taller(300, 152);
    QTest::newRow("long title in a row") << "chars" << 200 << title.left(200) << in_row;
    QTest::newRow("50 tags in a row") << "tags" << 50 << tags << in_row;
    QTest::newRow("long description, taller") << "chars" << 250 << title.left(250) << taller;
    QTest::newRow("50 tags, taller") << "tags" << 50 << tags << taller;
}

void TestCounterPlainTextEdit::textKeepsClearOfTheCounter()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(QSize, size);

    // Padding, type and scroll bar as the program shows them.
    QWidget host;
    host.setStyleSheet(QString::fromLatin1(APP_STYLE));
    host.resize(size + QSize(20, 20));
    auto *editor = new CounterPlainTextEdit(mode, limit, text, &host);
    editor->setGeometry(QRect(QPoint(), size));
    host.show();
    wait_until_exposed(host);
    QCOMPARE(editor->text(), text);

    // The counter keeps its corner.
    const QRect counter = editor->counter()->geometry();
    // QRect::bottom() is the last row inside, hence the + 1. In the 68-pixel editor the label ends
    // at 62.
    QCOMPARE(counter.bottom() + 1, size.height() - 6);
    const QScrollBar *bar = editor->verticalScrollBar();
    // With a scroll bar showing, the distance to the right edge is left open; the label just has
    // to keep off the bar.
    if (!bar->isVisible())
        QCOMPARE(counter.right() + 1, size.width() - 16);
    else
        QVERIFY(!QRect(bar->mapTo(editor, QPoint()), bar->size()).intersects(counter));

    // With the counter out of the way, its rectangle shows the bare editor,
    // whether the text is at its start or scrolled to its last line.
    const auto under_counter_is_bare = [editor, &counter] {
        // A grab paints child widgets too, so the label is hidden while its rectangle is taken and
        // shown again afterwards.
        editor->counter()->hide();
        const QImage under = editor->grab(counter).toImage();
        editor->counter()->show();
        for (int y = 0; y < under.height(); ++y) {
            for (int x = 0; x < under.width(); ++x) {
                // A bare background has one colour throughout, so a single pixel that differs from
                // the first means that text or something else is drawn there.
                if (under.pixel(x, y) != under.pixel(0, 0))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(under_counter_is_bare());
    editor->moveCursor(QTextCursor::End);
    QVERIFY(under_counter_is_bare());
    // Every line, wherever the text is scrolled to, ends before the counter.
    const QTextDocument *document = editor->document();
    // Counts lines as they wrap on screen, since one block of text can fill many. It also names
    // the line in a failure message and feeds the last check.
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i, ++lines) {
            // naturalTextRect() spans the text itself and not the full width open to the line. The
            // viewport's offset brings it into the editor's coordinates, in which the counter's
            // rectangle is given.
            const qreal right =
                editor->viewport()->x() + layout->lineAt(i).naturalTextRect().right();
            QVERIFY2(right < counter.left(), qPrintable(QString::number(lines)));
        }
    }
    // Enough lines to reach the counter's height.
    QVERIFY(lines * editor->fontMetrics().lineSpacing() > counter.top());
}

void TestCounterPlainTextEdit::clickOnCounterReachesEditor()
{
    QWidget host;
    host.resize(320, 160);
    // Twenty long lines put text at the label's place, so a click there has a position to land on
    // other than the start.
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("line %1 with enough words to reach the right side").arg(i);
    auto *editor = new CounterPlainTextEdit(QStringLiteral("chars"), 5000, lines.join('\n'), &host);
    editor->setGeometry(0, 0, 320, 160);
    host.show();
    wait_until_exposed(host);
    // The cursor starts at 0 and the expected position has to be greater, so a click that the
    // label swallows cannot pass.
    place_cursor(*editor, 0);

    const QLabel *label = editor->counter();
    const QPoint on_counter = label->geometry().center();
    // cursorForPosition() takes viewport coordinates, while the label's geometry is in those of
    // the editor, so the point is mapped first.
    const int expected =
        editor->cursorForPosition(editor->viewport()->mapFrom(editor, on_counter)).position();
    QVERIFY(expected > 0);

    // Through the window, so the press goes to whatever widget stands there.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      editor->mapTo(&host, on_counter));
    QCOMPARE(editor->textCursor().position(), expected);
}

void TestCounterPlainTextEdit::textKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("counter");
    // Each special space and the soft hyphen count as one character like the rest, which makes 19
    // in all.
    QTest::newRow("typographic spaces and soft hyphen") << "chars"
                                                        << "Prix\u00A0: 50\u202F€ co\u00ADpain"
                                                        << "19/200";
    QTest::newRow("tab from a file") << "chars"
                                     << "a\tb"
                                     << "3/200";
    // a, line separator, b, line feed and c are five characters; the separator must not come back
    // as a line feed.
    QTest::newRow("line separator from a file") << "chars"
                                                << "a\u2028b\nc"
                                                << "5/200";
    // A line separator is no tag separator, so it counts inside one tag.
    QTest::newRow("tags with a line separator") << "tags"
                                                << "a\u2028b, c"
                                                << "2/200";
}

void TestCounterPlainTextEdit::textKeepsEveryCharacter()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    CounterPlainTextEdit edit(mode, 200, text);
    // Read with text(), because Qt's toPlainText() turns no-break spaces into plain ones and line
    // separators into line feeds.
    QCOMPARE(edit.text(), text);
    QTEST(edit.counter()->text(), "counter");
    // A lower limit keeps them all: nothing is cut.
    edit.set_max_value(4);
    QCOMPARE(edit.text(), text);
}

void TestCounterPlainTextEdit::typedLineBreaksAreLineFeeds_data()
{
    // The modifier travels as an int, a type that test columns take without registration, and is
    // turned back into keyboard modifiers when used.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::NoModifier);
    QTest::newRow("Shift+Return") << int(Qt::ShiftModifier);
}

// QPlainTextEdit by itself answers Shift+Return with a line separator inside the same block. This
// editor has to give a line feed for both keys.
void TestCounterPlainTextEdit::typedLineBreaksAreLineFeeds()
{
    QFETCH(int, modifiers);
    CounterPlainTextEdit edit(QStringLiteral("chars"), 200);
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QTest::keyClicks(&edit, QStringLiteral("c"));
    QCOMPARE(edit.text(), QStringLiteral("ab\nc"));
    // Two blocks show that the break is a real paragraph break in the document and not just a
    // character that reads like one.
    QCOMPARE(edit.document()->blockCount(), 2);
}

QTEST_MAIN(TestCounterPlainTextEdit)
#include "tst_counterplaintextedit.moc"
