/*
 * Runs small JSON records through the functions that choose a picture's title, description and
 * tags, and compares the choice with the expected one. Each row's JSON text is parsed into a
 * record, and a second record of shell texts goes along as the fallback that is used when the JSON
 * yields nothing. The helpers behind the choice (key lookup, reading a value as text, splitting
 * tags, repairing garbled Cyrillic) are also tested alone, so a failing choice can be traced to
 * one step. The tests share only the constants below and keep no state between rows.
 */
#include "metadata/fieldextraction.h"

#include <QTest>

namespace {

// "Река" (river), its UTF-8 bytes read as Windows-1251, and that done twice.
const QString RIVER = QStringLiteral("Река");
// The four letters are the bytes D0 A0 D0 B5 D0 BA D0 B0, so the garbled text has eight
// characters. Byte A0 is a no-break space in Windows-1251; it is written as an escape because it
// looks like a plain space, and with a plain space the bytes would no longer form the letter.
const QString RIVER_GARBLED = QStringLiteral("Р\u00A0РµРєР°");
// The same step applied to the eight characters above gives sixteen: the no-break space is C2 A0
// in UTF-8 and becomes "В" and a no-break space, while "є" is D1 94 and becomes "С”".
const QString RIVER_GARBLED_TWICE = QStringLiteral("Р\u00A0В\u00A0Р\u00A0ВµР\u00A0С”Р\u00A0В°");

// Too long for a 64-bit integer and too precise for a double, so it comes back unchanged only if
// the number's own text is kept.
const QString THIRTY_DIGITS = QStringLiteral("123456789012345678901234567890");

// Fills the record by position. All three values are strings, so swapped arguments would still
// compile and only show as wrong results.
ShellRecord shell_record(const QString &title, const QString &description, const QString &tags)
{
    return ShellRecord{title, description, tags};
}

// Gives nothing both for text that does not parse and for JSON that is not an object, such as a
// bare list. The tests verify the result before they dereference it, so a mistyped row fails
// there.
std::optional<ExifRecord> parse_record(const QByteArray &json)
{
    std::optional<JsonValue> value = JsonValue::parse(json);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

} // namespace

// QTest runs the private slots as tests in the order declared here. A slot ending in _data is not
// a test: it runs before the slot it is named after and fills the table which that test then goes
// through row by row, so the two names have to change together.
class TestFieldExtraction final : public QObject
{
    Q_OBJECT
private slots:
    void lookupValue_data();
    void lookupValue();
    void pickTitle_data();
    void pickTitle();
    void pickDescription_data();
    void pickDescription();
    void pickTags_data();
    void pickTags();
    void firstText_data();
    void firstText();
    void normalizeTags_data();
    void normalizeTags();
    void nothingGivesNothing();
    void repairMojibake_data();
    void repairMojibake();

    // Where the pick orders keep data that a plainer reading would lose.
    void numbersKeepTheirJsonText_data();
    void numbersKeepTheirJsonText();
    void tagStagesPassOverValuesWithoutTags_data();
    void tagStagesPassOverValuesWithoutTags();
    void subjectEndingMatchesWholeTagName_data();
    void subjectEndingMatchesWholeTagName();

