/*
 * Checks JsonValue::parse, the value tree it returns, and json_quote against fixed inputs. A slot
 * whose name ends in _data fills a table, and QTest then runs the slot of the same name once per
 * row, where QFETCH reads the columns by name. The tests share no state, so a row or a slot can be
 * added without regard to the others. They rely on QVERIFY and QCOMPARE leaving the function on
 * failure: a check that a value exists comes first, and the lines after it dereference the result.
 */
#include "metadata/jsonvalue.h"

#include <QTest>

namespace {

// A depth of 3 gives [[[]]], so the innermost array is empty and still counts as a level.
QByteArray nested_arrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A depth of 3 gives {"k":{"k":{}}}: the prefix is repeated twice and the empty object in the
// middle is the third level. The depth must be at least 1, since the middle is added regardless.
QByteArray nested_objects(int depth)
{
    return QByteArray("{\"k\":").repeated(depth - 1) + "{}" + QByteArray(depth - 1, '}');
}

/// How many arrays and objects lead down from the value, following each one's
/// first element; walked in a loop so that a deep value cannot overflow it.
int depth_of(const JsonValue &value)
{
    int depth = 0;
    // A pointer moves down the tree so that no level is copied; it points into the caller's value,
    // which has to stay unchanged during the walk.
    const JsonValue *v = &value;
    while (v->is_array() || v->is_object()) {
        // A container is counted before its contents are looked at, so [] gives 1 and [[]] gives
        // 2, while a scalar ends the loop uncounted: [1] gives 1.
        ++depth;
        if (v->is_array() && !v->items().empty())
            v = &v->items().front();
        else if (v->is_object() && !v->members().empty())
            v = &v->members().front().value;
        else
            break;
    }
    return depth;
}

} // namespace

class TestJsonValue final : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderAndNesting();
    void keyGivenTwice_data();
    void keyGivenTwice();
    void objectFactoryKeepsTheRule();
    void manyKeys();
    void numbersKeepTheirText_data();
    void numbersKeepTheirText();
    void oddNumbersCostNothingElse();
    void strings_data();
    void strings();
    void topLevelValues_data();
    void topLevelValues();
    void depthLimit_data();
    void depthLimit();
    void rejectsInvalid_data();
    void rejectsInvalid();
    void quotes();
};

void TestJsonValue::keepsOrderAndNesting()
{
    // The keys are written as b, a, e, so a parser that sorted them would fail the checks by index
    // below.
    const auto v = JsonValue::parse(R"({"b": 1, "a": [true, null, {"c": false}], "e": {}})");
    QVERIFY(v && v->is_object());
    QCOMPARE(v->members().size(), std::size_t(3));
    QCOMPARE(v->members()[0].key, QStringLiteral("b"));
    QCOMPARE(v->members()[1].key, QStringLiteral("a"));
    QCOMPARE(v->members()[2].key, QStringLiteral("e"));
    // This refers into the tree held by v and stays valid as long as v does.
    const JsonValue::Array &items = v->members()[1].value.items();
    QCOMPARE(items.size(), std::size_t(3));
    QVERIFY(items[0].is_bool() && items[0].bool_value());
    QVERIFY(items[1].is_null());
    // The result of find is tested before it is dereferenced, because an absent key gives a false
    // result, as the last check of this test shows.
    QVERIFY(items[2].find(QStringLiteral("c")) && items[2].find(QStringLiteral("c"))->is_bool());
    QVERIFY(!items[2].find(QStringLiteral("c"))->bool_value());
    QVERIFY(v->members()[2].value.is_object() && v->members()[2].value.members().empty());
    QVERIFY(!v->find(QStringLiteral("missing")));
}

