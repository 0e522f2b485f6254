// What a row shows for files that the real ExifTool wrote: the values that
// once got lost at the next save (numbers, a lone keyword, an empty Windows
// keyword field, the two meanings of "subject") and garbled Cyrillic.
#include "app/tessarinwindow.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QTest>

// Writes metadata into a fresh test image with the system ExifTool, adds that file to a window and
// compares the text of the row's three editors with the expected texts. The data function pairs
// ExifTool arguments with those texts, and the test function runs once per data row with its own
// application folder, picture folder and window. The image must be finished on disk before the
// window reads it. Nothing is typed or saved here, so a mismatch comes from reading alone.
class TestReadPicks final : public QObject
{
    Q_OBJECT
private slots:
    void rowShowsWhatTheFileHolds_data();
    void rowShowsWhatTheFileHolds();
};

void TestReadPicks::rowShowsWhatTheFileHolds_data()
{
    // Columns are looked up by name at run time, so these names must match the QFETCH and QTEST
    // calls exactly. The suffix ends the file name, and "write" holds the ExifTool arguments.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("tags");

    // Passed through a floating-point number, 1.50 would come back as 1.5 and 1e5 as 100000.
    QTest::newRow("title that looks like a number keeps its digits")
        << "jpg" << QStringList{"-XMP-dc:Title=1.50", "-XMP-dc:Description=1e5"} << "1.50"
        << "1e5"
        << "";
    // Thirty digits fit neither a 64-bit integer nor the precision of a double.
    QTest::newRow("whole numbers of any length")
        << "png"
        << QStringList{"-XMP-dc:Title=123456789012345678901234567890", "-XMP-dc:Subject=42"}
        << "123456789012345678901234567890"
        << ""
        << "42";
    QTest::newRow("a lone numeric keyword is a tag")
        << "jpg" << QStringList{"-IPTC:Keywords=2024"} << ""
        << ""
        << "2024";
    QTest::newRow("numbers inside a keyword list")
        << "tif" << QStringList{"-XMP-dc:Subject=2.0", "-XMP-dc:Subject=-3", "-XMP-dc:Subject=x"}
        << ""
        << ""
        << "2.0, -3, x";
    // The value after the equals sign is a single space, so the field is there but holds no
    // keyword.
    QTest::newRow("empty Windows keywords do not hide XMP keywords")
        << "jpg" << QStringList{"-XPKeywords= ", "-XMP-dc:Subject=river", "-XMP-dc:Subject=stone"}
        << ""
        << ""
        << "river, stone";
    QTest::newRow("keywords without description stay keywords")
        << "webp" << QStringList{"-XMP-dc:Subject=alpha", "-XMP-dc:Subject=beta"} << ""
        << ""
        << "alpha, beta";
    QTest::newRow("Windows subject is a description, not tags")
        << "jpg" << QStringList{"-XPSubject=What the picture shows"} << ""
        << "What the picture shows"
        << "";
    // The Windows field separates keywords with semicolons, while the row shows them with commas.
    QTest::newRow("Cyrillic, accents and a line break")
        << "png"
        << QStringList{"-XMP-dc:Title=Озеро Байкал", "-XMP-dc:Description=Été\nà la mer",
                       "-XPKeywords=лёд; frío"}
        << "Озеро Байкал"
        << "Été\nà la mer"
        << "лёд, frío";
    // The UTF-8 bytes of "Рыба и Сом" read as Windows-1251.
    QTest::newRow("Windows-1251 reading of UTF-8 Cyrillic is repaired")
        << "jpg"
        << QStringList{QStringLiteral("-XMP-dc:Title=\u0420\u00a0\u0421\u2039\u0420\u00b1\u0420"
                                      "\u00b0 \u0420\u0451 \u0420\u040e\u0420\u0455\u0420\u0458")}
        << "Рыба и Сом"
        << ""
        << "";
}

void TestReadPicks::rowShowsWhatTheFileHolds()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, write);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("file.") + suffix);
    QVERIFY(write_test_image(path));
    // The IPTC options make ExifTool take the text as UTF-8 and mark the block as such, so accents
    // and Cyrillic survive.
    QStringList args{"-overwrite_original", "-m", "-charset", "iptc=UTF8",
                     "-IPTC:CodedCharacterSet=UTF8"};
    run_system_exiftool(args + write + QStringList{path});

    TessarinWindow window;
    add_files_and_wait(window, {path});
    QCOMPARE(window.rows().size(), std::size_t(1));
    const RowWidgets &row = window.ui().table->show_row(0);
    QTEST(row.title->toPlainText(), "title");
    QTEST(row.description->toPlainText(), "description");
    QTEST(row.tags->toPlainText(), "tags");
}

QTEST_MAIN(TestReadPicks)
#include "tst_readpicks.moc"