    // Where a shown value came from, so that saving also writes there.
    void titleSources_data();
    void titleSources();
    void descriptionFromAnotherLanguage_data();
    void descriptionFromAnotherLanguage();
    void damagedWindowsKeywordsGiveWay_data();
    void damagedWindowsKeywordsGiveWay();
};

// The rows fix the search order: the exact key anywhere in the record first, then the first key in
// record order that matches without regard to case, either whole or by the part after its first
// colon. A null at the place found ends the search as "not found".
void TestFieldExtraction::lookupValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");
    QTest::newRow("exact key") << QByteArray(R"({"XMP:Title": "b", "Title": "a"})") << "Title"
                               << true << "a";
    // "title" comes first and would match in any case, yet "b" is expected: the whole record is
    // searched for the exact key before a looser match counts.
    QTest::newRow("exact key before an earlier case match")
        << QByteArray(R"({"title": "a", "Title": "b"})") << "Title" << true << "b";
    // The null under the exact key is the answer, so the "b" under XMP:Title must not be used in
    // its place.
    QTest::newRow("exact null hides later matches")
        << QByteArray(R"({"XMP:Title": "b", "Title": null})") << "Title" << false << "";
    QTest::newRow("bare key in any case")
        << QByteArray(R"({"TITLE": "a"})") << "Title" << true << "a";
    QTest::newRow("part after the group")
        << QByteArray(R"({"IPTC:Keywords": "k"})") << "Keywords" << true << "k";
    QTest::newRow("first match in record order")
        << QByteArray(R"({"IFD0:XPTitle": "a", "XMP:XPTitle": "b"})") << "XPTitle" << true << "a";
    QTest::newRow("null at the first match")
        << QByteArray(R"({"IPTC:Keywords": null, "XMP:Keywords": "k"})") << "Keywords" << false
        << "";
    QTest::newRow("grouped key in any case")
        << QByteArray(R"({"xmp:subject": "s"})") << "XMP:Subject" << true << "s";
    // A key asked for with its group has to match the whole name; neither a similar group nor the
    // bare name stands in for it.
    QTest::newRow("XMP:Subject is neither XMP-dc:Subject nor Subject")
        << QByteArray(R"({"XMP-dc:Subject": "s", "Subject": "t"})") << "XMP:Subject" << false << "";
    // "A:B:Keywords" splits into "A" and "B:Keywords", so a search for "Keywords" misses it. Later
    // tests use such keys with two colons to get past the lookup and reach the stage that compares
    // only how a name ends.
    QTest::newRow("only the first colon splits")
        << QByteArray(R"({"A:B:Keywords": "k"})") << "Keywords" << false << "";
    QTest::newRow("after the first colon")
        << QByteArray(R"({"A:B:Keywords": "k"})") << "B:Keywords" << true << "k";
    QTest::newRow("absent") << QByteArray("{}") << "Title" << false << "";
}

void TestFieldExtraction::lookupValue()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    QFETCH(bool, found);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    // A null pointer covers both an absent key and a key whose value is null; callers cannot tell
    // the two apart.
    const JsonValue *value = FieldExtraction::_lookup_value(*record, key);
    QCOMPARE(value != nullptr, found);
    // Rows that find nothing have no value to read, so their empty text column is never compared.
    if (value)
        QTEST(value->text(), "text");
}

// The rows follow the stages of the choice: preferred keys in a fixed order, then names with a
// matching ending in record order, then the shell's title. A value that gives no text, or only
// blanks, passes the turn to the next candidate.
void TestFieldExtraction::pickTitle_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shell_title");
    QTest::addColumn<QString>("title");
    QTest::newRow("XMP-dc:Title before XPTitle")
        << QByteArray(R"({"IFD0:XPTitle": "A", "XMP-dc:Title": "B"})") << "S"
        << "B";
    // The same two keys as in the row above, the other way round. "B" wins both times, so the
    // order of preference decides here and not the order in the record.
    QTest::newRow("XMP-dc:Title after XPTitle")
        << QByteArray(R"({"XMP-dc:Title": "B", "IFD0:XPTitle": "A"})") << "S"
        << "B";
    QTest::newRow("blank preferred key passed over")
        << QByteArray(R"({"XMP-dc:Title": "   ", "IPTC:ObjectName": "C"})") << "S"
        << "C";
    // Three blank values of different kinds, the last one reachable only by its ending; the shell
    // title is used once all of them have failed.
    QTest::newRow("all blank, shell title")
        << QByteArray(R"({"XMP-dc:Title": " ", "IFD0:XPTitle": "", "X:Headline": " "})")
        << "Shell title"
        << "Shell title";
    QTest::newRow("empty record, shell title") << QByteArray("{}") << "Shell"
                                               << "Shell";
    QTest::newRow("bare keys") << QByteArray(R"({"Subject": "s", "Title": "T"})") << ""
                               << "T";
    QTest::newRow("trimmed") << QByteArray(R"({"XMP-dc:Title": "  padded \n"})") << ""
                             << "padded";
    // For titles the ending may sit inside a longer word, so "DocumentTitle" counts. The ending
    // for subjects is stricter, as a later test shows.
    QTest::newRow("ending matches a longer name")
        << QByteArray(R"({"PDF:DocumentTitle": "D"})") << "S"
        << "D";
    // Both names match by ending and neither ending outranks the other, so the key that comes
    // first in the record gives "h".
    QTest::newRow("endings: record order decides")
        << QByteArray(R"({"A:B:Headline": "h", "C:D:Title": "t"})") << ""
        << "h";
    QTest::newRow("first list element")
        << QByteArray(R"({"XMP-dc:Title": ["first", "second"]})") << ""
        << "first";
    QTest::newRow("truth value") << QByteArray(R"({"XMP-dc:Title": true})") << ""
                                 << "true";
    // An object yields no text, which is treated like a blank: the search goes on to "Title"
    // instead of stopping with an empty result.
    QTest::newRow("object is no text")
        << QByteArray(R"({"XMP-dc:Title": {"lang": "en"}, "Title": "T"})") << ""
        << "T";
    // The JSON is put together from pieces because the garbled text has to stand in it as UTF-8
    // bytes. The repair is part of the choice, so the caller gets the readable word.
    QTest::newRow("repaired") << QByteArray(R"({"XMP-dc:Title": ")" + RIVER_GARBLED.toUtf8() +
                                            R"("})")
                              << "" << RIVER;
    QTest::newRow("shell title repaired") << QByteArray("{}") << RIVER_GARBLED << RIVER;
}

