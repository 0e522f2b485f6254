// Values as ExifTool prints them for the reading runs, turned back into the
// text the file holds.
#include "metadata/exifvalues.h"

#include <QTest>

namespace {
// Stands for bytes that are not UTF-8 as the reader receives them: raw("Caf\xE9") gives
// "base64:Q2Fm6Q==". The result is plain ASCII without quotes or backslashes, so rows can splice
// it into JSON unescaped.
QString raw(const QByteArray &bytes)
{
    return QStringLiteral("base64:") + QString::fromLatin1(bytes.toBase64());
}

// Malformed JSON becomes an empty object here instead of a failure, so a typo in a literal shows
// up only as missing members in the test that uses it.
ExifRecord record(const char *json)
{
    return JsonValue::parse(json).value_or(JsonValue::object());
}
} // namespace

// Qt Test runs each slot ending in _data first, then the slot of the same name once per row. The
// pairs must keep matching names, and QFETCH and QTEST find columns by the exact strings given to
// addColumn.
class TestExifValues final : public QObject
{
    Q_OBJECT
private slots:
    void decodedText_data();
    void decodedText();
    void legacyIptc_data();
    void legacyIptc();
    void unconvertibleIptc_data();
    void unconvertibleIptc();
    void currentIptcDigest_data();
    void currentIptcDigest();
    void fitsWindows1252_data();
    void fitsWindows1252();
    void decodedRecordReachesListsAndKeepsOthers();
    void extraIptcLeftOut();
};

void TestExifValues::decodedText_data()
{
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Café"
                           << "Café";
    // A leading U+0001 marks the rest as literal text and is dropped. Only one is removed, as the
    // next row shows.
    QTest::newRow("marked truth word") << "\u0001True"
                                       << "True";
    QTest::newRow("marked mark") << "\u0001\u0001x"
                                 << "\u0001x";
    // The mark also shields text that merely starts like encoded bytes: it is returned as it
    // stands, not decoded to "Café".
    QTest::newRow("marked literal base64 text") << "\u0001base64:Q2Fm6Q=="
                                                << "base64:Q2Fm6Q==";
    // Byte 0x80 tells Windows-1252 from true Latin-1: it must become the euro sign, not the
    // control character U+0080.
    QTest::newRow("Latin-1 bytes") << raw("Caf\xE9 \x80 5") << "Café € 5";
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x81 escape.
    QTest::newRow("undefined Windows-1252 byte") << raw("a\x81"
                                                        "b")
                                                 << "a\u0081b";
    QTest::newRow("UTF-8 bytes") << raw("Caf\xC3\xA9") << "Café";
    // Each half of the pair is encoded as three bytes of its own, which strict UTF-8 forbids: ED
    // A0 BC is U+D83C and ED BC 8A is U+DF0A. Together they form U+1F30A, the wave.
    QTest::newRow("surrogate pair in halves")
        << raw("sea \xED\xA0\xBC\xED\xBC\x8A; sun") << "sea 🌊; sun";
    // Without its partner the half is no character, so the bytes are read one by one as
    // Windows-1252: ED, A0 and BC become U+00ED, U+00A0 and U+00BC.
    QTest::newRow("lone half is not UTF-8") << raw("x\xED\xA0\xBC") << "x\u00ED\u00A0\u00BC";
    // Here the mark lies inside the encoded bytes, so it can be removed only after the base64 is
    // decoded.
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
    // The declared character set decides, even though the value itself came as raw bytes.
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
    // Stops at malformed JSON before the optional is dereferenced.
    QVERIFY(parsed);
    QTEST(ExifValues::has_legacy_iptc(*parsed), "legacy");
}