void TestJsonValue::keyGivenTwice_data()
{
    // Every member value in these objects is a string or a number, so its text
    // tells which occurrence won.
    QTest::addColumn<QByteArray>("json");
    // Both lists follow member order after repeated keys have been merged, so they are shorter
    // than the list of members written in the JSON.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("texts");
    // The second b replaces the value 1 with "y" but stays ahead of a, because a key keeps the
    // place where it was first seen.
    QTest::newRow("first place, last value") << QByteArray(R"({"b": 1, "a": "x", "b": "y"})")
                                             << QStringList{"b", "a"} << QStringList{"y", "x"};
    QTest::newRow("three times") << QByteArray(R"({"a": 1, "z": 0, "a": 2, "a": 3})")
                                 << QStringList{"a", "z"} << QStringList{"3", "0"};
    QTest::newRow("case makes keys differ")
        << QByteArray(R"({"A": 1, "a": 2})") << QStringList{"A", "a"} << QStringList{"1", "2"};
    QTest::newRow("escaped and plain spelling of one key")
        << QByteArray(R"({"\u0061": 1, "b": 2, "a": 3})") << QStringList{"a", "b"}
        << QStringList{"3", "2"};
    QTest::newRow("empty key") << QByteArray(R"({"": 1, "": 2})") << QStringList{""}
                               << QStringList{"2"};
}

void TestJsonValue::keyGivenTwice()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    const auto v = JsonValue::parse(json);
    QVERIFY(v && v->is_object());
    // Comparing whole lists checks the number, the order and the content of the members at once.
    QStringList got_keys, got_texts;
    for (const JsonMember &m : v->members()) {
        got_keys << m.key;
        got_texts << m.value.text();
    }
    QCOMPARE(got_keys, keys);
    QCOMPARE(got_texts, texts);
}

void TestJsonValue::objectFactoryKeepsTheRule()
{
    // Builds the object without the parser, so the merging of repeated keys has to hold for the
    // factory as well: three members go in, b takes the value "3" and stays at place 0.
    const JsonValue v = JsonValue::object({{"b", JsonValue::string("1")},
                                           {"a", JsonValue::string("2")},
                                           {"b", JsonValue::string("3")}});
    QCOMPARE(v.members().size(), std::size_t(2));
    QCOMPARE(v.members()[0].key, QStringLiteral("b"));
    QCOMPARE(v.members()[0].value.text(), QStringLiteral("3"));
    QCOMPARE(v.members()[1].key, QStringLiteral("a"));
}

void TestJsonValue::manyKeys()
{
    // A file this size once took half a minute: each key was compared with
    // every earlier one. Only the result is checked here.
    const int count = 80000;
    QByteArray json = "{";
    // The loop leaves ", " after its last member, and the closing k0 completes the list, so 80,001
    // members are written and 80,000 distinct keys remain.
    for (int i = 0; i < count; ++i)
        json += "\"k" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
    json += "\"k0\": \"again\"}";

    const auto v = JsonValue::parse(json);
    QVERIFY(v && v->is_object());
    QCOMPARE(v->members().size(), std::size_t(count));
    QCOMPARE(v->members().front().value.text(), QStringLiteral("again"));
    // Starts at 1 because k0 was given again at the end and no longer holds its own number; it is
    // checked above.
    for (int i = 1; i < count; ++i) {
        const JsonMember &m = v->members()[std::size_t(i)];
        // The message names the first member that differs. Its key and text are put in by a single
        // arg call, so a percent sign inside the key is not taken for a placeholder.
        if (m.key != QStringLiteral("k%1").arg(i) || m.value.text() != QString::number(i))
            QFAIL(qPrintable(
                QStringLiteral("member %1 is %2: %3").arg(i).arg(m.key, m.value.text())));
    }
}

void TestJsonValue::numbersKeepTheirText_data()
{
    QTest::addColumn<QByteArray>("json");
    // Whether the number is whole is judged by its spelling, not its value: 2.0 and 1e5 are
    // expected to be false although both equal an integer.
    QTest::addColumn<bool>("whole");
    QTest::newRow("integer") << QByteArray("42") << true;
    QTest::newRow("zero") << QByteArray("0") << true;
    QTest::newRow("negative") << QByteArray("-3") << true;
    QTest::newRow("negative zero") << QByteArray("-0") << true;
    QTest::newRow("trailing zero") << QByteArray("1.50") << false;
    QTest::newRow("point zero") << QByteArray("2.0") << false;
    QTest::newRow("negative point zero") << QByteArray("-0.0") << false;
    QTest::newRow("exponent") << QByteArray("1e5") << false;
    QTest::newRow("signed capital exponent") << QByteArray("2E+05") << false;
    // A double would turn this into infinity and the next one into zero, so the text could not be
    // recovered from a converted value.
    QTest::newRow("past the largest double") << QByteArray("1e999") << false;
    QTest::newRow("below the smallest double") << QByteArray("-1.5e-999") << false;
    QTest::newRow("thirty digits") << QByteArray("123456789012345678901234567890") << true;
    QTest::newRow("negative thirty digits")
        << QByteArray("-123456789012345678901234567890") << true;
    // This is 2 to the power of 64, one more than an unsigned 64-bit integer can hold.
    QTest::newRow("largest 64-bit plus one") << QByteArray("18446744073709551616") << true;
}