void TestFieldExtraction::pickTitle()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, shell_title);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    // The other two shell texts are filled as well, so taking the wrong one as the fallback would
    // show up as "D" or "T".
    QTEST(FieldExtraction::pick_title(*record, shell_record(shell_title, "D", "T")), "title");
}

void TestFieldExtraction::pickDescription_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shell_description");
    QTest::addColumn<QString>("description");
    QTest::newRow("preferred key")
        << QByteArray(R"({"IFD0:XPSubject": "x", "XMP-dc:Description": "d"})") << "S"
        << "d";
    // The keywords come first in the record, but they must not become the description; the caption
    // behind them is taken.
    QTest::newRow("caption after keywords")
        << QByteArray(R"({"XMP-dc:Subject": ["kw"], "Caption": "c"})") << "S"
        << "c";
    QTest::newRow("ending description") << QByteArray(R"({"IFD0:ImageDescription": "i"})") << "S"
                                        << "i";
    // The blank preferred field does not end the search: "X:Caption" still comes before the
    // shell's description.
    QTest::newRow("blank caption-abstract passed over")
        << QByteArray(R"({"IPTC:Caption-Abstract": "  ", "X:Caption": "cap"})") << "S"
        << "cap";
    QTest::newRow("nothing, shell description") << QByteArray("{}") << "Shell"
                                                << "Shell";
}

void TestFieldExtraction::pickDescription()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, shell_description);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    QTEST(FieldExtraction::pick_description(*record, shell_record("T", shell_description, "x")),
          "description");
}

// Tags come from a single place: the first candidate that gives at least one tag supplies the
// whole list, and lists from different fields are not merged.
void TestFieldExtraction::pickTags_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("shell_tags");
    QTest::addColumn<QStringList>("tags");
    // Semicolons and commas both separate. The pieces of "a; b;;c, d" are trimmed and the empty
    // one between the two semicolons is dropped, which leaves four tags.
    QTest::newRow("semicolons and commas")
        << QByteArray(R"({"XPKeywords": "a; b;;c, d"})") << "" << QStringList{"a", "b", "c", "d"};
    // A line break is no separator here, so this is one tag with a break inside it.
    QTest::newRow("line break stays in its tag")
        << QByteArray(R"({"Keywords": "one\ntwo"})") << "" << QStringList{"one\ntwo"};
    // Ten elements give five tags: texts are trimmed, numbers keep their spelling and true becomes
    // a word, while null, lists, objects and the empty text are dropped. The second "x" stays, as
    // repeats are not removed at this step.
    QTest::newRow("list elements")
        << QByteArray(R"({"IPTC:Keywords": [" x ", 7, 1.50, true, null, [], ["y"], {}, "", "x"]})")
        << "" << QStringList{"x", "7", "1.50", "true", "x"};
    QTest::newRow("preferred order")
        << QByteArray(R"({"XMP-dc:Subject": ["dc"], "IFD0:XPKeywords": "xp"})") << ""
        << QStringList{"xp"};
    QTest::newRow("bare keys") << QByteArray(R"({"Subject": "s", "Keywords": "k"})") << ""
                               << QStringList{"k"};
    QTest::newRow("ending tags") << QByteArray(R"({"X:Tags": "t1, t2"})") << ""
                                 << QStringList{"t1", "t2"};
    // Unlike titles and descriptions, tags are handed on as they were read, so the garbled word is
    // the expected result.
    QTest::newRow("never repaired")
        << QByteArray(R"({"Keywords": [")" + RIVER_GARBLED.toUtf8() + R"("]})") << ""
        << QStringList{RIVER_GARBLED};
    QTest::newRow("shell tags") << QByteArray("{}") << "s1; s2,s3" << QStringList{"s1", "s2", "s3"};
    // ExifTool wrote U+1F30A into the UCS-2 Windows field as U+F30A.
    QTest::newRow("Windows field holds an emoji cut to 16 bits")
        << QByteArray("{\"IFD0:XPKeywords\": \"sea \\uf30a; sun\", "
                      "\"XMP-dc:Subject\": [\"sea \\ud83c\\udf0a\", \"sun\"]}")
        << "" << QStringList{QStringLiteral("sea \U0001F30A"), "sun"};
    // The character would fit the cut emoji, but "lake" and "sea" differ as well. The two fields
    // then hold different keywords, and the Windows field keeps its precedence with its text
    // unchanged.
    QTest::newRow("Windows field differs otherwise")
        << QByteArray("{\"IFD0:XPKeywords\": \"sea \\uf30a\", "
                      "\"XMP-dc:Subject\": [\"lake \\ud83c\\udf0a\"]}")
        << "" << QStringList{QStringLiteral("sea \uF30A")};
    QTest::newRow("nothing anywhere") << QByteArray("{}") << "" << QStringList{};
}

