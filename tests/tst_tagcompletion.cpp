// Completing a tag as it is typed: the tags of the list offered by prefix,
// letter case and accents aside, most used first; the index following every
// change of the list; and the editor taking an offered tag with Return or Tab.
#include "core/rowlist.h"
#include "core/tagindex.h"
#include "support/eventwait.h"
#include "widgets/counterplaintextedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

RowData row(int n, const QString &tags)
{
    RowData data;
    data.path = QStringLiteral("/photos/%1.jpg").arg(n);
    data.tags = tags;
    return data;
}

/// Rows made of these tags texts, in order.
void fill(RowList &list, const QStringList &texts)
{
    std::vector<RowData> rows;
    for (const QString &text : texts)
        rows.push_back(row(list.size() + int(rows.size()), text));
    list.append(std::move(rows));
}

/// Everything the index answers: each tag it offers for any first letter, with its uses.
QStringList everything(const TagIndex &index)
{
    QStringList all;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        for (const QString &tag : index.candidates(QString(QLatin1Char(letter)), 1000))
            all << QStringLiteral("%1=%2").arg(tag).arg(index.uses(tag));
    }
    return all;
}

/// A key as the user presses it: into the popup while it shows (it takes the
/// keyboard then), else into the editor.
void press(CounterPlainTextEdit &editor, Qt::Key key)
{
    QAbstractItemView *popup = editor.completer()->popup();
    QTest::keyClick(popup->isVisible() ? static_cast<QWidget *>(popup) : &editor, key);
}

void type(CounterPlainTextEdit &editor, const QString &text)
{
    for (const QChar c : text) {
        QAbstractItemView *popup = editor.completer()->popup();
        QTest::keyClick(popup->isVisible() ? static_cast<QWidget *>(popup) : &editor, c.toLatin1());
    }
}

/// The texts a row's tags field goes through as `typed` is typed after `text`.
QStringList keystrokes(const QString &text, const QString &typed)
{
    QStringList texts;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        texts << text + typed.left(n);
    return texts;
}

QStringList offered(const CounterPlainTextEdit &editor)
{
    QAbstractItemView *popup = editor.completer()->popup();
    QStringList shown;
    if (!popup->isVisible())
        return shown;
    for (int i = 0; i < popup->model()->rowCount(); ++i)
        shown << popup->model()->index(i, 0).data().toString();
    return shown;
}

/// A tags editor in a window with a field after it, where Tab would move
/// the focus; the editor has the focus.
struct Form {
    QWidget window;
    CounterPlainTextEdit *editor;
    Form(const TagIndex &index, int limit, const QString &text = QString())
        : editor(new CounterPlainTextEdit(QStringLiteral("tags"), limit, text))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(new QLineEdit);
        editor->set_tag_source(&index);
        window.show();
        window.activateWindow();
        wait_until_active(window);
        editor->setFocus();
    }
};

const QStringList LIST = {
    QStringLiteral("Beach, Sunset, sea"), QStringLiteral("beach, sea, seagull"),
    QStringLiteral("beach;Seaside\nsea"), QStringLiteral("Café, seagull, seagull"),
    QStringLiteral("cafe terrace, seal"),
};

} // namespace

class TestTagCompletion : public QObject
{
    Q_OBJECT

private slots:
    void candidates_data();
    void candidates();
    void atMostTheMaximum();
    void indexFollowsTheList();
    void rowHoldingATagInTwoSpellings_data();
    void rowHoldingATagInTwoSpellings();
    void editorTakesTheOfferedTag_data();
    void editorTakesTheOfferedTag();
    void keysBehaveAsBeforeWithoutAnOffer();
};

