// The IPTC block as other programs leave it, through a read and a save in the
// window with the real ExifTool: Photoshop's digest of the block, and a block
// in a legacy code page holding datasets ExifTool does not know. The block is
// checked byte by byte, dataset by dataset, as the file holds it.
#include "app/tessarinwindow.h"
#include "metadata/exifvalues.h"
#include "metadata/jsonvalue.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Dataset {
    int record = 0;
    int number = 0;
    QByteArray data;
};

QByteArray encoded(const QList<Dataset> &datasets)
{
    QByteArray block;
    for (const Dataset &d : datasets) {
        block += char(0x1C);
        block += char(d.record);
        block += char(d.number);
        block += char((d.data.size() >> 8) & 0xFF);
        block += char(d.data.size() & 0xFF);
        block += d.data;
    }
    return block;
}

// The datasets of a block; an empty list for bytes that are no block.
QList<Dataset> decoded(const QByteArray &block)
{
    QList<Dataset> datasets;
    qsizetype at = 0;
    while (at + 5 <= block.size() && block.at(at) == char(0x1C)) {
        const int size = (uchar(block.at(at + 3)) << 8) | uchar(block.at(at + 4));
        if (at + 5 + size > block.size())
            return {};
        datasets.append(
            {uchar(block.at(at + 1)), uchar(block.at(at + 2)), block.mid(at + 5, size)});
        at += 5 + size;
    }
    return at == block.size() ? datasets : QList<Dataset>();
}

// The file's IPTC block as its bytes, straight from ExifTool.
QList<Dataset> iptc_datasets(const QString &path)
{
    QProcess exiftool;
    exiftool.start(system_exiftool(), {"-IPTC", "-b", path});
    exiftool.waitForFinished(-1);
    return decoded(exiftool.readAllStandardOutput());
}

const Dataset *find(const QList<Dataset> &datasets, int record, int number)
{
    for (const Dataset &d : datasets) {
        if (d.record == record && d.number == number)
            return &d;
    }
    return nullptr;
}

bool is_utf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    utf8.decode(bytes);
    return !utf8.hasError();
}

QByteArray windows1252(const QString &text)
{
    // The letters these tests use are all Latin-1 but the euro sign.
    return QString(text).replace(QChar(0x20AC), QChar(0x80)).toLatin1();
}

QString digest(const QString &path, const QString &tag)
{
    return run_system_exiftool({"-s3", "-" + tag, path}).trimmed();
}

} // namespace

class TestIptcBlock final : public QObject
{
    Q_OBJECT
private slots:
    void digestFollowsTheBlock_data();
    void digestFollowsTheBlock();
    void legacyBlockWithUnknownDatasets_data();
    void legacyBlockWithUnknownDatasets();
};

void TestIptcBlock::digestFollowsTheBlock_data()
{
    QTest::addColumn<QStringList>("written_before");
    QTest::addColumn<QString>("digest_after");
    // As Photoshop leaves a file: IPTC and a digest of it.
    const QStringList photoshop{"-IPTC:Keywords=a", "-Photoshop:IPTCDigest=new"};
    QTest::newRow("current digest") << photoshop << "current";
    QTest::newRow("no digest") << QStringList{"-IPTC:Keywords=a"} << "none";
    // Another program changed the block after Photoshop: the digest says so,
    // of fields the save does not write too, and stays.
    QTest::newRow("stale digest") << photoshop + QStringList{"-IPTC:By-line=Other"} << "as before";
}

void TestIptcBlock::digestFollowsTheBlock()
{
    QFETCH(QStringList, written_before);
    QFETCH(QString, digest_after);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath("photo.jpg");
    QVERIFY(write_test_image(jpg));
    // Each assignment in a run of its own, in order.
    for (const QString &assignment : written_before)
        run_system_exiftool({"-overwrite_original", assignment, jpg});
    const QString before = digest(jpg, "IPTCDigest");
    QCOMPARE(before.isEmpty(), digest_after == QLatin1String("none"));
    QCOMPARE(before == digest(jpg, "CurrentIPTCDigest"), digest_after == QLatin1String("current"));

    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    window.ui().table->show_row(0).title->setPlainText("New title");
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});

    QCOMPARE(run_system_exiftool({"-s3", "-IPTC:ObjectName", jpg}).trimmed(),
             QStringLiteral("New title"));
    const QString after = digest(jpg, "IPTCDigest");
    const QString current = digest(jpg, "CurrentIPTCDigest");
    QVERIFY(!current.isEmpty());
    if (digest_after == QLatin1String("current")) {
        QCOMPARE(after, current);
        QVERIFY(after != before);
    } else if (digest_after == QLatin1String("none")) {
        QCOMPARE(after, QString());
    } else {
        QCOMPARE(after, before);
        QVERIFY(after != current);
    }
}

