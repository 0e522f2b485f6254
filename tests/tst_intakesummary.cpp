// The line that tells what an addition took and left out, and its tooltip:
// counts in words, the formats named, long lists cut, a stop and an empty
// folder told as such.
#include "app/intakesummary.h"

#include <QTest>

namespace {
// Paths of the given names in one folder, as the intake hands them over.
QStringList in_folder(const QStringList &names)
{
    // The expected tooltips hold no "/photos/trip/", so each row with names also checks that the
    // folder is cut from them.
    QStringList paths;
    for (const QString &name : names)
        paths << QStringLiteral("/photos/trip/") + name;
    return paths;
}

// Counts from zero: numbered("r%1.nef", 21) gives r0.nef to r20.nef.
QStringList numbered(const QString &pattern, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << pattern.arg(i);
    return names;
}
} // namespace

class TestIntakeSummary final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test ties this slot to summary() by the _data suffix and runs it first; renaming only one
    // of them leaves summary() without its rows.
    void summary_data();
    void summary();
};

void TestIntakeSummary::summary_data()
{
    // Each row streams its values in the order of these columns and with their types; a mismatch
    // shows only when the test runs.
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("stopped");
    QTest::addColumn<QStringList>("unsupported");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");

    // The line names formats in capitals, while the tooltip keeps each name as written: a.heic
    // gives HEIC above and a.heic below.
    QTest::newRow("every kind counted")
        << 30 << 0 << in_folder({"a.heic", "b.CR2"}) << in_folder({"x.jpg", "y.png", "z.tif"})
        << "Added 30 files · skipped 2 of unsupported formats (HEIC, CR2) · 3 already listed"
        << "Unsupported format:\na.heic\nb.CR2\n\nAlready listed:\nx.jpg\ny.png\nz.tif";
    QTest::newRow("one file, nothing skipped")
        << 1 << 0 << QStringList() << QStringList() << "Added 1 file"
        << "";
    // The singular follows the number of files: one file is "an unsupported format", but 21 files
    // of the single format NEF are "unsupported formats".
    QTest::newRow("one skipped, none added")
        << 0 << 0 << in_folder({"IMG_1.HEIC"}) << QStringList()
        << "No files added · skipped 1 of an unsupported format (HEIC)"
        << "Unsupported format:\nIMG_1.HEIC";
    QTest::newRow("all already listed") << 0 << 0 << QStringList() << in_folder({"x.jpg", "y.jpg"})
                                        << "No files added · 2 already listed"
                                        << "Already listed:\nx.jpg\ny.jpg";
    // Each format once, whatever its case, in the order first met; four at most.
    QTest::newRow("formats capped")
        << 2 << 0 << in_folder({"a.heic", "b.cr2", "c.HEIC", "d.gif", "e.bmp", "f.dng", "g.nef"})
        << QStringList()
        << "Added 2 files · skipped 7 of unsupported formats (HEIC, CR2, GIF, BMP, …)"
        << "Unsupported format:\na.heic\nb.cr2\nc.HEIC\nd.gif\ne.bmp\nf.dng\ng.nef";
    // The cap counts distinct formats, not files: d.CR2 repeats b.cr2, so five files make four
    // formats.
    QTest::newRow("four formats need no ellipsis")
        << 2 << 0 << in_folder({"a.heic", "b.cr2", "c.gif", "d.CR2", "e.bmp"}) << QStringList()
        << "Added 2 files · skipped 5 of unsupported formats (HEIC, CR2, GIF, BMP)"
        << "Unsupported format:\na.heic\nb.cr2\nc.gif\nd.CR2\ne.bmp";
    // Names without an extension are counted; they have no format to name.
    QTest::newRow("no extension") << 3 << 0 << in_folder({"README", "scan.", "c.dat"})
                                  << QStringList()
                                  << "Added 3 files · skipped 3 of unsupported formats (DAT)"
                                  << "Unsupported format:\nREADME\nscan.\nc.dat";
    // With no format to name, the brackets go too.
    QTest::newRow("only nameless formats") << 3 << 0 << in_folder({"README"}) << QStringList()
                                           << "Added 3 files · skipped 1 of an unsupported format"
                                           << "Unsupported format:\nREADME";
    // A stop adds to the line but not to the tooltip, which stays empty here.
    QTest::newRow("stopped") << 12 << 18 << QStringList() << QStringList()
                             << "Added 12 files · stopped before 18"
                             << "";
    QTest::newRow("stopped before the first")
        << 0 << 5 << QStringList() << in_folder({"x.jpg"})
        << "No files added · stopped before 5 · 1 already listed"
        << "Already listed:\nx.jpg";
    // This text needs both counts at zero and both lists empty; with anything else to tell, zero
    // added reads "No files added".
    QTest::newRow("nothing found") << 0 << 0 << QStringList() << QStringList() << "No images found"
                                   << "";
    // Twenty names of each kind at most, then how many more.
    const QStringList raws = in_folder(numbered(QStringLiteral("r%1.nef"), 21));
    // 1,025 less the twenty shown leaves 1,005, so the tooltip's remainder needs a separator as
    // well.
    const QStringList listed = in_folder(numbered(QStringLiteral("l%1.jpg"), 1025));
    QTest::newRow("tooltip capped, thousands separated")
        << 1234 << 0 << raws << listed
        << "Added 1,234 files · skipped 21 of unsupported formats (NEF) · 1,025 already listed"
        << QStringLiteral("Unsupported format:\n") + numbered("r%1.nef", 20).join('\n') +
               "\nand 1 more\n\nAlready listed:\n" + numbered("l%1.jpg", 20).join('\n') +
               "\nand 1,005 more";
    // The edge of the cap: no "and 0 more" and no line break at the end.
    QTest::newRow("exactly twenty names")
        << 1 << 0 << QStringList() << in_folder(numbered(QStringLiteral("l%1.jpg"), 20))
        << "Added 1 file · 20 already listed"
        << QStringLiteral("Already listed:\n") + numbered("l%1.jpg", 20).join('\n');
}

void TestIntakeSummary::summary()
{
    // The names and types must match the columns, or the fetch aborts the test.
    QFETCH(int, added);
    QFETCH(int, stopped);
    QFETCH(QStringList, unsupported);
    QFETCH(QStringList, listed);
    QFETCH(QString, text);
    QFETCH(QString, details);
    // Both lists have the same type, so swapping them would still compile; unsupported comes
    // first.
    const IntakeSummary summary = intake_summary(added, stopped, {unsupported, listed});
    // A failed comparison leaves the function, so the tooltip of that row is then not compared.
    QCOMPARE(summary.text, text);
    QCOMPARE(summary.details, details);
}

// No application object is created, so the code under test has to work without one.
QTEST_APPLESS_MAIN(TestIntakeSummary)
#include "tst_intakesummary.moc"