void TestTagCompletion::candidates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("expected");

    // sea and beach are held by 3 rows, seagull by 2 (once though one row
    // holds it twice), the rest by 1 each.
    QTest::newRow("most used first, ties alphabetical")
        << "s" << QStringList() << QStringList{"sea", "seagull", "seal", "Seaside", "Sunset"};
    QTest::newRow("any letter case")
        << "SEA " << QStringList() << QStringList{"seagull", "seal", "Seaside"};
    QTest::newRow("row's own tags left out")
        << "se" << QStringList{"SEAGULL", " sea"} << QStringList{"seal", "Seaside"};
    QTest::newRow("accents aside") << "CAF" << QStringList() << QStringList{"Café", "cafe terrace"};
    QTest::newRow("typed tag itself left out, accents aside")
        << "café" << QStringList() << QStringList{"cafe terrace"};
    QTest::newRow("spelling most rows use") << "b" << QStringList() << QStringList{"beach"};
    QTest::newRow("nothing starts so") << "x" << QStringList() << QStringList();
    QTest::newRow("nothing typed") << "  " << QStringList() << QStringList();
}

void TestTagCompletion::candidates()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, held);
    RowList list;
    fill(list, LIST);
    const TagIndex index(list);
    QTEST(index.candidates(typed, CounterPlainTextEdit::MAX_OFFERED, held), "expected");
}

void TestTagCompletion::atMostTheMaximum()
{
    QStringList tags;
    for (int i = 1; i <= 14; ++i)
        tags << QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0'));
    RowList list;
    fill(list, {tags.join(QStringLiteral(", ")), QStringLiteral("tag14")});
    const TagIndex index(list);
    const QStringList found = index.candidates(QStringLiteral("ta"), 10);
    QCOMPARE(found.size(), 10);
    QCOMPARE(found.first(), QStringLiteral("tag14"));
    QCOMPARE(found.last(), QStringLiteral("tag09"));
}

void TestTagCompletion::indexFollowsTheList()
{
    // An index that followed every change answers as one built afresh over
    // the rows as they are now.
    RowList list;
    TagIndex index(list);
    const auto same_as_fresh = [&] {
        const TagIndex fresh(list);
        QCOMPARE(everything(index), everything(fresh));
    };
    fill(list, LIST);
    same_as_fresh();
    QCOMPARE(index.uses(QStringLiteral("BEACH")), 3);

    // Typing in a row: its old tags go, its new ones come.
    list.set_text(0, RowField::Tags, QStringLiteral("Beach, Sunrise"));
    QCOMPARE(index.uses(QStringLiteral("sunset")), 0);
    QCOMPARE(index.uses(QStringLiteral("sea")), 2);
    QCOMPARE(index.candidates(QStringLiteral("sun"), 10), QStringList{"Sunrise"});
    same_as_fresh();

    // The spelling shown follows the rows: "Beach" once more than "beach" now.
    list.set_text(3, RowField::Tags, QStringLiteral("Beach"));
    list.set_text(4, RowField::Tags, QStringLiteral("Beach"));
    QCOMPARE(index.candidates(QStringLiteral("b"), 10), QStringList{"Beach"});
    same_as_fresh();

    list.remove({1, 3});
    QCOMPARE(index.uses(QStringLiteral("beach")), 3);
    QCOMPARE(index.uses(QStringLiteral("seagull")), 0);
    same_as_fresh();
    list.undo();
    QCOMPARE(index.uses(QStringLiteral("seagull")), 1);
    same_as_fresh();

    list.clear();
    QCOMPARE(index.size(), 0);
    list.undo();
    QCOMPARE(index.uses(QStringLiteral("beach")), 5);
    same_as_fresh();
}

void TestTagCompletion::rowHoldingATagInTwoSpellings_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("then");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("uses");

    // A row counts a tag once, in its first spelling; the other spelling
    // must leave no trace once the tag goes, whatever is typed after.
    QTest::newRow("tag dropped, the other spelling typed again")
        << "calm, blue, Blue"
        << QStringList{"calm"} + keystrokes(QStringLiteral("calm"), QStringLiteral(", Blue"))
        << QStringList{"Blue"} << 1;
    QTest::newRow("first spelling dropped, the other one stays")
        << "blue; Blue" << QStringList{"Blue"} << QStringList{"Blue"} << 1;
    QTest::newRow("other spelling typed after the first")
        << "blue" << keystrokes(QStringLiteral("blue"), QStringLiteral(", BLUE, Blue"))
        << QStringList{"blue"} << 1;
}