void TestJsonValue::numbersKeepTheirText()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, whole);
    // The brackets show that the number ends at the right byte: one character too many or too few
    // would spoil the closing bracket.
    const auto v = JsonValue::parse("[" + json + "]");
    QVERIFY(v);
    QVERIFY(v->items()[0].is_number());
    QCOMPARE(v->items()[0].text(), QString::fromLatin1(json));
    QCOMPARE(v->items()[0].is_whole_number(), whole);
}

void TestJsonValue::oddNumbersCostNothingElse()
{
    // ExifTool prints such values bare; the rest of its record must survive them.
    const auto v = JsonValue::parse(R"([{"SourceFile": "a.jpg", "Big": 1e999, "Zero": -0,
                                         "Title": "Sea", "Tiny": 4.9e-999}])");
    QVERIFY(v && v->is_array());
    const JsonValue &record = v->items().front();
    // Five members show that the values out of a double's range cost neither their own member nor
    // a neighbour.
    QCOMPARE(record.members().size(), std::size_t(5));
    QCOMPARE(record.find(QStringLiteral("SourceFile"))->text(), QStringLiteral("a.jpg"));
    QCOMPARE(record.find(QStringLiteral("Big"))->text(), QStringLiteral("1e999"));
    QCOMPARE(record.find(QStringLiteral("Zero"))->text(), QStringLiteral("-0"));
    QCOMPARE(record.find(QStringLiteral("Title"))->text(), QStringLiteral("Sea"));
    QCOMPARE(record.find(QStringLiteral("Tiny"))->text(), QStringLiteral("4.9e-999"));
}

void TestJsonValue::strings_data()
{
    // `json` is the inside of a string literal, without its quotation marks.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    // The input is a raw string, so its backslashes reach the parser; the expected text is an
    // ordinary literal in which the compiler resolves them.
    QTest::newRow("short escapes")
        << QByteArray(R"(\"\\\/\b\f\n\r\t)") << QStringLiteral("\"\\/\b\f\n\r\t");
    QTest::newRow("u escapes, either case")
        << QByteArray(R"(\u00e9\u00C9\u0041)") << QStringLiteral(u"éÉA");
    // The length is given because the text has a nul in the middle and would otherwise end there.
    // The input holds the six characters of the escape, not a nul byte.
    QTest::newRow("u escape of nul") << QByteArray(R"(a\u0000b)") << QString::fromUtf16(u"a\0b", 3);
    // The pair is joined as 0x10000 + (0xD83C - 0xD800) * 0x400 + (0xDF0A - 0xDC00), which is
    // 0x1F30A.
    QTest::newRow("surrogate pair")
        << QByteArray(R"(\ud83c\udf0a)") << QStringLiteral(u"\U0001F30A");
    // JSON bars raw characters below 0x20 from strings, and 0x7F lies outside that range.
    QTest::newRow("delete is not a control character")
        << QByteArray("\x7F") << QStringLiteral(u"\u007F");
    QTest::newRow("two, three and four bytes")
        << QByteArray("\xC3\xA9 \xE5\x86\x99 \xF0\x9F\x98\x80") << QStringLiteral(u"é 写 😀");
    // The first and last code points of the two, three and four byte forms, with U+D7FF and U+E000
    // on either side of the surrogates. The rejected rows further down begin just past some of
    // these edges.
    QTest::newRow("edges of each length")
        << QByteArray("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
                      "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")
        << QStringLiteral(u"\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF");
}

void TestJsonValue::strings()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    const auto v = JsonValue::parse("[\"" + json + "\"]");
    QVERIFY(v);
    QVERIFY(v->items()[0].is_string());
    QCOMPARE(v->items()[0].text(), text);
    // The same text as a key.
    const auto o = JsonValue::parse("{\"" + json + "\": 1}");
    QVERIFY(o);
    QCOMPARE(o->members()[0].key, text);
}

