/*
 * Feeds ExifTool-style JSON records to UnchangedCheck::holds and compares its answer with the one
 * each data row expects: true when a save would leave the file as it is, false when it still has
 * something to write. Most rows start from the record built by written() and vary either that
 * record or the title, tags and facts passed beside it. The records are text parsed in memory, so
 * neither a photo nor ExifTool is needed.
 */
#include "metadata/jsonvalue.h"
#include "metadata/unchangedcheck.h"

#include <QTest>

namespace {
// What a JPEG holds after Save wrote the title "T", no description and the
// tags "a, b"; each case changes one thing in it.
const char *const WRITTEN = R"({"SourceFile": "x.jpg", "File:FileType": "JPEG",
  "IFD0:XPTitle": "T", "IPTC:ObjectName": "T", "XMP-dc:Title": "T",
  "IPTC:CodedCharacterSet": "UTF8", "XMP-dc:Subject": ["a", "b"],
  "IPTC:Keywords": ["a", "b"], "IFD0:XPKeywords": "a; b"%1})";

// The extra text lands just before the closing brace, so it must bring its own leading comma: `,
// "IFD1:XPTitle": "T"` gives `"IFD0:XPKeywords": "a; b", "IFD1:XPTitle": "T"}`. Without one the
// record would not parse.
QByteArray written(const char *extra = "")
{
    return QString::fromLatin1(WRITTEN).arg(QLatin1String(extra)).toUtf8();
}
} // namespace

class TestUnchangedCheck final : public QObject
{
    Q_OBJECT

private slots:
    void holds_data();
    void holds();
};

void TestUnchangedCheck::holds_data()
{
    // Values are streamed in this column order, and holds() fetches them by these names and types.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QStringList>("title_tags");
    QTest::addColumn<bool>("legacy_iptc");
    QTest::addColumn<bool>("expected");

    const QStringList none;
    QTest::newRow("exactly what is written") << written() << "T"
                                             << "a, b" << none << false << true;
    // Tags may be split at a semicolon as well as a comma: " a ;b" counts as the stored "a" and
    // "b".
    QTest::newRow("surrounding white space is not saved") << written() << "  T "
                                                          << " a ;b" << none << false << true;
    QTest::newRow("legacy IPTC is converted by a write") << written() << "T"
                                                         << "a, b" << none << true << false;
    QTest::newRow("other title") << written() << "U"
                                 << "a, b" << none << false << false;
    QTest::newRow("tags in another order") << written() << "T"
                                           << "b, a" << none << false << false;
    QTest::newRow("a tag fewer") << written() << "T"
                                 << "a" << none << false << false;
    QTest::newRow("a description the save clears")
        << written(R"(, "IPTC:Caption-Abstract": "old")") << "T"
        << "a, b" << none << false << false;
    // The value equals the title, yet the answer is false: the group a field sits in counts, not
    // just its text.
    QTest::newRow("a field in another place") << written(R"(, "IFD1:XPTitle": "T")") << "T"
                                              << "a, b" << none << false << false;
    QTest::newRow("title source already holding the title")
        << written(R"(, "XMP-photoshop:Headline": "T")") << "T"
        << "a, b" << QStringList{"XMP-photoshop:Headline"} << false << true;
    QTest::newRow("title source holding the old title")
        << written(R"(, "XMP-photoshop:Headline": "S")") << "T"
        << "a, b" << QStringList{"XMP-photoshop:Headline"} << false << false;
    // A listed title source must be present with the title in it; its absence counts as a
    // difference.
    QTest::newRow("title source missing")
        << written() << "T"
        << "a, b" << QStringList{"XMP-photoshop:Headline"} << false << false;
    QTest::newRow("JPEG without its IPTC")
        << QByteArray(R"({"File:FileType": "JPEG", "IFD0:XPTitle": "T", "XMP-dc:Title": "T"})")
        << "T"
        << "" << none << false << false;
    // Holds the same two title fields as the JPEG row above; only the file type turns the answer
    // to true.
    QTest::newRow("WebP, which keeps no IPTC")
        << QByteArray(R"({"File:FileType": "Extended WEBP", "IFD0:XPTitle": "T",
                          "XMP-dc:Title": "T"})")
        << "T"
        << "" << none << false << true;
    // Unquoted 2024 parses as a JSON number and must still equal the typed text "2024".
    QTest::newRow("title that reads as a number")
        << QByteArray(R"({"File:FileType": "JPEG", "IFD0:XPTitle": 2024, "IPTC:ObjectName": 2024,
                          "XMP-dc:Title": 2024, "IPTC:CodedCharacterSet": "UTF8"})")
        << "2024"
        << "" << none << false << true;
}

void TestUnchangedCheck::holds()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, title);
    QFETCH(QString, tags);
    QFETCH(QStringList, title_tags);
    QFETCH(bool, legacy_iptc);
    QFETCH(bool, expected);
    const std::optional<JsonValue> parsed = JsonValue::parse(record);
    QVERIFY(parsed);
    ReadFacts facts;
    facts.legacy_iptc = legacy_iptc;
    facts.title_tags = title_tags;
    // The description is empty in all rows, which is why a stored caption alone makes the answer
    // false.
    QCOMPARE(UnchangedCheck::holds(*parsed, title, QString(), tags, facts), expected);
}

QTEST_GUILESS_MAIN(TestUnchangedCheck)
#include "tst_unchangedcheck.moc"