void TestTagCompletion::rowHoldingATagInTwoSpellings()
{
    QFETCH(QString, first);
    QFETCH(QStringList, then);
    RowList list;
    TagIndex index(list);
    fill(list, {first, QStringLiteral("calm")});
    for (const QString &text : then) {
        list.set_text(0, RowField::Tags, text);
        const TagIndex fresh(list);
        QCOMPARE(everything(index), everything(fresh));
    }
    QTEST(index.candidates(QStringLiteral("b"), 10), "expected");
    QTEST(index.uses(QStringLiteral(" BLUE")), "uses");
}

void TestTagCompletion::editorTakesTheOfferedTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("offer");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expected_cursor");

    QTest::newRow("Return at the end")
        << "" << 0 << "se" << int(Qt::Key_Return) << 50
        << QStringList{"sea", "seagull", "seal", "Seaside"} << "sea, " << 5;
    QTest::newRow("Tab, own tags not offered")
        << "sea, " << 5 << "SE" << int(Qt::Key_Tab) << 50
        << QStringList{"seagull", "seal", "Seaside"} << "sea, seagull, " << 14;
    QTest::newRow("Enter before a delimiter adds none")
        << "x, , sky" << 3 << "caf" << int(Qt::Key_Enter) << 50
        << QStringList{"Café", "cafe terrace"} << "x, Café, sky" << 9;
    QTest::newRow("no separator at the limit")
        << "x, " << 3 << "bea" << int(Qt::Key_Tab) << 2 << QStringList{"beach"} << "x, beach" << 8;
}

void TestTagCompletion::editorTakesTheOfferedTag()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, limit);
    RowList list;
    fill(list, LIST);
    const TagIndex index(list);
    Form form(index, limit, text);
    CounterPlainTextEdit &editor = *form.editor;
    QTextCursor at = editor.textCursor();
    at.setPosition(cursor);
    editor.setTextCursor(at);

    type(editor, typed);
    QTEST(offered(editor), "offer");
    QCOMPARE(editor.completer()->popup()->currentIndex().row(), 0);
    press(editor, Qt::Key(key));
    QTEST(editor.text(), "expected");
    QTEST(editor.textCursor().position(), "expected_cursor");
    QVERIFY(!editor.completer()->popup()->isVisible());
    // Tab took the tag: the focus did not move on.
    QCOMPARE(QApplication::focusWidget(), &editor);
    // One undo takes the whole completion back.
    editor.undo();
    QCOMPARE(editor.text(), text.left(cursor) + typed + text.mid(cursor));
}

void TestTagCompletion::keysBehaveAsBeforeWithoutAnOffer()
{
    RowList list;
    fill(list, LIST);
    const TagIndex index(list);
    Form form(index, 50);
    CounterPlainTextEdit &editor = *form.editor;

    // Escape closes the offer; Return then breaks the line as it always did.
    type(editor, QStringLiteral("se"));
    QVERIFY(editor.completer()->popup()->isVisible());
    press(editor, Qt::Key_Escape);
    QVERIFY(!editor.completer()->popup()->isVisible());
    press(editor, Qt::Key_Return);
    QCOMPARE(editor.text(), QStringLiteral("se\n"));
    // A tag nothing starts with offers nothing.
    type(editor, QStringLiteral("zz"));
    QVERIFY(!editor.completer()->popup()->isVisible());
    // With no offer, Tab moves the focus on as in any form.
    press(editor, Qt::Key_Tab);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));

    // Titles and descriptions offer no tags.
    CounterPlainTextEdit title(QStringLiteral("chars"), 200);
    title.set_tag_source(&index);
    QVERIFY(!title.completer());
}

QTEST_MAIN(TestTagCompletion)
#include "tst_tagcompletion.moc"