void TestFieldExtraction::pickTags()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, shell_tags);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    QTEST(FieldExtraction::pick_tags(*record, shell_record("T", "D", shell_tags)), "tags");
}

// The result is the text of the value itself or, for a list, of its first element. Numbers come
// back as they were spelled in the JSON; null, an object and an empty list give an empty text.
void TestFieldExtraction::firstText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << QByteArray("42") << "42";
    QTest::newRow("negative") << QByteArray("-3") << "-3";
    QTest::newRow("trailing zero") << QByteArray("1.50") << "1.50";
    QTest::newRow("point zero") << QByteArray("2.0") << "2.0";
    QTest::newRow("exponent") << QByteArray("1e5") << "1e5";
    QTest::newRow("thirty digits") << THIRTY_DIGITS.toLatin1() << THIRTY_DIGITS;
    QTest::newRow("number in a list") << QByteArray("[1.50, 2]") << "1.50";
    QTest::newRow("empty list") << QByteArray("[]") << "";
    // The rule applies again inside the first element: the first of the outer list is ["a", "b"],
    // and the first of that is "a".
    QTest::newRow("nested list") << QByteArray(R"([["a", "b"], "c"])") << "a";
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("true") << QByteArray("true") << "true";
    QTest::newRow("false") << QByteArray("false") << "false";
    QTest::newRow("object") << QByteArray(R"({"a": "b"})") << "";
    // Blanks stay at this step. The title test expects "padded" from a padded value, so trimming
    // happens later in the choice.
    QTest::newRow("not trimmed") << QByteArray(R"("  x ")") << "  x ";
    QTest::newRow("repaired") << QByteArray("\"" + RIVER_GARBLED.toUtf8() + "\"") << RIVER;
    QTest::newRow("list element repaired")
        << QByteArray("[\"" + RIVER_GARBLED.toUtf8() + "\"]") << RIVER;
}

void TestFieldExtraction::firstText()
{
    QFETCH(QByteArray, json);
    // Wrapping the row in a list lets every kind of value, also a bare number or null, be parsed
    // the same way. A row has to hold exactly one JSON value: with none the list would be empty
    // and front() would have no element to refer to.
    const std::optional<JsonValue> value = JsonValue::parse("[" + json + "]");
    QVERIFY(value);
    QTEST(FieldExtraction::_first_text(&value->items().front()), "text");
}

