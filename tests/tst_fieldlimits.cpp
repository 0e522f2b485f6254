// What a new text makes of a row's field, the one rule that setting texts on
// many rows, their preview and a find and replace plan share: nothing when
// the field keeps what it holds, else the editor text cut to the field's own
// limit and the cut marked from the uncut count.
#include "core/fieldlimits.h"

#include <QTest>

Q_DECLARE_METATYPE(FieldCut)

class TestFieldLimits final : public QObject
{
    Q_OBJECT
private slots:
    void entryOfAGivenText_data();
    void entryOfAGivenText();
};

void TestFieldLimits::entryOfAGivenText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("known_tags");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QString>("result");
    QTest::addColumn<FieldCut>("cut");
    const int title = int(RowField::Title);
    const int description = int(RowField::Description);
    const int tags = int(RowField::Tags);
    const QString emoji = QString::fromUtf8("\U0001F600");

    QTest::newRow("what it holds") << title << "Fox"
                                   << "Fox" << -1 << false << "" << FieldCut{};
    QTest::newRow("what it holds once an editor text")
        << description << "a\nb"
        << "a\r\nb" << -1 << false << "" << FieldCut{};
    QTest::newRow("cut back to what it holds") << title << "Hello"
                                               << "Hello world" << -1 << false << "" << FieldCut{};
    QTest::newRow("new within the limit") << title << "Fox"
                                          << "Cat" << -1 << true << "Cat" << FieldCut{};
    QTest::newRow("characters over the limit")
        << title << "Fox"
        << "Hello world" << -1 << true << "Hello" << FieldCut{11, 5};
    QTest::newRow("a character outside the BMP counts once")
        << title << "" << emoji.repeated(6) << -1 << true << emoji.repeated(5) << FieldCut{6, 5};
    QTest::newRow("each field its own limit")
        << description << ""
        << "Hello world" << -1 << true << "Hello wo" << FieldCut{11, 8};
    QTest::newRow("tags at the limit are not cut")
        << tags << "a"
        << "x, y," << -1 << true << "x, y," << FieldCut{};
    QTest::newRow("tags over the limit") << tags << "a"
                                         << "x, y, z" << -1 << true << "x, y" << FieldCut{3, 2};
    QTest::newRow("tags made an editor text before they are counted")
        << tags << "a"
        << "x\r\ny\r\nz" << -1 << true << "x\ny" << FieldCut{3, 2};
    QTest::newRow("a known count over the limit still cuts")
        << tags << "a"
        << "x, y, z" << 3 << true << "x, y" << FieldCut{3, 2};
}

void TestFieldLimits::entryOfAGivenText()
{
    QFETCH(int, field);
    QFETCH(QString, held);
    QFETCH(QString, text);
    QFETCH(int, known_tags);
    QFETCH(bool, changes);
    const FieldLimits::Known known =
        known_tags < 0 ? FieldLimits::Known{} : FieldLimits::Known{true, known_tags};
    const std::optional<FieldLimits::Entry> entry =
        FieldLimits::entry_of(held, text, RowField(field), Limits{5, 8, 2}, known);
    QCOMPARE(entry.has_value(), changes);
    if (!entry)
        return;
    QTEST(entry->text, "result");
    QTEST(entry->cut, "cut");
}

QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