void TestJsonValue::topLevelValues_data()
{
    QTest::addColumn<QByteArray>("json");
    // The type travels as an int, which QTest can store and print as it is.
    QTest::addColumn<int>("type");
    QTest::newRow("null") << QByteArray("null") << int(JsonValue::Type::Null);
    QTest::newRow("false") << QByteArray("false") << int(JsonValue::Type::Bool);
    QTest::newRow("number") << QByteArray("7") << int(JsonValue::Type::Number);
    QTest::newRow("string") << QByteArray("\"x\"") << int(JsonValue::Type::String);
    QTest::newRow("empty array") << QByteArray("[]") << int(JsonValue::Type::Array);
    QTest::newRow("empty object") << QByteArray("{}") << int(JsonValue::Type::Object);
    // Space, tab, carriage return and line feed are the four characters JSON allows between
    // tokens.
    QTest::newRow("white space around and inside")
        << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] }\r\n") << int(JsonValue::Type::Object);
}

void TestJsonValue::topLevelValues()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    const auto v = JsonValue::parse(json);
    QVERIFY(v);
    QCOMPARE(int(v->type()), type);
}

void TestJsonValue::depthLimit_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    // Taken from the class, so the rows move with the limit when it is changed.
    const int limit = JsonValue::MAX_DEPTH;
    QTest::newRow("arrays at the limit") << nested_arrays(limit) << true;
    QTest::newRow("arrays one past the limit") << nested_arrays(limit + 1) << false;
    QTest::newRow("objects at the limit") << nested_objects(limit) << true;
    QTest::newRow("objects one past the limit") << nested_objects(limit + 1) << false;
    // A scalar adds no level of its own, neither for the parser's limit nor for depth_of, so this
    // row still counts as exactly the limit.
    QTest::newRow("one scalar at the limit")
        << QByteArray(limit, '[') + "1" + QByteArray(limit, ']') << true;
    // Deep enough to have overflowed the call stack when it was built, copied
    // or destroyed recursively.
    QTest::newRow("300,000 arrays") << nested_arrays(300000) << false;
    QTest::newRow("300,000 objects") << nested_objects(300000) << false;
    QTest::newRow("300,000 arrays, never closed") << QByteArray(300000, '[') << false;
}

void TestJsonValue::depthLimit()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    const std::optional<JsonValue> v = JsonValue::parse(json);
    QCOMPARE(v.has_value(), accepted);
    if (!accepted)
        return;
    // This holds because each accepted row is built exactly as deep as the limit. An accepted row
    // of another depth would need its own expected value.
    QCOMPARE(depth_of(*v), JsonValue::MAX_DEPTH);
    // Copying the tree, and destroying both trees when the function ends, is part of the test at
    // the greatest depth allowed.
    const JsonValue copy = *v;
    QCOMPARE(depth_of(copy), JsonValue::MAX_DEPTH);
}