// A text is split at separators, while a list is taken as already split. Trimming and dropping of
// empty tags apply to both.
void TestFieldExtraction::normalizeTags_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("text") << QByteArray(R"(" a; b;;c, d ")") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("separators only") << QByteArray(R"("  , ;")") << QStringList{};
    QTest::newRow("line break kept")
        << QByteArray(R"("one\ntwo, three")") << QStringList{"one\ntwo", "three"};
    QTest::newRow("list keeps order and duplicates")
        << QByteArray(R"(["b", " a ", "b"])") << QStringList{"b", "a", "b"};
    // The semicolon stays inside the tag because the list's own elements mark where tags begin and
    // end.
    QTest::newRow("list is not split") << QByteArray(R"(["a; b"])") << QStringList{"a; b"};
    QTest::newRow("list numbers") << QByteArray("[42, -3, 1.50, 2.0, 1e5, " +
                                                THIRTY_DIGITS.toLatin1() + "]")
                                  << QStringList{"42", "-3", "1.50", "2.0", "1e5", THIRTY_DIGITS};
    // Only false is left of the four elements: inside a list a truth value becomes a word.
    // Standing alone it gives no tag, as the row for true shows.
    QTest::newRow("list drops null, lists and objects")
        << QByteArray(R"([null, ["a"], {"b": 1}, false])") << QStringList{"false"};
    // A lone number counts as one tag, so a field with the single keyword 42 does not look empty.
    QTest::newRow("lone whole number") << QByteArray("42") << QStringList{"42"};
    QTest::newRow("lone fraction") << QByteArray("1.50") << QStringList{"1.50"};
    QTest::newRow("lone long number") << THIRTY_DIGITS.toLatin1() << QStringList{THIRTY_DIGITS};
    QTest::newRow("truth value") << QByteArray("true") << QStringList{};
    QTest::newRow("null") << QByteArray("null") << QStringList{};
    QTest::newRow("object") << QByteArray(R"({"a": "b"})") << QStringList{};
}

void TestFieldExtraction::normalizeTags()
{
    QFETCH(QByteArray, json);
    const std::optional<JsonValue> value = JsonValue::parse("[" + json + "]");
    QVERIFY(value);
    QTEST(FieldExtraction::_normalize_tags(&value->items().front()), "tags");
}

// A lookup that finds nothing returns a null pointer, and both helpers accept it and answer with
// an empty result, so the lookup's result can be passed straight on.
void TestFieldExtraction::nothingGivesNothing()
{
    QCOMPARE(FieldExtraction::_first_text(nullptr), QString());
    QCOMPARE(FieldExtraction::_normalize_tags(nullptr), QStringList());
}

// The repair turns the characters back into Windows-1251 bytes and reads those as UTF-8. For
// example "РЎ" gives D0 A1, which is "С". The text stays untouched when it lacks the telling
// capitals, when a character has no such byte, or when the bytes are not valid UTF-8.
void TestFieldExtraction::repairMojibake_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    // "Слово" (word): capital Es.
    QTest::newRow("capital Es") << QStringLiteral("РЎР»РѕРІРѕ") << QStringLiteral("Слово");
    QTest::newRow("capital Er") << RIVER_GARBLED << RIVER;
    // ASCII characters have the same bytes in both encodings, so the readable beginning passes
    // through the repair unchanged.
    QTest::newRow("mixed with ascii") << "Photo: " + RIVER_GARBLED << "Photo: " + RIVER;
    // "привет" (hello) holds none of the telling capitals.
    QTest::newRow("small letters only")
        << QStringLiteral("РїСЂРёРІРµС‚") << QStringLiteral("РїСЂРёРІРµС‚");
    // Correct text has to survive. Its first two letters would be the bytes CF F0, which do not
    // form a UTF-8 character.
    QTest::newRow("correct cyrillic") << QStringLiteral("Привет") << QStringLiteral("Привет");
    QTest::newRow("ascii") << QStringLiteral("Hello") << QStringLiteral("Hello");
    QTest::newRow("chinese") << QStringLiteral("中文") << QStringLiteral("中文");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
    // The emoji has no byte in Windows-1251, so the text cannot be turned back as a whole. It is
    // then left entirely alone rather than repaired in part.
    QTest::newRow("garbled with an emoji") << RIVER_GARBLED + QStringLiteral("\U0001F600")
                                           << RIVER_GARBLED + QStringLiteral("\U0001F600");
    // The bytes EF BB BF of "п»ї" decode to a byte-order mark, which stays a
    // character of the text.
    QTest::newRow("leading byte-order mark kept")
        << QStringLiteral("п»ї") + RIVER_GARBLED << QStringLiteral("\uFEFF") + RIVER;
    // One call undoes one round of damage: sixteen characters become the eight of the once garbled
    // word, not the four of the readable one.
    QTest::newRow("twice garbled, one step") << RIVER_GARBLED_TWICE << RIVER_GARBLED;
    // Bytes D0 A0 ED A0 80: an encoded surrogate, which strict UTF-8 refuses.
    QTest::newRow("not valid UTF-8")
        << QStringLiteral("Р\u00A0н\u00A0Ђ") << QStringLiteral("Р\u00A0н\u00A0Ђ");
    QTest::newRow("empty") << QString() << QString();
}