// The first run's record as ExifTool gives it with "-u -b": unknown datasets
// under their generated names, bytes that are not UTF-8 as "base64:".
void TestExifValues::unconvertibleIptc_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("datasets");
    const QByteArray latin = raw("Z\xFCrich").toUtf8();
    // A bare member without braces, so that rows can join it with others into one object.
    const QByteArray unknown_latin = R"("IPTC:IPTC_ApplicationRecord_209": ")" + latin + "\"";
    const QByteArray unknown_ascii = R"("IPTC:IPTC_FotoStation_10": "plain")";
    // The ASCII dataset is listed too, because raw bytes in one unknown dataset hold back every
    // unknown one in this record. Alone beside known legacy fields it is not listed, as a later
    // row shows.
    QTest::newRow("legacy block, unknown dataset in Latin-1")
        << "{" + unknown_latin + ", " + unknown_ascii + "}"
        << QStringList{"IPTC:IPTC_ApplicationRecord_209", "IPTC:IPTC_FotoStation_10"};
    // ExifTool lists no dataset of a record it does not know; it warns of it.
    QTest::newRow("unknown record beside an unknown dataset")
        << "{" + unknown_latin +
               R"x(, "ExifTool:Warning": "Unrecognized IPTC record 6 (ignored)"})x"
        << QStringList{"IPTC:IPTC_ApplicationRecord_209", "IPTC:record 6"};
    // The raw string needs the x delimiter because the warning ends in a parenthesis and a quote,
    // which would close a plain one.
    QTest::newRow("unknown record alone converts")
        << QByteArray(R"({"IPTC:City": ")" + latin +
                      R"x(", "ExifTool:Warning": "Unrecognized IPTC record 6 (ignored)"})x")
        << QStringList{};
    // One raw item in the list is enough, and the name is reported once, not per item.
    QTest::newRow("repeated unknown dataset")
        << QByteArray(R"({"IPTC:IPTC_ApplicationRecord_209": ["a", ")" + latin + "\"]}")
        << QStringList{"IPTC:IPTC_ApplicationRecord_209"};
    QTest::newRow("legacy known datasets, unknown one in ASCII")
        << QByteArray(R"({"IPTC:City": ")" + latin + "\", " + unknown_ascii + "}") << QStringList{};
    // The unknown value is not ASCII but arrived as readable text, so the raw bytes in the known
    // field do not make it a problem.
    QTest::newRow("unknown one in UTF-8")
        << QByteArray(R"({"IPTC:City": ")" + latin +
                      R"(", "IPTC:IPTC_ApplicationRecord_209": "Zürich"})")
        << QStringList{};
    QTest::newRow("UTF-8 marker") << QByteArray(R"({"IPTC:CodedCharacterSet": "UTF8", )" +
                                                unknown_latin + "}")
                                  << QStringList{};
}

void TestExifValues::unconvertibleIptc()
{
    QFETCH(QByteArray, json);
    const std::optional<JsonValue> parsed = JsonValue::parse(json);
    QVERIFY(parsed);
    QTEST(ExifValues::unconvertible_iptc(*parsed), "datasets");
}

void TestExifValues::currentIptcDigest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("current");
    QTest::newRow("matches the block")
        << QByteArray(R"({"Photoshop:IPTCDigest": "0fced7b5803398c3e94f8da3025f8aaf",
                          "File:CurrentIPTCDigest": "0fced7b5803398c3e94f8da3025f8aaf"})")
        << true;
    QTest::newRow("stale") << QByteArray(
                                  R"({"Photoshop:IPTCDigest": "0fced7b5803398c3e94f8da3025f8aaf",
                          "File:CurrentIPTCDigest": "0369e15a1379b6a2cf0bd1628dbf4b2b"})")
                           << false;
    // With no current digest to compare against, the stored one counts as current. The reverse
    // case below, a block without a stored digest, does not.
    QTest::newRow("no IPTC block")
        << QByteArray(R"({"Photoshop:IPTCDigest": "0fced7b5803398c3e94f8da3025f8aaf"})") << true;
    QTest::newRow("no digest")
        << QByteArray(R"({"File:CurrentIPTCDigest": "0fced7b5803398c3e94f8da3025f8aaf"})") << false;
}

void TestExifValues::currentIptcDigest()
{
    QFETCH(QByteArray, json);
    const std::optional<JsonValue> parsed = JsonValue::parse(json);
    QVERIFY(parsed);
    QTEST(ExifValues::has_current_iptc_digest(*parsed), "current");
}

void TestExifValues::fitsWindows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::newRow("Latin-1 and the euro sign") << "Crème brûlée € 5 – “ok”" << true;
    QTest::newRow("undefined byte, as ExifTool passes it") << "a\u0081b" << true;
    // U+0080 would need byte 0x80, which reads back as the euro sign, so it cannot survive a round
    // trip. U+0081 above can, since its byte has no other meaning.
    QTest::newRow("control with a byte taken by the euro sign") << "a\u0080b" << false;
    QTest::newRow("Cyrillic") << "Ёлка" << false;
    QTest::newRow("outside the Basic Multilingual Plane") << "sea 🌊" << false;
}

void TestExifValues::fitsWindows1252()
{
    QFETCH(QString, text);
    QTEST(ExifValues::fits_windows1252(text), "fits");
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
    // Members keep their order: C is still third, after A and B.
    QCOMPARE(decoded.members().at(2).key, QStringLiteral("C"));
}

void TestExifValues::extraIptcLeftOut()
{
    // By-lineTitle and City must go, while ObjectName, Keywords and everything outside the IPTC
    // group stay.
    const ExifRecord kept = ExifValues::without_extra_iptc(
        record(R"({"SourceFile": "a", "IPTC:By-lineTitle": "Staff", "IPTC:ObjectName": "T",)"
               R"( "IPTC:Keywords": ["k"], "XMP-dc:Title": "X", "IPTC:City": "Paris"})"));
    QStringList keys;
    for (const JsonMember &member : kept.members())
        keys << member.key;
    // Comparing the whole list checks the order as well. The extra parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    QCOMPARE(keys, (QStringList{"SourceFile", "IPTC:ObjectName", "IPTC:Keywords", "XMP-dc:Title"}));
}

QTEST_GUILESS_MAIN(TestExifValues)
#include "tst_exifvalues.moc"
