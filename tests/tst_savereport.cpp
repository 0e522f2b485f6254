// The message that ends a save: what it shows, what it counts, and that the
// whole list still has a place when the text cannot hold it.
#include "app/savereport.h"

#include <QTest>

namespace {
QStringList entries(const QString &stem, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("/p/%1%2.jpg\nExifTool: /x\nwhy").arg(stem).arg(i);
    return list;
}

// The paths the text shows, in order.
QStringList shown_paths(const QString &text)
{
    QStringList paths;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("/p/")))
            paths << line;
    }
    return paths;
}
} // namespace

class TestSaveReport final : public QObject
{
    Q_OBJECT
private slots:
    void report_data();
    void report();
};

void TestSaveReport::report_data()
{
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("details");
    QTest::newRow("all saved") << 0 << 0 << "Save" << QStringList{}
                               << "Metadata saved successfully." << false;
    QTest::newRow("seven failures")
        << 7 << 0 << "Save finished with errors"
        << QStringList{"/p/e1.jpg", "/p/e2.jpg", "/p/e3.jpg", "/p/e4.jpg", "/p/e5.jpg"}
        << "2 more files were not saved." << true;
    QTest::newRow("failures and warnings share five places")
        << 2 << 4 << "Save finished with errors"
        << QStringList{"/p/e1.jpg", "/p/e2.jpg", "/p/w1.jpg", "/p/w2.jpg", "/p/w3.jpg"}
        << "1 more file was saved with warnings." << true;
    QTest::newRow("no place left for warnings")
        << 6 << 2 << "Save finished with errors"
        << QStringList{"/p/e1.jpg", "/p/e2.jpg", "/p/e3.jpg", "/p/e4.jpg", "/p/e5.jpg"}
        << "1 more file was not saved.\n\n2 files were saved with warnings." << true;
    QTest::newRow("warnings only")
        << 0 << 1 << "Save finished with warnings" << QStringList{"/p/w1.jpg"} << "why" << false;
}

void TestSaveReport::report()
{
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(QString, ending);
    QFETCH(bool, details);
    const SaveReport report = save_report(entries("e", errors), entries("w", warnings));
    QTEST(report.title, "title");
    QTEST(shown_paths(report.text), "paths");
    QVERIFY2(report.text.endsWith(ending), qPrintable(report.text));
    QCOMPARE(report.success, errors + warnings == 0);
    QCOMPARE(!report.details.isEmpty(), details);
    if (details)
        QCOMPARE(shown_paths(report.details).size(), errors + warnings);
    if (errors > 0)
        QVERIFY(report.text.startsWith("Some files were not saved:\n\n/p/e1.jpg"));
}

QTEST_GUILESS_MAIN(TestSaveReport)
#include "tst_savereport.moc"
