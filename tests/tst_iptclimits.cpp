// IPTC holds a title, a keyword and a description only up to a size in bytes.
// Save writes the beginning that fits into IPTC and the whole value into XMP
// and the Windows fields; the check that finds a file up to date, the picks
// and the look at whether the places agree all take that beginning for the
// value. The last tests go through the window with the real ExifTool.
#include "app/tessarinwindow.h"
#include "core/iptcnote.h"
#include "metadata/filestamp.h"
#include "metadata/iptclimits.h"
#include "metadata/saveargs.h"
#include "support/fixturewriter.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Encoding = IptcLimits::Encoding;

const QString ACUTE = QStringLiteral("\u0301");
const QString EMOJI = QStringLiteral("\U0001F6A2"); // four bytes in UTF-8

QString ascii(int count)
{
    return QString(count, QLatin1Char('a'));
}

// A 97-byte title whose 64th byte falls inside "é": a cut by bytes alone
// would split the letter's two bytes.
const QString LONG_TITLE = QStringLiteral("Fishing boats resting in the harbor of an old town at "
                                          "dusk, Caf\u00E9 lights on the pier, gulls above");
// A tag of 71 bytes.
const QString LONG_TAG =
    QStringLiteral("harbour at dusk with fishing boats and the lights of the old pier ahead");
// The title as another program cuts it, at a character boundary but between a
// letter and its accent: 63 letters, "e", then the accent.
const QString ACCENTED_TITLE =
    ascii(62) + QStringLiteral(" e") + ACUTE + QStringLiteral(" and more");

// The value of the tag's last line: a list's first line only empties it.
QString iptc_line(const QStringList &lines, const QString &tag)
{
    for (const QString &line : QList(lines.rbegin(), lines.rend())) {
        if (line.startsWith(QLatin1Char('-') + tag + QLatin1Char('=')))
            return line.mid(tag.size() + 2);
    }
    return QStringLiteral("(none)");
}

} // namespace

class TestIptcLimits final : public QObject
{
    Q_OBJECT

private slots:
    void cut_data();
    void cut();
    void isCutOf_data();
    void isCutOf();
    void saveWritesTheCutIntoIptcOnly();
    void noteSaysWhatIptcLeavesOut();
    void longValuesRoundTrip();
    void cutsOtherProgramsMade();
};

void TestIptcLimits::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max_bytes");
    QTest::addColumn<bool>("single_byte");
    QTest::addColumn<QString>("cut");

    QTest::newRow("fits") << ascii(64) << 64 << false << ascii(64);
    QTest::newRow("ASCII") << ascii(97) << 64 << false << ascii(64);
    QTest::newRow("two-byte letter across the limit")
        << ascii(63) + QStringLiteral("\u00E9x") << 64 << false << ascii(63);
    QTest::newRow("two-byte letter up to the limit")
        << ascii(62) + QStringLiteral("\u00E9x") << 64 << false
        << ascii(62) + QStringLiteral("\u00E9");
    QTest::newRow("emoji across the limit") << ascii(62) + EMOJI << 64 << false << ascii(62);
    QTest::newRow("letter keeps its accent")
        << ascii(62) + QStringLiteral("e") + ACUTE << 64 << false << ascii(62);
    QTest::newRow("white space at the end dropped")
        << ascii(62) + QStringLiteral("   bbbbb") << 64 << false << ascii(62);
    QTest::newRow("legacy code page: a byte a letter")
        << QString(70, QChar(0x00E9)) << 64 << true << QString(64, QChar(0x00E9));
}

void TestIptcLimits::cut()
{
    QFETCH(QString, text);
    QFETCH(int, max_bytes);
    QFETCH(bool, single_byte);
    QFETCH(QString, cut);
    const Encoding encoding = single_byte ? Encoding::SingleByte : Encoding::Utf8;
    QCOMPARE(IptcLimits::cut(text, max_bytes, encoding), cut);
    QVERIFY(IptcLimits::byte_size(cut, encoding) <= max_bytes);
    QVERIFY(IptcLimits::is_cut_of(cut, text, max_bytes, encoding));
}

