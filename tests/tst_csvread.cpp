// Reading CSV files as spreadsheets and stock agencies save them: the text's
// encoding, the delimiter, the quoting rules with their line breaks, and
// faults named by the line a text editor shows them on.
#include "core/csvread.h"

#include <QTest>

// The "encoding" column stores this enum in Qt's meta-type system, which is how test data is kept
// and fetched.
Q_DECLARE_METATYPE(CsvTable::Encoding)

namespace {
// Records as one text: fields joined by '|', records by '/'.
QString flat(const CsvTable &table)
{
    // Neither separator is escaped, so expected texts stay unambiguous only while the test fields
    // hold no '|' and no '/'. No records and one record with a single empty field both give an
    // empty string.
    QStringList records;
    for (const QStringList &record : table.records)
        records << record.join(QLatin1Char('|'));
    return records.join(QLatin1Char('/'));
}
} // namespace

// Qt Test runs each slot that has a _data() partner once for each row the partner adds, and the
// others once.
class TestCsvRead final : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void findsDelimiter_data();
    void findsDelimiter();
    void parses_data();
    void parses();
    void faultsNameTheLine_data();
    void faultsNameTheLine();
    void semicolonWindows1252File();
    void strayByteLineIsNamed();
};

void TestCsvRead::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<CsvTable::Encoding>("encoding");
    // C3 A9 is one character in UTF-8, so five bytes become four characters.
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9") << QStringLiteral("Caf\u00e9")
                           << CsvTable::Encoding::Utf8;
    // The mark stands in a literal of its own because a hex escape takes every hex digit that
    // follows: 'C', 'a' and 'f' would otherwise join \xBF.
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF"
                      "Caf\xC3\xA9")
        << QStringLiteral("Caf\u00e9") << CsvTable::Encoding::Utf8WithBom;
    // 0xE9 alone is not UTF-8; 0x80 and 0x9C are where Windows-1252 and
    // Latin-1 differ.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x80 \x9C")
                                  << QStringLiteral("Caf\u00e9 \u20ac \u0153")
                                  << CsvTable::Encoding::Windows1252;
    // A UTF-8 file with one stray Windows-1252 byte: its UTF-8 lines stay
    // UTF-8, only the stray line is read as Windows-1252.
    QTest::newRow("UTF-8 with a stray Windows-1252 line")
        << QByteArray("Caf\xC3\xA9\nna\xEFve\nCaf\xC3\xA9")
        << QStringLiteral("Caf\u00e9\nna\u00efve\nCaf\u00e9") << CsvTable::Encoding::Mixed;
    // Lines of plain ASCII say nothing of the encoding.
    QTest::newRow("Windows-1252 with ASCII lines")
        << QByteArray("title\nCaf\xE9") << QStringLiteral("title\nCaf\u00e9")
        << CsvTable::Encoding::Windows1252;
    // The length is passed because the text holds zero bytes, at which a plain C string would end.
    // Two bytes of mark and two characters of two bytes each make 6.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "C\0\xE9\0",
                                             6)
                               << QStringLiteral("C\u00e9") << CsvTable::Encoding::Utf16;
    QTest::newRow("empty") << QByteArray() << QString() << CsvTable::Encoding::Utf8;
}

void TestCsvRead::decodes()
{
    QFETCH(QByteArray, bytes);
    // Preset to the value only the UTF-16 row expects, so in the other rows the check fails unless
    // decode() sets it.
    CsvTable::Encoding encoding = CsvTable::Encoding::Utf16;
    QTEST(CsvRead::decode(bytes, &encoding), "text");
    QTEST(encoding, "encoding");
}

void TestCsvRead::findsDelimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    // The second line has three semicolons against two commas, so the right answer has to come
    // from the header line.
    QTest::newRow("comma") << "Filename,Title,Keywords\na;b;c;d,x,y"
                           << ",";
    QTest::newRow("semicolon") << "Filename;Title;Keywords\na,b,c,d;x;y"
                               << ";";
    QTest::newRow("tab") << "Filename\tTitle\tKeywords"
                         << "\t";
    // The header's quoted names may hold other delimiters.
    QTest::newRow("quoted ones do not count") << "\"a,b,c\";\"d,e\";f"
                                              << ";";
    // With no delimiter in the header, the comma is the fallback.
    QTest::newRow("one column") << "Filename\nx.jpg"
                                << ",";
}

void TestCsvRead::findsDelimiter()
{
    QFETCH(QString, text);
    // QTEST compares values of the column's own type, so the result is turned into a QString
    // first.
    QTEST(QString(CsvRead::detect_delimiter(text)), "delimiter");
}

