// Values as ExifTool prints them for the reading runs, turned back into the
// text the file holds.
#include "metadata/exifvalues.h"

#include <QTest>

namespace {
QString raw(const QByteArray &bytes)
{
    return QStringLiteral("base64:") + QString::fromLatin1(bytes.toBase64());
}

ExifRecord record(const char *json)
{
    return JsonValue::parse(json).value_or(JsonValue::object());
}
} // namespace

class TestExifValues final : public QObject
{
    Q_OBJECT
private slots:
    void decodedText_data();
    void decodedText();
    void legacyIptc_data();
    void legacyIptc();
    void decodedRecordReachesListsAndKeepsOthers();
    void extraIptcLeftOut();
};

void TestExifValues::decodedText_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Café"
                           << "Café";
    QTest::newRow("marked truth word") << "\u0001True"
                                       << "True";
    QTest::newRow("marked mark") << "\u0001\u0001x"
                                 << "\u0001x";
    QTest::newRow("marked literal base64 text") << "\u0001base64:Q2Fm6Q=="
                                                << "base64:Q2Fm6Q==";
    QTest::newRow("Latin-1 bytes") << raw("Caf\xE9 \x80 5") << "Café € 5";
    QTest::newRow("undefined Windows-1252 byte") << raw("a\x81"
                                                        "b")
                                                 << "a\u0081b";
    QTest::newRow("UTF-8 bytes") << raw("Caf\xC3\xA9") << "Café";
    QTest::newRow("surrogate pair in halves")
        << raw("sea \xED\xA0\xBC\xED\xBC\x8A; sun") << "sea 🌊; sun";
    QTest::newRow("lone half is not UTF-8") << raw("x\xED\xA0\xBC") << "x\u00ED\u00A0\u00BC";
    QTest::newRow("marked raw bytes") << raw("\x01true\xE9") << "trueé";
    QTest::newRow("not base64 after all") << "base64:***"
                                          << "base64:***";
}

void TestExifValues::decodedText()
{
    QFETCH(QString, printed);
    QTEST(ExifValues::decoded_text(printed), "text");
}

void TestExifValues::legacyIptc_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("legacy");
    const QByteArray latin = raw("Jos\xE9").toUtf8();
    QTest::newRow("Latin-1 in a field never written")
        << QByteArray(R"({"IPTC:ObjectName": "Title", "IPTC:By-line": ")" + latin + "\"}") << true;
    QTest::newRow("Latin-1 in a list")
        << QByteArray(R"({"IPTC:Keywords": ["a", ")" + latin + "\"]}") << true;
    QTest::newRow("UTF-8 marker")
        << QByteArray(R"({"IPTC:CodedCharacterSet": "UTF8", "IPTC:By-line": ")" + latin + "\"}")
        << false;
    QTest::newRow("UTF-8 without marker") << QByteArray(R"({"IPTC:By-line": "José"})") << false;
    QTest::newRow("raw bytes outside IPTC")
        << QByteArray(R"({"IFD0:Artist": ")" + latin + "\"}") << false;
    QTest::newRow("no IPTC") << QByteArray(R"({"XMP-dc:Title": "x"})") << false;
}

void TestExifValues::legacyIptc()
{
    QFETCH(QByteArray, json);
    const std::optional<JsonValue> parsed = JsonValue::parse(json);
    QVERIFY(parsed);
    QTEST(ExifValues::has_legacy_iptc(*parsed), "legacy");
}

void TestExifValues::decodedRecordReachesListsAndKeepsOthers()
{
    const ExifRecord decoded = ExifValues::decoded_record(
        record(R"({"A": ["\u0001False", "x"], "B": 1.50, "C": {"D": "\u0001true"}, "E": null})"));
    QCOMPARE(decoded.find("A")->items().at(0).text(), QStringLiteral("False"));
    QCOMPARE(decoded.find("A")->items().at(1).text(), QStringLiteral("x"));
    QCOMPARE(decoded.find("B")->text(), QStringLiteral("1.50"));
    QCOMPARE(decoded.find("C")->find("D")->text(), QStringLiteral("true"));
    QVERIFY(decoded.find("E")->is_null());
    QCOMPARE(decoded.members().at(2).key, QStringLiteral("C"));
}

void TestExifValues::extraIptcLeftOut()
{
    const ExifRecord kept = ExifValues::without_extra_iptc(
        record(R"({"SourceFile": "a", "IPTC:By-lineTitle": "Staff", "IPTC:ObjectName": "T",)"
               R"( "IPTC:Keywords": ["k"], "XMP-dc:Title": "X", "IPTC:City": "Paris"})"));
    QStringList keys;
    for (const JsonMember &member : kept.members())
        keys << member.key;
    QCOMPARE(keys, (QStringList{"SourceFile", "IPTC:ObjectName", "IPTC:Keywords", "XMP-dc:Title"}));
}

QTEST_GUILESS_MAIN(TestExifValues)
#include "tst_exifvalues.moc"
