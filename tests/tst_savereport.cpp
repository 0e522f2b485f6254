// The message that ends a save: every file counted once, the counts adding up
// to the files of the pass, the words right for one file and for many, the
// files to act on named in plain words and ExifTool's own words kept for the
// details.
#include "app/jobreport.h"
#include "app/savereport.h"

#include <QTest>

namespace {
using Kind = SavedFile::Kind;

// A pass written as one letter per file, in list order:
// W written, w written and shortened, a written with a warning,
// U up to date, r up to date after taking another program's values,
// S skipped, H held back, O read-only, N not saved, X not read, Z not reached.
std::vector<SavedFile> pass(const QString &letters)
{
    std::vector<SavedFile> files;
    for (int i = 0; i < letters.size(); ++i) {
        SavedFile file;
        file.path = QStringLiteral("/p/f%1.jpg").arg(i);
        switch (letters[i].toLatin1()) {
        case 'W':
            file.kind = Kind::Written;
            break;
        case 'w':
            file.kind = Kind::Written;
            file.shortened = true;
            break;
        case 'a':
            file.kind = Kind::Written;
            file.reason = QStringLiteral("Saved without the Windows fields.");
            file.said = QStringLiteral("Warning: [minor] Fixed EXIF");
            break;
        case 'U':
            file.kind = Kind::UpToDate;
            break;
        case 'r':
            file.kind = Kind::UpToDate;
            file.reloaded = true;
            break;
        case 'S':
            file.kind = Kind::Skipped;
            break;
        case 'H':
            file.kind = Kind::HeldBack;
            file.reason = QStringLiteral("Another program changed it.");
            break;
        case 'O':
            file.kind = Kind::ReadOnly;
            file.reason = QStringLiteral("It is read-only for you.");
            break;
        case 'N':
            file.kind = Kind::NotSaved;
            file.reason = QStringLiteral("Its disk is full.");
            file.said = QStringLiteral("Error: Error writing output file - /p/f%1.jpg").arg(i);
            break;
        case 'X':
            file.kind = Kind::NotRead;
            file.reason = QStringLiteral("Its metadata could not be read.");
            break;
        default:
            file.kind = Kind::NotReached;
        }
        files.push_back(file);
    }
    return files;
}

int shown_paths(const QString &text)
{
    return int(text.count(QStringLiteral("/p/f")));
}
} // namespace

class TestSaveReport final : public QObject
{
    Q_OBJECT
private slots:
    void everyFileCountedOnce_data();
    void everyFileCountedOnce();
    void exiftoolWordsOnlyInTheDetails();
};

void TestSaveReport::everyFileCountedOnce_data()
{
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("ending");

    const int info = int(JobReport::Kind::Information);
    const int warning = int(JobReport::Kind::Warning);
    QTest::newRow("one file written") << "W"
                                      << "Save" << info << "1 file: 1 written."
                                      << "Metadata saved successfully.";
    QTest::newRow("written and up to date")
        << "WWUUU"
        << "Save" << info << "5 files: 2 written, 3 already up to date."
        << "Metadata saved successfully.";
    QTest::newRow("one written, shortened")
        << "w"
        << "Save" << info << "1 file: 1 written (shortened to the limits)."
        << "Metadata saved successfully.";
    QTest::newRow("all shortened")
        << "ww"
        << "Save" << info << "2 files: 2 written (all shortened to the limits)."
        << "Metadata saved successfully.";
    QTest::newRow("one reloaded")
        << "r"
        << "Save" << info
        << "1 file: 1 already up to date (reloaded with another program's changes)."
        << "Metadata saved successfully.";
    QTest::newRow("twenty-two files, one read-only, one failed")
        << "WWWWWWWWWwWWWWWWWWWWON"
        << "Save finished with errors" << warning
        << "22 files: 20 written (1 of them shortened to the limits), 1 read-only, 1 not saved."
        << "Not saved:\n\n/p/f21.jpg\nIts disk is full.\n\nRead-only:\n\n/p/f20.jpg\nIt is "
           "read-only for you.";
    QTest::newRow("files not read at intake are no errors")
        << "WWWWWWWWXX"
        << "Save" << info << "10 files: 8 written, 2 not read when added."
        << "10 files: 8 written, 2 not read when added.";
    QTest::newRow("skipped and held back are no errors")
        << "WSH"
        << "Save" << info
        << "3 files: 1 written, 1 skipped (over the limits), 1 held back (changed by another "
           "program)."
        << "/p/f2.jpg\nAnother program changed it.";
    QTest::newRow("a warning") << "Wa"
                               << "Save finished with warnings" << warning << "2 files: 2 written."
                               << "/p/f1.jpg\nSaved without the Windows fields.";
    QTest::newRow("stopped") << "WWZZZ"
                             << "Save" << info
                             << "5 files: 2 written, 3 not reached (saving was stopped)."
                             << "5 files: 2 written, 3 not reached (saving was stopped).";
    QTest::newRow("every kind")
        << "WwaUrSHONXZ"
        << "Save finished with errors" << warning
        << "11 files: 3 written (1 of them shortened to the limits), 2 already up to date (1 of "
           "them reloaded with another program's changes), 1 skipped (over the limits), 1 held "
           "back (changed by another program), 1 read-only, 1 not saved, 1 not read when added, "
           "1 not reached (saving was stopped)."
        << "/p/f2.jpg\nSaved without the Windows fields.";
    QTest::newRow("one more failure than shown")
        << "NNNNNN"
        << "Save finished with errors" << warning << "6 files: 6 not saved."
        << "1 more file was not saved.";
    QTest::newRow("failures and read-only files share the places")
        << "NNNNOOOH"
        << "Save finished with errors" << warning
        << "8 files: 1 held back (changed by another program), 3 read-only, 4 not saved."
        << "2 more files are read-only.\n\n1 more file was held back.";
}

