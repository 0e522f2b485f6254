// The rules rows follow while no editor shows them are the editor's own: a
// text taken in, counted and cut by the free functions comes out as the
// editor holds, counts and cuts it, character for character. A text given
// to an editor is shown whole; one that grows past the limit in it is cut.
#include "core/fieldtext.h"
#include "widgets/counterplaintextedit.h"

#include <QLabel>
#include <QTest>

using FieldText::Count;

class TestFieldText final : public QObject
{
    Q_OBJECT
private slots:
    void editorTextIsWhatTheEditorHolds_data();
    void editorTextIsWhatTheEditorHolds();
    void cutAndCountAreTheEditors_data();
    void cutAndCountAreTheEditors();
};

void TestFieldText::editorTextIsWhatTheEditorHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "A title";
    QTest::newRow("CR LF") << "one\r\ntwo\r\n";
    QTest::newRow("lone CR") << "one\rtwo\r";
    QTest::newRow("CR CR LF") << "one\r\r\ntwo";
    QTest::newRow("LF CR") << "one\n\rtwo";
    QTest::newRow("paragraph separator") << QString("one") + QChar(0x2029) + "two";
    QTest::newRow("line separator kept") << QString("one") + QChar(0x2028) + "two";
    QTest::newRow("no-break space kept") << QString("a") + QChar(0x00a0) + "b";
    QTest::newRow("frame marks") << QString("a") + QChar(0xfdd0) + "b" + QChar(0xfdd1) + "c";
    QTest::newRow("tab and emoji") << QString::fromUtf8("\ttab \U0001F30A");
    QTest::newRow("only breaks") << "\r\n\n\r";
}

void TestFieldText::editorTextIsWhatTheEditorHolds()
{
    QFETCH(QString, text);
    const CounterPlainTextEdit editor(QStringLiteral("chars"), 100000, text);
    QCOMPARE(FieldText::as_editor_text(text), editor.text());
}

void TestFieldText::cutAndCountAreTheEditors_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::newRow("chars under the limit") << "chars" << 10 << "short";
    QTest::newRow("chars over the limit") << "chars" << 5 << "abcdefgh";
    QTest::newRow("chars cut before an emoji")
        << "chars" << 3 << QString::fromUtf8("ab\U0001F600\U0001F600");
    QTest::newRow("chars cut after an emoji")
        << "chars" << 3 << QString::fromUtf8("a\U0001F600b\U0001F600");
    QTest::newRow("chars with CR LF over the limit") << "chars" << 4 << "ab\r\ncd";
    QTest::newRow("tags at the limit, separators kept") << "tags" << 2 << "a, b,";
    QTest::newRow("tags over the limit") << "tags" << 2 << "a, b, c";
    QTest::newRow("tags over the limit across lines") << "tags" << 2 << "a;\r\nb\rc\nd";
    QTest::newRow("tags with empty pieces") << "tags" << 3 << " , a,, ;b ; ,c, d";
}

void TestFieldText::cutAndCountAreTheEditors()
{
    QFETCH(QString, mode);
    QFETCH(int, limit);
    QFETCH(QString, text);
    const Count what = mode == QLatin1String("tags") ? Count::Tags : Count::Chars;
    const QString cut = FieldText::cut_to_limit(FieldText::as_editor_text(text), what, limit);

    // Given the text when made, or under a lower limit later: whole.
    const QString whole = FieldText::as_editor_text(text);
    CounterPlainTextEdit made(mode, limit, text);
    QCOMPARE(whole, made.text());
    QCOMPARE(made.counter()->text(),
             QStringLiteral("%1/%2").arg(FieldText::count(whole, what)).arg(limit));
    CounterPlainTextEdit lowered(mode, 100000, text);
    lowered.set_max_value(limit);
    QCOMPARE(whole, lowered.text());

    // Put into an editor within its limit (as a paste would), it is cut by the same rule.
    CounterPlainTextEdit set(mode, limit);
    set.setPlainText(text);
    QCOMPARE(cut, set.text());
}

QTEST_MAIN(TestFieldText)
#include "tst_fieldtext.moc"