void TestCsvRead::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QList<int>>("lines");
    // "lines" holds the line each record starts on. The line break at the end of the text adds no
    // empty record.
    QTest::newRow("plain, LF") << "a,b\nc,d\n"
                               << "a|b/c|d" << QList<int>{1, 2};
    // CR LF counts as one line break and so does a lone CR. The last record counts without a line
    // break after it.
    QTest::newRow("CR LF and CR") << "a,b\r\nc,d\re,f"
                                  << "a|b/c|d/e|f" << QList<int>{1, 2, 3};
    QTest::newRow("quoted delimiter and doubled quotes") << "\"x, y\",\"say \"\"hi\"\"\"\n"
                                                         << "x, y|say \"hi\"" << QList<int>{1};
    QTest::newRow("line breaks inside quotes") << "a,\"one\r\ntwo\nthree\"\nb,c"
                                               << "a|one\r\ntwo\nthree/b|c" << QList<int>{1, 4};
    QTest::newRow("empty fields and lines") << "a,,\n\n,b,\n"
                                            << "a||/|b|" << QList<int>{1, 3};
    // A quote opens a quoted value only at the start of a field; later on it is an ordinary
    // character.
    QTest::newRow("quote inside a plain value") << "12\" print,b"
                                                << "12\" print|b" << QList<int>{1};
    QTest::newRow("empty quoted value") << "\"\",b"
                                        << "|b" << QList<int>{1};
}

void TestCsvRead::parses()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    const CsvTable table = CsvRead::parse(text, QLatin1Char(','));
    // Checked first so that a fault prints its message instead of a bare mismatch of records.
    QVERIFY2(table.ok(), qPrintable(table.error));
    QTEST(flat(table), "records");
    QCOMPARE(QList<int>(table.lines.begin(), table.lines.end()), lines);
}

void TestCsvRead::faultsNameTheLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QString many;
    for (int i = 1; i < 14; ++i)
        many += QStringLiteral("f%1.jpg,t\n").arg(i);
    QTest::newRow("never closed") << many + "f14.jpg,\"Title\n"
                                  << "Line 14: a quoted value is never closed";
    QTest::newRow("never closed, after a value with line breaks")
        << "a,\"1\n2\r\n3\"\nb,\"open"
        << "Line 4: a quoted value is never closed";
    QTest::newRow("text after the closing quote")
        << "a,b\nc,\"d\"e,f"
        << "Line 2: text follows the closing quote of a value";
}

void TestCsvRead::faultsNameTheLine()
{
    QFETCH(QString, text);
    const CsvTable table = CsvRead::parse(text, QLatin1Char(','));
    QTEST(table.error, "error");
    // A fault drops the records read before it too, such as the thirteen good lines of the first
    // row.
    QVERIFY(table.records.empty());
}

void TestCsvRead::strayByteLineIsNamed()
{
    const CsvTable table = CsvRead::read("Filename,Title\na.jpg,Caf\xC3\xA9\nb.jpg,na\xEFve\n");
    QCOMPARE(table.encoding, CsvTable::Encoding::Mixed);
    // Lines are counted from 1 with the header included, so the stray byte in the third line gives
    // 3.
    QCOMPARE(table.windows1252_lines, std::vector<int>{3});
    QCOMPARE(table.records.at(1).at(1), QStringLiteral("Caf\u00e9"));
    QCOMPARE(table.records.at(2).at(1), QStringLiteral("na\u00efve"));
    // Read as Windows-1252 throughout, only the UTF-8 line reads otherwise.
    const std::vector<CsvDifference> found = CsvRead::differences(
        table, CsvRead::read_windows1252("Filename,Title\na.jpg,Caf\xC3\xA9\nb.jpg,na\xEFve\n"));
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].line, 2);
    QCOMPARE(found[0].first, QStringLiteral("Caf\u00e9"));
    // Read one by one, the bytes C3 and A9 become two characters where UTF-8 had one.
    QCOMPARE(found[0].second, QStringLiteral("Caf\u00c3\u00a9"));
}

void TestCsvRead::semicolonWindows1252File()
{
    // As an older spreadsheet saves it where the list separator is ';'.
    const QByteArray bytes("Filename;Title;Keywords\r\n"
                           "a.jpg;Caf\xE9 au lait;\"caf\xE9; cr\xE8me\"\r\n");
    const CsvTable table = CsvRead::read(bytes);
    QVERIFY(table.ok());
    QCOMPARE(table.encoding, CsvTable::Encoding::Windows1252);
    QCOMPARE(table.delimiter, QChar(u';'));
    // The last value is quoted, so its semicolon stays in the text and the record keeps three
    // fields.
    QCOMPARE(flat(table), QStringLiteral("Filename|Title|Keywords/a.jpg|Caf\u00e9 au "
                                         "lait|caf\u00e9; cr\u00e8me"));
}

QTEST_GUILESS_MAIN(TestCsvRead)
#include "tst_csvread.moc"