void TestJsonValue::rejectsInvalid_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("white space only") << QByteArray(" \n\t ");
    // The parser does not skip a byte-order mark, so a caller that may meet one has to remove it
    // first.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("two values") << QByteArray("[1] [2]");
    QTest::newRow("warning before") << QByteArray("Warning: x\n[{}]");
    // U+00A0 counts as white space in Unicode but not in JSON.
    QTest::newRow("no-break space around") << QByteArray("\xC2\xA0[1]");

    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("bare point") << QByteArray("[1.]");
    QTest::newRow("no integer part") << QByteArray("[.5]");
    QTest::newRow("plus sign") << QByteArray("[+1]");
    QTest::newRow("minus alone") << QByteArray("[-]");
    QTest::newRow("empty exponent") << QByteArray("[1e]");
    QTest::newRow("signed empty exponent") << QByteArray("[1e+]");
    QTest::newRow("hexadecimal") << QByteArray("[0x10]");
    QTest::newRow("NaN") << QByteArray("[NaN]");
    QTest::newRow("Infinity") << QByteArray("[-Infinity]");

    QTest::newRow("literal cut short") << QByteArray("[tru]");
    QTest::newRow("literal in capitals") << QByteArray("[True]");
    QTest::newRow("literal too long") << QByteArray("[nulll]");

    QTest::newRow("comma after last item") << QByteArray("[1,]");
    QTest::newRow("comma before first item") << QByteArray("[,1]");
    QTest::newRow("comma after last member") << QByteArray(R"({"a": 1,})");
    QTest::newRow("no comma") << QByteArray("[1 2]");
    QTest::newRow("key without value") << QByteArray(R"({"a"})");
    QTest::newRow("no colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("bare key") << QByteArray("{a: 1}");
    QTest::newRow("single quotes") << QByteArray("{'a': 1}");
    QTest::newRow("number as key") << QByteArray("{1: 1}");
    QTest::newRow("mismatched brackets") << QByteArray("[1}");
    QTest::newRow("array never closed") << QByteArray("[1");
    QTest::newRow("object never closed") << QByteArray(R"({"a": 1)");
    QTest::newRow("string never closed") << QByteArray("[\"abc");
    QTest::newRow("comment") << QByteArray("[1] // note");

    QTest::newRow("raw tab in string") << QByteArray("[\"a\tb\"]");
    QTest::newRow("raw line feed in string") << QByteArray("[\"a\nb\"]");
    // The length of 7 is needed because a byte array made from a plain C string stops at the first
    // nul, which would leave an unclosed string instead.
    QTest::newRow("raw nul in string") << QByteArray("[\"a\0b\"]", 7);
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])");
    QTest::newRow("short u escape") << QByteArray(R"(["\u12"])");
    QTest::newRow("u escape not hex") << QByteArray(R"(["\u12G4"])");
    QTest::newRow("capital U escape") << QByteArray(R"(["\U0041"])");
    // The next five rows break a surrogate pair in different ways; an escape for a high surrogate
    // is valid only with a low one directly after it.
    QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud83c"])");
    QTest::newRow("high surrogate, then a letter") << QByteArray(R"(["\ud83cx"])");
    QTest::newRow("high surrogate, then not a low one") << QByteArray(R"(["\ud83c\u0041"])");
    QTest::newRow("two high surrogates") << QByteArray(R"(["\ud83c\ud83c"])");
    QTest::newRow("lone low surrogate") << QByteArray(R"(["\udf0a"])");

    QTest::newRow("bad utf-8") << QByteArray("[\"\xFF\"]");
    QTest::newRow("stray continuation byte") << QByteArray("[\"\x80\"]");
    // This and the next two rows spell the slash, U+002F, in more bytes than it needs; UTF-8
    // allows only the shortest form.
    QTest::newRow("overlong two bytes") << QByteArray("[\"\xC0\xAF\"]");
    QTest::newRow("overlong three bytes") << QByteArray("[\"\xE0\x80\xAF\"]");
    QTest::newRow("overlong four bytes") << QByteArray("[\"\xF0\x80\x80\xAF\"]");
    // These bytes would decode to U+D800, one past the U+D7FF that the accepted strings include.
    QTest::newRow("encoded surrogate") << QByteArray("[\"\xED\xA0\x80\"]");
    // Decodes to 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("[\"\xF4\x90\x80\x80\"]");
    QTest::newRow("lead byte F5") << QByteArray("[\"\xF5\x80\x80\x80\"]");
    // E2 calls for two more bytes and has one, so the closing quote must not be swallowed as the
    // third.
    QTest::newRow("sequence cut by the quote") << QByteArray("[\"\xE2\x82\"]");
    QTest::newRow("sequence cut by the end") << QByteArray("[\"\xE2\x82");
    QTest::newRow("bad utf-8 in a key") << QByteArray("{\"\xC3\": 1}");
}

void TestJsonValue::rejectsInvalid()
{
    QFETCH(QByteArray, json);
    // Only the refusal is seen here, not its reason, so a new row should be wrong in just the one
    // way its name says.
    QVERIFY(!JsonValue::parse(json));
}

void TestJsonValue::quotes()
{
    QCOMPARE(json_quote(QStringLiteral("a\"b\\c\u0001\n\tCafé")),
             QStringLiteral("\"a\\\"b\\\\c\\u0001\\n\\tCafé\""));
}

// Runs with a QCoreApplication, so no display is needed. The generated file has to be included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_jsonvalue.moc"