void TestIptcLimits::isCutOf_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<bool>("expected");

    const QString accented = ascii(63) + QStringLiteral("e") + ACUTE + QStringLiteral("xyz");
    QTest::newRow("a fitting value, itself")
        << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("a fitting value, cut") << QStringLiteral("ab") << QStringLiteral("abc") << false;
    QTest::newRow("cut at the byte limit") << ascii(64) << ascii(97) << true;
    QTest::newRow("cut between a letter and its accent")
        << ascii(63) + QStringLiteral("e") << accented << true;
    QTest::newRow("cut before the accented letter") << ascii(63) << accented << true;
    QTest::newRow("cut before white space")
        << ascii(60) << ascii(60) + QStringLiteral("    bbbbbbbb") << true;
    QTest::newRow("a shorter beginning") << ascii(40) << ascii(97) << false;
    QTest::newRow("not a beginning") << QStringLiteral("b") + ascii(63) << ascii(97) << false;
    QTest::newRow("longer than the limit") << ascii(65) << ascii(97) << false;
    QTest::newRow("half of an emoji")
        << ascii(62) + EMOJI.left(1) << ascii(62) + EMOJI + QStringLiteral("x") << false;
    // A block in its legacy code page holds 64 letters, however many bytes
    // they take in UTF-8.
    QTest::newRow("legacy code page")
        << QString(64, QChar(0x00E9)) << QString(70, QChar(0x00E9)) << true;
}

void TestIptcLimits::isCutOf()
{
    QFETCH(QString, held);
    QFETCH(QString, whole);
    QFETCH(bool, expected);
    QCOMPARE(IptcLimits::is_cut_of_any(held, whole, 64), expected);
}

void TestIptcLimits::saveWritesTheCutIntoIptcOnly()
{
    const QString description = QString(700, QChar(0x20AC)); // 2,100 bytes
    const QStringList lines = SaveArguments::argument_lines(
        LONG_TITLE, description, QStringLiteral("short, ") + LONG_TAG, QStringLiteral("/p.jpg"));
    const QString cut_title = IptcLimits::cut(LONG_TITLE, 64);
    QVERIFY(LONG_TITLE.startsWith(cut_title));
    QCOMPARE(IptcLimits::byte_size(cut_title), 63);
    QCOMPARE(iptc_line(lines, "IPTC:ObjectName"), cut_title);
    QCOMPARE(iptc_line(lines, "XMP-dc:Title-x-default"), LONG_TITLE);
    QCOMPARE(iptc_line(lines, "XPTitle"), LONG_TITLE);
    QCOMPARE(iptc_line(lines, "IPTC:Caption-Abstract"), QString(666, QChar(0x20AC)));
    QCOMPARE(iptc_line(lines, "XMP-dc:Description-x-default"), description);
    QCOMPARE(iptc_line(lines, "IPTC:Keywords").split(", "),
             QStringList({"short", IptcLimits::cut(LONG_TAG, 64)}));
    QCOMPARE(iptc_line(lines, "XMP-dc:Subject").split(", "), QStringList({"short", LONG_TAG}));
    // A headline the title came from is cut to the headline's limit.
    ReadFacts headline;
    headline.title_tags = {"IPTC:Headline"};
    const QString long_headline = ascii(300);
    QCOMPARE(iptc_line(SaveArguments::argument_lines(long_headline, {}, {}, "/p.jpg", headline),
                       "IPTC:Headline"),
             ascii(256));
}

void TestIptcLimits::noteSaysWhatIptcLeavesOut()
{
    RowData row;
    row.title = LONG_TITLE;
    row.tags = QStringLiteral("short, ") + LONG_TAG;
    QCOMPARE(
        IptcNote::note(row, RowField::Title, DEFAULT_LIMITS),
        QStringLiteral("IPTC holds only the first 64 bytes of a title, and this one has 97: "
                       "IPTC gets it up to \u201C\u2026an old town at dusk, Caf\u201D. XMP and "
                       "the Windows fields hold it whole."));
    QCOMPARE(
        IptcNote::note(row, RowField::Tags, DEFAULT_LIMITS),
        QStringLiteral("IPTC holds only the first 64 bytes of a tag, so it gets 1 tag cut short: "
                       "\u201Charbour at dusk with fis\u2026\u201D. XMP and the Windows fields "
                       "hold every tag whole."));
    QVERIFY(IptcNote::note(row, RowField::Description, DEFAULT_LIMITS).isEmpty());
    // What Save writes counts: a title past the row's limit is cut to it first.
    Limits short_title = DEFAULT_LIMITS;
    short_title.title = 60;
    QVERIFY(IptcNote::note(row, RowField::Title, short_title).isEmpty());
}

