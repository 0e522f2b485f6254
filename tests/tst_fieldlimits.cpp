// What a new text makes of a row's field, the one rule that setting texts on
// many rows, their preview and a find and replace plan share: nothing when
// the field shows it already, else the editor text, whole, marked where it
// goes past the field's own limit; and what Save writes of a value past it.
#include "core/fieldlimits.h"

#include <QTest>

class TestFieldLimits final : public QObject
{
    Q_OBJECT
private slots:
    // The table pairs what a field holds with a new text. The limits are set in the test body: 5
    // characters for a title, 8 for a description and 2 tags.
    void entryOfAGivenText_data();
    void entryOfAGivenText();
    void saveWritesTheBeginningWithinTheLimit();
};

void TestFieldLimits::entryOfAGivenText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("text");
    // -1 means that no count is known and the tags have to be counted from the text.
    QTest::addColumn<int>("known_tags");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    const int title = int(RowField::Title);
    const int description = int(RowField::Description);
    const int tags = int(RowField::Tags);
    const QString emoji = QString::fromUtf8("\U0001F600");

    QTest::newRow("what it holds") << title << "Fox"
                                   << "Fox" << -1 << false << "" << 0;
    // The line ending becomes a plain line feed before the comparison, so this text equals the
    // held one and makes no entry.
    QTest::newRow("what it holds once an editor text") << description << "a\nb"
                                                       << "a\r\nb" << -1 << false << "" << 0;
    QTest::newRow("new within the limit") << title << "Fox"
                                          << "Cat" << -1 << true << "Cat" << 3;
    QTest::newRow("characters over the limit stay whole")
        << title << "Hello"
        << "Hello world" << -1 << true << "Hello world" << 11;
    // Six emoji are twelve UTF-16 units, but the count is 6; counting units would report twice as
    // many characters as a reader sees.
    QTest::newRow("a character outside the BMP counts once")
        << title << "" << emoji.repeated(6) << -1 << true << emoji.repeated(6) << 6;
    QTest::newRow("tags over the limit stay whole") << tags << "a"
                                                    << "x, y, z" << -1 << true << "x, y, z" << 3;
    // The three tags are separated only by line breaks, which become line feeds in the result and
    // still count as separators.
    QTest::newRow("tags made an editor text before they are counted")
        << tags << "a"
        << "x\r\ny\r\nz" << -1 << true << "x\ny\nz" << 3;
    QTest::newRow("a known count is taken as it is") << tags << "a"
                                                     << "x, y, z" << 3 << true << "x, y, z" << 3;
}

void TestFieldLimits::entryOfAGivenText()
{
    QFETCH(int, field);
    QFETCH(QString, held);
    QFETCH(QString, text);
    QFETCH(int, known_tags);
    QFETCH(bool, changes);
    QFETCH(int, count);
    const FieldLimits::Known known =
        known_tags < 0 ? FieldLimits::Known{} : FieldLimits::Known{true, known_tags};
    const Limits limits{5, 8, 2};
    const std::optional<FieldLimits::Entry> entry =
        FieldLimits::entry_of(held, text, RowField(field), limits, known);
    // No entry means that the field would not change. The result and count columns of such rows
    // are placeholders, so the test ends here.
    QCOMPARE(entry.has_value(), changes);
    if (!entry)
        return;
    QTEST(entry->text, "result");
    QCOMPARE(entry->over.count, count);
    // Only a count above the limit is over it; a field filled exactly to its limit is not.
    QCOMPARE(entry->over.over(), count > FieldLimits::limit_of(limits, RowField(field)));
}

// The editor keeps the whole text; the cut is made only in what is written. Characters are cut at
// the limit, even inside a word as in "Hello wo", while tags are cut between tags.
void TestFieldLimits::saveWritesTheBeginningWithinTheLimit()
{
    const Limits limits{5, 8, 2};
    using FieldLimits::written_text;
    QCOMPARE(written_text(QStringLiteral("Hello world"), RowField::Title, limits),
             QStringLiteral("Hello"));
    QCOMPARE(written_text(QStringLiteral("Hello world"), RowField::Description, limits),
             QStringLiteral("Hello wo"));
    // The third tag goes together with the separator before it, so no comma is left at the end.
    QCOMPARE(written_text(QStringLiteral("x, y, z"), RowField::Tags, limits),
             QStringLiteral("x, y"));
    // Two tags are within the limit, so the text is written as it stands, including its last
    // comma.
    QCOMPARE(written_text(QStringLiteral("x, y,"), RowField::Tags, limits),
             QStringLiteral("x, y,"));
    // The note names the count of the whole text, 11, beside the limit of 5.
    QCOMPARE(
        FieldLimits::over_note(RowField::Title, FieldLimits::over_of(QStringLiteral("Hello world"),
                                                                     RowField::Title, limits)),
        QStringLiteral("11 of 5 characters: Save writes the first 5"));
}

QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
