/*
 * Checks how a tags text is counted, cut to a limit and walked piece by piece, with tables of
 * fixed cases and a run of generated texts. Commas, semicolons and line feeds delimit tags in all
 * three. A carriage return is white space to the count and the walk, but the cut first turns it
 * into a line feed, so there it delimits. The generated run therefore normalizes a text before
 * counting its tags, and holds the cut to rules instead of listed results.
 */
#include "core/tagrules.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The reference line-break normalization the cut promises to keep a prefix of.
QString normalized(QString text)
{
    // CR LF pairs go first; with the lone CR replaced first, each pair would become two line
    // feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Escapes line breaks and tabs so that a failure message shows the exact text on one line.
QString visible(QString text)
{
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class TestTagRules final : public QObject
{
    Q_OBJECT
private slots:
    void countTags_data();
    void countTags();
    void enforceTagsLimit_data();
    void enforceTagsLimit();
    void enforceHoldsItsPromisesOnGeneratedTexts();
    void piecesOfATagsText_data();
    void piecesOfATagsText();
};

void TestTagRules::countTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tags");
    QTest::newRow("all three delimiters") << "a, b; c\nd" << 4;
    QTest::newRow("only delimiters and blanks") << ", ;\n , " << 0;
    QTest::newRow("spaces do not delimit") << "a b c" << 1;
    QTest::newRow("empty piece between commas") << "a,,b" << 2;
    // The CR stays on the piece "a" and is trimmed there as white space.
    QTest::newRow("CR LF splits through its LF") << "a\r\nb" << 2;
    QTest::newRow("lone CR is white space") << "a\rb" << 1;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("tab and no-break space are trimmed") << "a,\t\u00a0,b" << 2;
    QTest::newRow("case and duplicates count") << "A, a, a" << 3;
}

void TestTagRules::countTags()
{
    QFETCH(QString, text);
    QTEST(count_tags(text), "tags");
}

void TestTagRules::enforceTagsLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max_tags");
    QTest::addColumn<QString>("result");
    QTest::newRow("third tag goes at the end") << "a, b, c" << 2 << "a, b";
    QTest::newRow("walk stops after third tag") << "a, b, c, d" << 2 << "a, b";
    QTest::newRow("exactly at the limit") << "a, b" << 2 << "a, b";
    // At the limit the delimiter after the last tag goes too; below it, as in the next case, it
    // stays.
    QTest::newRow("trailing comma at the limit") << "a, b," << 2 << "a, b";
    QTest::newRow("below the limit unchanged") << "a," << 2 << "a,";
    QTest::newRow("semicolons") << "a;b;c" << 1 << "a";
    QTest::newRow("line feeds") << "one\ntwo\nthree" << 2 << "one\ntwo";
    QTest::newRow("tag with spaces") << "x, y z, w" << 2 << "x, y z";
    QTest::newRow("space and comma trail the cut") << "a, b ,c" << 2 << "a, b";
    QTest::newRow("empty and blank pieces") << "a,, ,b" << 1 << "a";
    QTest::newRow("tab and line feed trail") << "a, b,\t\n" << 2 << "a, b";
    QTest::newRow("CR LF normalized below limit") << "a\r\nb\r\nc" << 5 << "a\nb\nc";
    // Normalized to "a\nb\nc", the text holds three tags and is cut to two; count_tags() on the
    // raw text would take "b\rc" for one tag.
    QTest::newRow("lone CR delimits") << "a\r\nb\rc" << 2 << "a\nb";
    QTest::newRow("no tags at all") << ",,;" << 1 << ",,;";
    QTest::newRow("duplicates") << "a, a, a" << 2 << "a, a";
    QTest::newRow("empty") << "" << 3 << "";
    // The no-break space is blank to the count, so this is one tag, but trimming the end stops at
    // it and the comma before it stays.
    QTest::newRow("no-break space is not trimmed from the end") << "a,\u00a0" << 1 << "a,\u00a0";
    QTest::newRow("leading white space of first tag kept") << "  a, b, c" << 1 << "  a";
}

void TestTagRules::enforceTagsLimit()
{
    QFETCH(QString, text);
    QFETCH(int, max_tags);
    QTEST(enforce_tags_limit(text, max_tags), "result");
}

void TestTagRules::enforceHoldsItsPromisesOnGeneratedTexts()
{
    const QString alphabet = QStringLiteral("abcXY  \t,;\n\r");
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 4000; ++i) {
        QString text;
        const int length = random.bounded(0, 32);
        for (int j = 0; j < length; ++j)
            text.append(alphabet.at(random.bounded(alphabet.size())));
        // The upper bound is exclusive: limits run from 1 to 5, lengths from 0 to 31.
        const int limit = random.bounded(1, 6);

        const QString norm = normalized(text);
        const QString result = enforce_tags_limit(text, limit);
        const int before = count_tags(norm);
        const int after = count_tags(result);
        const QByteArray where =
            (visible(text) + QStringLiteral(" limit %1 -> ").arg(limit) + visible(result)).toUtf8();

        // The cut may only drop characters from the end, never alter or skip any.
        QVERIFY2(norm.startsWith(result), where.constData());
        QVERIFY2(after <= limit, where.constData());
        // Over the limit, exactly the allowed number must remain, so no tag is lost needlessly.
        if (before > limit)
            QVERIFY2(after == limit, where.constData());
        // Strictly below: at the limit itself trailing delimiters may go, as "a, b," with 2 gives
        // "a, b".
        if (before < limit)
            QVERIFY2(result == norm, where.constData());
        // Cutting a second time must change nothing.
        QVERIFY2(enforce_tags_limit(result, limit) == result, where.constData());
    }
}

void TestTagRules::piecesOfATagsText_data()
{
    // Each piece as "begin-tag begin-tag end-end": the walk that renaming and
    // the duplicate marks stand on.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("empty: one piece without a tag") << ""
                                                    << "0-0-0-0";
    QTest::newRow("one tag") << "fox"
                             << "0-0-3-3";
    // The end is the delimiter's own position and the next piece begins one further: the comma at
    // 3 ends the first, the second starts at 4. The closing ";" leaves an empty piece at 7.
    QTest::newRow("spaces around, a delimiter last") << " a , b;"
                                                     << "0-1-2-3 4-5-6-6 7-7-7-7";
    // A blank piece has an empty core placed at its end: 3-3 within 2 to 3.
    QTest::newRow("a blank piece between line feeds") << "x\n \n y"
                                                      << "0-0-1-1 2-3-3-3 4-5-6-6";
    QTest::newRow("a CR is white space, not a delimiter") << "a\r\nb"
                                                          << "0-0-1-2 3-3-4-4";
}

void TestTagRules::piecesOfATagsText()
{
    QFETCH(QString, text);
    QStringList pieces;
    for_each_tag_piece(text, [&pieces](const TagPiece &at) {
        pieces << QStringLiteral("%1-%2-%3-%4")
                      .arg(at.begin)
                      .arg(at.core_begin)
                      .arg(at.core_end)
                      .arg(at.end);
    });
    QTEST(pieces.join(QLatin1Char(' ')), "pieces");
}

// Only strings are handled here, so no application object is created.
QTEST_APPLESS_MAIN(TestTagRules)
#include "tst_tagrules.moc"