void TestIptcLimits::longValuesRoundTrip()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath("photo.jpg");
    QVERIFY(write_test_image(jpg));

    {
        TessarinWindow window;
        add_files_and_wait(window, {jpg});
        const RowWidgets &row = window.ui().table->show_row(0);
        row.title->setPlainText(LONG_TITLE);
        row.tags->setPlainText(QStringLiteral("short, ") + LONG_TAG);
        QVERIFY(window.ui().table->show_row(0).title->toolTip().contains(
            "IPTC holds only the first 64 bytes of a title"));
        QStringList messages;
        collect_messages(messages, &window);
        save_and_wait(window);
    }
    const QString validated = run_system_exiftool({"-validate", "-warning", "-a", jpg});
    QVERIFY2(!validated.contains("too long"), qPrintable(validated));
    QCOMPARE(run_system_exiftool({"-s3", "-IPTC:ObjectName", jpg}).trimmed(),
             IptcLimits::cut(LONG_TITLE, 64));
    QCOMPARE(run_system_exiftool({"-s3", "-XMP-dc:Title", jpg}).trimmed(), LONG_TITLE);

    // Read again, the row shows the whole values, the places agree, and a
    // Save finds the file holding them already.
    TessarinWindow again;
    add_files_and_wait(again, {jpg});
    const RowData &read = again.rows().front();
    QCOMPARE(read.title, LONG_TITLE);
    QCOMPARE(SaveArguments::_parse_tags(read.tags), QStringList({"short", LONG_TAG}));
    QVERIFY(read.facts.disagreeing_places.empty());
    const FileStamp before = file_stamp(jpg);
    QStringList messages;
    collect_messages(messages, &again);
    save_and_wait(again);
    QVERIFY2(file_stamp(jpg) == before, qPrintable(messages.join('\n')));
}

void TestIptcLimits::cutsOtherProgramsMade()
{
    // IPTC cut by another program, XMP (and the Windows fields) whole; the
    // last file's IPTC holds a different, shorter title.
    struct Case {
        const char *name;
        QString iptc_title;
        bool windows_fields;
        bool disagree;
    };
    const QString code_point_cut = ascii(62) + QStringLiteral(" e");
    const QList<Case> cases{
        {"cut between letter and accent, no Windows fields", code_point_cut, false, false},
        {"cut between letter and accent, as Save writes the rest", code_point_cut, true, false},
        {"shorter title", ascii(20), true, true},
    };
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    FixtureWriter fixtures;
    const QString cut_tag = LONG_TAG.left(64);
    for (int i = 0; i < cases.size(); ++i) {
        paths << photos.filePath(QStringLiteral("o%1.jpg").arg(i));
        QStringList arguments{"-charset",
                              "iptc=UTF8",
                              "-IPTC:CodedCharacterSet=UTF8",
                              "-IPTC:ObjectName=" + cases[i].iptc_title,
                              "-XMP-dc:Title=" + ACCENTED_TITLE,
                              "-sep",
                              ", ",
                              "-IPTC:Keywords=short, " + cut_tag,
                              "-XMP-dc:Subject=short, " + LONG_TAG};
        if (cases[i].windows_fields)
            arguments << "-XPTitle=" + ACCENTED_TITLE << "-XPKeywords=short; " + LONG_TAG;
        fixtures.add({paths.last()}, arguments);
    }
    const QString failed = fixtures.write();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    TessarinWindow window;
    add_files_and_wait(window, paths);
    QList<FileStamp> before;
    for (int i = 0; i < cases.size(); ++i) {
        const RowData &row = window.rows().at(std::size_t(i));
        QVERIFY2(row.title == ACCENTED_TITLE, cases[i].name);
        QVERIFY2(SaveArguments::_parse_tags(row.tags) == QStringList({"short", LONG_TAG}),
                 cases[i].name);
        QVERIFY2(row.facts.disagreeing_places.count(FieldTable::Value::Title) == cases[i].disagree,
                 cases[i].name);
        QVERIFY2(!row.facts.disagreeing_places.count(FieldTable::Value::Tags), cases[i].name);
        before << file_stamp(paths[i]);
    }
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    // The file that holds everything as Save would write it is left alone;
    // the others are written.
    for (int i = 0; i < cases.size(); ++i) {
        const bool untouched = cases[i].windows_fields && !cases[i].disagree;
        QVERIFY2((file_stamp(paths[i]) == before[i]) == untouched, cases[i].name);
    }
    const QString validated = run_system_exiftool({"-validate", "-warning", "-a", paths[2]});
    QVERIFY2(!validated.contains("too long"), qPrintable(validated));
}

QTEST_MAIN(TestIptcLimits)
#include "tst_iptclimits.moc"