void TestIptcBlock::legacyBlockWithUnknownDatasets_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("kept");
    QTest::newRow("new text fits the code page") << "Neuer Titel für 5 €" << true;
    QTest::newRow("new text does not fit it") << "Новогодняя ёлка" << false;
}

void TestIptcBlock::legacyBlockWithUnknownDatasets()
{
    QFETCH(QString, title);
    QFETCH(bool, kept);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath("legacy.jpg");
    QVERIFY(write_test_image(jpg));
    // A block in Latin-1 without a character set marker, as older programs
    // write it, with two datasets ExifTool does not know: one in Latin-1,
    // one in ASCII; and a record ExifTool does not know at all.
    const QList<Dataset> written_block = {
        {2, 0, QByteArray("\x00\x04", 2)},
        {2, 5, windows1252("Alter Titel ü")},
        {2, 25, windows1252("Köln")},
        {2, 25, "plain"},
        {2, 90, windows1252("Zürich")},
        {2, 209, windows1252("Straße in Zürich")},
        {2, 240, "ascii only"},
        {6, 1, windows1252("Vertraulich für Kunden")},
    };
    QFile block_file(photos.filePath("block.iptc"));
    QVERIFY(block_file.open(QIODevice::WriteOnly));
    block_file.write(encoded(written_block));
    block_file.close();
    run_system_exiftool({"-overwrite_original", "-IPTC<=" + block_file.fileName(), jpg});
    const QList<Dataset> before = iptc_datasets(jpg);
    QCOMPARE(before.size(), written_block.size());

    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(window.rows()[0].title, QStringLiteral("Alter Titel ü"));
    window.ui().table->show_row(0).title->setPlainText(title);
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    QCOMPARE(messages.size(), 1);
    const QString &message = messages.front();

    const QList<Dataset> after = iptc_datasets(jpg);
    QVERIFY(!after.isEmpty());
    const Dataset *marker = find(after, 1, 90);
    if (kept) {
        QCOMPARE(message, QStringLiteral("Save|Metadata saved successfully."));
        QVERIFY(!marker);
        QCOMPARE(find(after, 2, 5)->data, windows1252(title));
    } else {
        QVERIFY2(message.startsWith("Save finished with warnings|") &&
                     message.contains(window.rows()[0].path),
                 qPrintable(message));
        QVERIFY(marker && marker->data == "\x1B%G");
        QCOMPARE(find(after, 2, 5)->data, title.toUtf8());
    }
    // Under the UTF-8 marker, every text is UTF-8.
    for (const Dataset &d : after) {
        if (marker && d.record >= 2 && d.record <= 6)
            QVERIFY2(is_utf8(d.data),
                     qPrintable(QStringLiteral("%1:%2").arg(d.record).arg(d.number)));
    }
    // The keywords the row showed, in the block's code page or in UTF-8.
    QStringList keywords;
    for (const Dataset &d : after) {
        if (d.record == 2 && d.number == 25)
            keywords << (kept ? QString::fromLatin1(d.data) : QString::fromUtf8(d.data));
    }
    QCOMPARE(keywords, (QStringList{"Köln", "plain"}));
    // Every dataset the save does not write is there as it was, or converted
    // to UTF-8, or gone and named in the warning.
    for (const Dataset &d : before) {
        if (d.record == 2 && (d.number == 5 || d.number == 25))
            continue;
        const Dataset *now = find(after, d.record, d.number);
        const QString name = d.record == 2
                                 ? QStringLiteral("IPTC_ApplicationRecord_%1").arg(d.number)
                                 : QStringLiteral("record %1").arg(d.record);
        if (kept) {
            QVERIFY(now && now->data == d.data);
        } else if (now) {
            QCOMPARE(now->data, ExifValues::decode_windows1252(d.data).toUtf8());
        } else {
            // Named in the program's own warning, not only in ExifTool's.
            const QRegularExpression named(QStringLiteral("cannot be converted to UTF-8 "
                                                          "\\(([^)]*)\\)"));
            const QStringList names = named.match(message).captured(1).split(QStringLiteral(", "));
            QVERIFY2(names.contains(name), qPrintable(name + ": " + message));
        }
    }
    if (!kept) {
        QVERIFY(!find(after, 2, 209) && !find(after, 2, 240));
        QCOMPARE(find(after, 2, 90)->data, QStringLiteral("Zürich").toUtf8());
    }
}

QTEST_MAIN(TestIptcBlock)
#include "tst_iptcblock.moc"
