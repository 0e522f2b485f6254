#include "metadata/jsonvalue.h"

#include <QTest>

class TestJsonValue final : public QObject
{
    Q_OBJECT
private slots:
    void keepsOrderAndLastDuplicate();
    void numbersKeepTheirText_data();
    void numbersKeepTheirText();
    void rejectsInvalid_data();
    void rejectsInvalid();
    void quotes();
};

void TestJsonValue::keepsOrderAndLastDuplicate()
{
    const auto v = JsonValue::parse(R"({"b": 1, "a": [true, null], "b": "x"})");
    QVERIFY(v && v->is_object());
    QCOMPARE(v->members().size(), std::size_t(2));
    QCOMPARE(v->members()[0].key, QStringLiteral("b"));
    QCOMPARE(v->members()[0].value.text(), QStringLiteral("x"));
    QCOMPARE(v->members()[1].key, QStringLiteral("a"));
    QVERIFY(v->members()[1].value.items()[0].bool_value());
    QVERIFY(v->members()[1].value.items()[1].is_null());
}

void TestJsonValue::numbersKeepTheirText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::newRow("integer") << QByteArray("42") << "42" << true;
    QTest::newRow("negative") << QByteArray("-3") << "-3" << true;
    QTest::newRow("trailing zero") << QByteArray("1.50") << "1.50" << false;
    QTest::newRow("point zero") << QByteArray("2.0") << "2.0" << false;
    QTest::newRow("exponent") << QByteArray("1e5") << "1e5" << false;
    QTest::newRow("thirty digits")
        << QByteArray("123456789012345678901234567890") << "123456789012345678901234567890" << true;
}

void TestJsonValue::numbersKeepTheirText()
{
    QFETCH(QByteArray, json);
    const auto v = JsonValue::parse("[" + json + "]");
    QVERIFY(v);
    QVERIFY(v->items()[0].is_number());
    QTEST(v->items()[0].text(), "text");
    QTEST(v->items()[0].is_whole_number(), "whole");
}

void TestJsonValue::rejectsInvalid_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("bad utf-8") << QByteArray("[\"\xFF\"]");
    QTest::newRow("warning before") << QByteArray("Warning: x\n[{}]");
}

void TestJsonValue::rejectsInvalid()
{
    QFETCH(QByteArray, json);
    QVERIFY(!JsonValue::parse(json));
}

void TestJsonValue::quotes()
{
    QCOMPARE(json_quote(QStringLiteral("a\"b\\c\u0001\n\tCafé")),
             QStringLiteral("\"a\\\"b\\\\c\\u0001\\n\\tCafé\""));
}

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_jsonvalue.moc"
