/*
 * Checks encode_windows1251 in three ways: against bytes written out by hand, with characters the
 * code page lacks, and against Qt's own codec where there is one. The function returns an
 * optional, so a refusal is told apart from an empty result.
 */
#include "metadata/windows1251.h"

#include <QStringDecoder>
#include <QTest>

class TestWindows1251 final : public QObject
{
    Q_OBJECT
private slots:
    void encodes_data();
    void encodes();
    void refuses_data();
    void refuses();
    void agreesWithSystemCodec();
};

void TestWindows1251::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii and controls") << QStringLiteral("A z\n\x7f") << QByteArray("A z\n\x7f");
    QTest::newRow("cyrillic alphabet ends")
        << QStringLiteral("АЯаяЁё") << QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8");
    // Picks bytes from 0x80 to 0xBF, where symbols and letters are mixed and no single offset from
    // Unicode fits: € is 0x88, № is 0xB9.
    QTest::newRow("upper half symbols") << QStringLiteral("Ђ\u201A€\u2122џ\u00A0Ў№ї")
                                        << QByteArray("\x80\x82\x88\x99\x9F\xA0\xA1\xB9\xBF");
}

void TestWindows1251::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> encoded = encode_windows1251(text);
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
}

void TestWindows1251::refuses_data()
{
    QTest::addColumn<QString>("text");
    // U+0098 would be the Latin-1 reading of the undefined byte 0x98.
    QTest::newRow("nothing maps to 0x98") << QStringLiteral("a\u0098");
    // One character that doesn't fit refuses the whole text, though "Caf" alone would encode.
    QTest::newRow("latin letter outside the page") << QStringLiteral("Café");
    QTest::newRow("chinese") << QStringLiteral("中文");
    QTest::newRow("emoji") << QStringLiteral("Ok \U0001F600");
}

void TestWindows1251::refuses()
{
    QFETCH(QString, text);
    QVERIFY(!encode_windows1251(text));
}

void TestWindows1251::agreesWithSystemCodec()
{
    // An independent table to compare against, where Qt was built with one.
    QStringDecoder system_codec("windows-1251");
    if (!system_codec.isValid())
        QSKIP("Qt offers no windows-1251 codec here");
    // Goes backwards from byte to character to byte: 0xC0 decodes to А, which must encode to 0xC0
    // again. 0x98 is left out because it has no character to start from.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (byte == 0x98)
            continue;
        const QString character = system_codec.decode(QByteArray(1, char(byte)));
        const std::optional<QByteArray> encoded = encode_windows1251(character);
        QVERIFY2(encoded && *encoded == QByteArray(1, char(byte)),
                 qPrintable(QStringLiteral("byte 0x%1").arg(byte, 2, 16)));
    }
}

QTEST_GUILESS_MAIN(TestWindows1251)
#include "tst_windows1251.moc"