void TestFieldExtraction::repairMojibake()
{
    QFETCH(QString, text);
    QTEST(FieldExtraction::_repair_mojibake(text), "repaired");
}

void TestFieldExtraction::numbersKeepTheirJsonText_data()
{
    QTest::addColumn<QByteArray>("number");
    // As doubles these would come back as 1.5, 100000.0 or with their last digits
    // lost; a lone number as a tag value would give no tag at all.
    QTest::newRow("42") << QByteArray("42");
    QTest::newRow("-3") << QByteArray("-3");
    QTest::newRow("1.50") << QByteArray("1.50");
    QTest::newRow("2.0") << QByteArray("2.0");
    QTest::newRow("1e5") << QByteArray("1e5");
    QTest::newRow("thirty digits") << THIRTY_DIGITS.toLatin1();
}

void TestFieldExtraction::numbersKeepTheirJsonText()
{
    QFETCH(QByteArray, number);
    const QString text = QString::fromLatin1(number);
    // The fallback differs from each number, so a number lost on the way would show as "shell"
    // instead of passing unnoticed.
    const ShellRecord shell = shell_record("shell", "shell", "shell");

    // One arg() call fills all three %1 marks. The number thus stands as a plain value, as a list
    // element and as a lone tag value in the same record, one form for each of the three choices.
    const std::optional<ExifRecord> record =
        parse_record(QString(R"({"XMP-dc:Title": %1, "XMP-dc:Description": [%1], "Keywords": %1})")
                         .arg(text)
                         .toUtf8());
    QVERIFY(record);
    QCOMPARE(FieldExtraction::pick_title(*record, shell), text);
    QCOMPARE(FieldExtraction::pick_description(*record, shell), text);
    QCOMPARE(FieldExtraction::pick_tags(*record, shell), QStringList{text});

    // Here the number sits beside a text in a list, where it has to become a tag of its own in its
    // place.
    const std::optional<ExifRecord> in_list =
        parse_record(QString(R"({"XMP-dc:Subject": ["a", %1]})").arg(text).toUtf8());
    QVERIFY(in_list);
    QCOMPARE(FieldExtraction::pick_tags(*in_list, shell), (QStringList{"a", text}));
}

void TestFieldExtraction::tagStagesPassOverValuesWithoutTags_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("tags");
    // Each record's first found key holds no tags; another key holds keywords
    // that would otherwise be lost behind it (replaced by the shell's tags).
    QTest::newRow("empty XPKeywords first")
        << QByteArray(R"({"IFD0:XPKeywords": "", "XMP-dc:Subject": ["k1", "k2"]})")
        << QStringList{"k1", "k2"};
    QTest::newRow("empty XPKeywords last")
        << QByteArray(R"({"XMP-dc:Subject": ["k1", "k2"], "IFD0:XPKeywords": ""})")
        << QStringList{"k1", "k2"};
    // The text is not empty, but splitting it leaves no tag; what counts is the number of tags,
    // not whether the field holds characters.
    QTest::newRow("separators only")
        << QByteArray(R"({"XPKeywords": "  , ;", "Keywords": "a"})") << QStringList{"a"};
    QTest::newRow("empty list") << QByteArray(R"({"XPKeywords": [], "IPTC:Keywords": ["a"]})")
                                << QStringList{"a"};
    QTest::newRow("list of nothing")
        << QByteArray(R"({"XPKeywords": [null, " "], "XMP:Subject": "a"})") << QStringList{"a"};
    // In a lookup a null ends the search for that key. Among names matched by their ending it is
    // passed over, so the second key still supplies "k".
    QTest::newRow("ending: null") << QByteArray(R"({"A:B:Keywords": null, "C:D:Keywords": "k"})")
                                  << QStringList{"k"};
    QTest::newRow("ending: empty text")
        << QByteArray(R"({"A:B:Keywords": "", "C:D:Tags": "t"})") << QStringList{"t"};
    QTest::newRow("ending: truth value")
        << QByteArray(R"({"A:B:Keywords": true, "C:D:Keywords": ["t"]})") << QStringList{"t"};
    // The shell's tags come last, after both the preferred key and the matching ending have given
    // none.
    QTest::newRow("no keywords anywhere, shell")
        << QByteArray(R"({"IFD0:XPKeywords": "", "A:B:Keywords": null})") << QStringList{"shell"};
}