void TestSaveReport::everyFileCountedOnce()
{
    QFETCH(QString, files);
    QFETCH(QString, counted);
    QFETCH(QString, ending);
    const std::vector<SavedFile> done = pass(files);
    const SaveCounts counts = count_saved(done);
    QCOMPARE(counts.total(), int(files.size()));

    const JobReport report = save_report(done, QStringLiteral("/tools/exiftool"));
    QTEST(report.title, "title");
    QTEST(int(report.kind), "kind");
    // The counts open the text, or stand under a success.
    if (report.text == QLatin1String("Metadata saved successfully."))
        QCOMPARE(report.informative, counted);
    else
        QVERIFY2(report.text.startsWith(counted + QStringLiteral("\n\n")) || report.text == counted,
                 qPrintable(report.text));
    QVERIFY2(report.text.endsWith(ending), qPrintable(report.text));
    // At most five files are named, so the box fits a screen.
    QVERIFY(shown_paths(report.text) <= 5);
    // The footer says it in brief, and in full in its tooltip.
    QVERIFY2(report.status.startsWith(QStringLiteral("Save of ") +
                                      counted.section(QLatin1Char(':'), 0, 0) +
                                      QStringLiteral(": ")),
             qPrintable(report.status));
    QVERIFY(report.status_details.startsWith(counted));
}

void TestSaveReport::exiftoolWordsOnlyInTheDetails()
{
    const JobReport report = save_report(pass("WNNXS"), QStringLiteral("/tools/exiftool"));
    // Each file in plain words; ExifTool and its words are no part of the text.
    QVERIFY2(!report.text.contains(QStringLiteral("ExifTool")), qPrintable(report.text));
    QVERIFY(report.text.contains(QStringLiteral("Not saved:\n\n/p/f1.jpg\nIts disk is full.\n\n"
                                                "/p/f2.jpg\nIts disk is full.")));
    // The details keep ExifTool's words under each file, name the files only
    // counted in the text, and name the ExifTool once.
    QVERIFY(report.details.contains(QStringLiteral(
        "/p/f1.jpg\nIts disk is full.\nExifTool said: Error: Error writing output file - "
        "/p/f1.jpg")));
    QVERIFY(report.details.contains(
        QStringLiteral("Not read when they were added, left unchanged:\n/p/f3.jpg")));
    QVERIFY(report.details.contains(
        QStringLiteral("Skipped, they hold more than the limits allow:\n/p/f4.jpg")));
    QCOMPARE(report.details.count(QStringLiteral("ExifTool: /tools/exiftool")), 1);
    QCOMPARE(report.status,
             QStringLiteral("Save of 5 files: 1 written, 1 skipped, 2 not saved, 1 not read"));
    QCOMPARE(report.status_details,
             QStringLiteral("5 files: 1 written, 1 skipped (over the limits), 2 not saved, 1 not "
                            "read when added.\n\nNot written:\nf1.jpg\nf2.jpg"));
    // All written: nothing to detail.
    QVERIFY(save_report(pass("WU")).details.isEmpty());
}

QTEST_GUILESS_MAIN(TestSaveReport)
#include "tst_savereport.moc"