void TestFieldExtraction::tagStagesPassOverValuesWithoutTags()
{
    QFETCH(QByteArray, json);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    QTEST(FieldExtraction::pick_tags(*record, shell_record("T", "D", "shell")), "tags");
}

void TestFieldExtraction::subjectEndingMatchesWholeTagName_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("tags");
    // With a plain "subject" ending, keywords would become the description and
    // a description would become a tag.
    QTest::newRow("keywords are no description")
        << QByteArray(R"({"XMP-dc:Subject": ["kw1", "kw2"]})") << "shell description"
        << QStringList{"kw1", "kw2"};
    QTest::newRow("description is no tag")
        << QByteArray(R"({"IFD0:XPSubject": "A long description"})") << "A long description"
        << QStringList{"shell tag"};
    // The lower-case name with two colons can only be found by its ending, which is compared
    // without regard to case. The two subject fields of this record go to different results.
    QTest::newRow("deep XPSubject is a description")
        << QByteArray(R"({"XMP-dc:Subject": ["kw"], "A:B:xpsubject": "d"})") << "d"
        << QStringList{"kw"};
    QTest::newRow("deep Subject is a tag list")
        << QByteArray(R"({"A:B:Subject": ["k"]})") << "shell description" << QStringList{"k"};
    // "DocumentTitle" is good enough for a title, but "MySubject" matches neither subject ending,
    // so both results fall back to the shell.
    QTest::newRow("a longer name ending in subject is neither")
        << QByteArray(R"({"X:MySubject": "m"})") << "shell description" << QStringList{"shell tag"};
}

void TestFieldExtraction::subjectEndingMatchesWholeTagName()
{
    QFETCH(QByteArray, json);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    const ShellRecord shell = shell_record("T", "shell description", "shell tag");
    // Both choices are made from the same record, which shows that a value taken for one field
    // does not turn up in the other as well.
    QTEST(FieldExtraction::pick_description(*record, shell), "description");
    QTEST(FieldExtraction::pick_tags(*record, shell), "tags");
}

// The sources are the extra keys that hold the title shown. The list is empty when the title comes
// from the default language, from the object name or from the shell.
void TestFieldExtraction::titleSources_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("sources");
    QTest::newRow("default language: no source")
        << QByteArray(R"({"XMP-dc:Title": "Mountain", "XMP-dc:Title-de": "Berg"})") << "Mountain"
        << QStringList{};
    QTest::newRow("only another language")
        << QByteArray(R"({"XMP-dc:Title-de": "Berg", "XMP-dc:Title-fr": "Montagne"})") << "Berg"
        << QStringList{"XMP-dc:Title-de"};
    QTest::newRow("region subtag") << QByteArray(R"({"XMP-dc:Title-pt-BR": "Serra"})") << "Serra"
                                   << QStringList{"XMP-dc:Title-pt-BR"};
    // The object name stands after the default-language title but before the other languages, so
    // "Peak" is shown and the German title is no source.
    QTest::newRow("a written field wins over another language")
        << QByteArray(R"({"IPTC:ObjectName": "Peak", "XMP-dc:Title-de": "Berg"})") << "Peak"
        << QStringList{};
    QTest::newRow("blank other language passed over")
        << QByteArray(R"({"XMP-dc:Title-de": " ", "XMP-dc:Title-fr": "Montagne"})") << "Montagne"
        << QStringList{"XMP-dc:Title-fr"};
    // The values are compared after trimming: " News " counts as the same headline, and both keys
    // are listed.
    QTest::newRow("both headlines holding it")
        << QByteArray(R"({"XMP-photoshop:Headline": "News", "IPTC:Headline": " News "})") << "News"
        << QStringList{"XMP-photoshop:Headline", "IPTC:Headline"};
    // The second headline holds something else. Listing it would let a save replace "Other" with
    // the edited title.
    QTest::newRow("the other headline differs")
        << QByteArray(R"({"XMP-photoshop:Headline": "News", "IPTC:Headline": "Other"})") << "News"
        << QStringList{"XMP-photoshop:Headline"};
    // A headline is a source only when the title was taken from it; here it keeps its own text.
    QTest::newRow("headline kept when the title comes from elsewhere")
        << QByteArray(R"({"IPTC:ObjectName": "Title", "IPTC:Headline": "News"})") << "Title"
        << QStringList{};
    QTest::newRow("shell title: no source") << QByteArray(R"({})") << "shell" << QStringList{};
}

void TestFieldExtraction::titleSources()
{
    QFETCH(QByteArray, json);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    const ShellRecord shell = shell_record("shell", "", "");
    QTEST(FieldExtraction::pick_title(*record, shell), "title");
    QTEST(FieldExtraction::title_sources(*record, shell), "sources");
}

void TestFieldExtraction::descriptionFromAnotherLanguage_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("sources");
    QTest::newRow("default language")
        << QByteArray(R"({"XMP-dc:Description": "View", "XMP-dc:Description-fr": "Vue"})") << "View"
        << QStringList{};
    QTest::newRow("only French") << QByteArray(R"({"XMP-dc:Description-fr": "Vue"})") << "Vue"
                                 << QStringList{"XMP-dc:Description-fr"};
    // What follows the hyphen has to be a language tag. "=x" is not one, so the key gives neither
    // a description nor a source.
    QTest::newRow("a name that only looks like a language")
        << QByteArray(R"({"XMP-dc:Description-=x": "odd"})") << "" << QStringList{};
}

void TestFieldExtraction::descriptionFromAnotherLanguage()
{
    QFETCH(QByteArray, json);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    // With empty shell texts, the description can only come from the record, and a rejected key
    // shows as an empty result.
    const ShellRecord none;
    QTEST(FieldExtraction::pick_description(*record, none), "description");
    QTEST(FieldExtraction::description_sources(*record, none), "sources");
}

// The Windows field normally comes first. It gives way when another keyword field holds the same
// tags and differs only where question marks or a cut character stand in place of an emoji.
void TestFieldExtraction::damagedWindowsKeywordsGiveWay_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("tags");
    // Six question marks stand for the one emoji. The tags "sea" with its damaged end and "sun"
    // otherwise agree, so the intact list is used.
    QTest::newRow("question marks for a surrogate pair")
        << QByteArray(
               R"({"IFD0:XPKeywords": "sea ??????; sun", "XMP-dc:Subject": ["sea 🌊", "sun"]})")
        << QStringList{"sea 🌊", "sun"};
    QTest::newRow("two marks per character")
        << QByteArray(R"({"IFD0:XPKeywords": "a??b", "IPTC:Keywords": "a😀b"})")
        << QStringList{"a😀b"};
    QTest::newRow("cut to 16 bits")
        << QByteArray("{\"IFD0:XPKeywords\": \"sea \\uf30a\", \"XMP-dc:Subject\": \"sea 🌊\"}")
        << QStringList{"sea 🌊"};
    // The other field has no emoji where the question mark stands, so the mark is real text and
    // "why?" is kept.
    QTest::newRow("real question marks stay")
        << QByteArray(R"({"IFD0:XPKeywords": "why?", "XMP-dc:Subject": "why"})")
        << QStringList{"why?"};
    // The marks could stand for the emoji, but "a" and "b" differ, so these are other keywords and
    // the Windows field stays first.
    QTest::newRow("different keywords: Windows first")
        << QByteArray(R"({"IFD0:XPKeywords": "a??", "XMP-dc:Subject": "b😀"})")
        << QStringList{"a??"};
}

void TestFieldExtraction::damagedWindowsKeywordsGiveWay()
{
    QFETCH(QByteArray, json);
    const std::optional<ExifRecord> record = parse_record(json);
    QVERIFY(record);
    QTEST(FieldExtraction::pick_tags(*record, ShellRecord()), "tags");
}

// This main creates only a QCoreApplication, so the tests run without a display. The moc file has
// to be included after it because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestFieldExtraction)
#include "tst_fieldextraction.moc"
