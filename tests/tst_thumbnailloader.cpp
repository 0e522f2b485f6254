// Thumbnails decoded on worker threads and handed to their rows: each row
// gets exactly what decoding its own file gives, rows on screen go first,
// and a cleared list takes nothing that was decoded for the old one.
#include "app/thumbnailloader.h"
#include "core/rowlist.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
std::vector<RowData> rows_for(const QStringList &paths)
{
    std::vector<RowData> rows;
    for (const QString &path : paths) {
        RowData row;
        row.path = path;
        row.thumbnail_pending = true;
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace

class TestThumbnailLoader final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachRowGetsItsOwnFile_data();
    void eachRowGetsItsOwnFile();
    void rowsOnScreenGoFirst();
    void clearedListTakesNothingOld();

private:
    QTemporaryDir _dir;
    QStringList _paths;
};

void TestThumbnailLoader::initTestCase()
{
    const struct {
        const char *name;
        int width;
        int height;
    } images[] = {{"wide.jpg", 400, 300},
                  {"small.png", 20, 10},
                  {"tall.tif", 300, 600},
                  {"strip.webp", 840, 300},
                  {"square.png", 64, 64}};
    for (const auto &image : images) {
        _paths << _dir.filePath(QString::fromLatin1(image.name));
        QVERIFY(write_test_image(_paths.last(), image.width, image.height));
    }
    // Files no reader decodes, in the middle of the list.
    _paths.insert(2, _dir.filePath(QStringLiteral("missing.jpg")));
    QFile text(_dir.filePath(QStringLiteral("text.png")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not an image") > 0);
    _paths.insert(4, text.fileName());
}

void TestThumbnailLoader::eachRowGetsItsOwnFile_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("four threads") << 4;
}

void TestThumbnailLoader::eachRowGetsItsOwnFile()
{
    QFETCH(int, threads);
    RowList rows;
    rows.append(rows_for(_paths));
    ThumbnailLoader loader(rows);
    loader.set_threads(threads);
    QSignalSpy idle(&loader, &ThumbnailLoader::idle);
    for (int i = 0; i < _paths.size(); ++i)
        loader.request(i, _paths.at(i));
    QCOMPARE(loader.pending(), int(_paths.size()));
    wait_until([&] { return idle.count() > 0; });
    QCOMPARE(idle.count(), 1);
    QCOMPARE(loader.pending(), 0);
    for (int i = 0; i < _paths.size(); ++i) {
        const RowData &row = rows.at(i);
        QVERIFY(!row.thumbnail_pending);
        QCOMPARE(row.thumbnail.toImage(),
                 QPixmap::fromImage(load_thumbnail(_paths.at(i))).toImage());
        QCOMPARE(row.thumbnail.isNull(), _paths.at(i).contains(QLatin1String("missing")) ||
                                             _paths.at(i).contains(QLatin1String("text")));
    }
}

void TestThumbnailLoader::rowsOnScreenGoFirst()
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << _paths.at(i % _paths.size());
    RowList rows;
    rows.append(rows_for(paths));
    QList<int> order;
    connect(&rows, &RowList::rows_changed, this, [&](int first, int) { order << first; });
    ThumbnailLoader loader(rows);
    for (int i = 0; i < paths.size(); ++i)
        loader.request(i, paths.at(i));
    // Row 0 is on its way already; the table then shows rows 8 to 10.
    loader.prefer(8, 10);
    wait_until([&] { return loader.pending() == 0; });
    QCOMPARE(order, QList<int>({0, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 11}));
}

void TestThumbnailLoader::clearedListTakesNothingOld()
{
    RowList rows;
    rows.append(rows_for(_paths));
    ThumbnailLoader loader(rows);
    for (int i = 0; i < _paths.size(); ++i)
        loader.request(i, _paths.at(i));
    rows.clear();
    loader.drop_all();
    QCOMPARE(loader.pending(), 0);
    // The same places now hold other files: rows listed without their
    // thumbnail are asked for as they come, each from its own new file.
    QStringList others = _paths;
    std::reverse(others.begin(), others.end());
    rows.append(rows_for(others));
    QCOMPARE(loader.pending(), int(others.size()));
    wait_until([&] { return loader.pending() == 0; });
    for (int i = 0; i < others.size(); ++i) {
        QVERIFY(!rows.at(i).thumbnail_pending);
        QCOMPARE(rows.at(i).thumbnail.toImage(),
                 QPixmap::fromImage(load_thumbnail(others.at(i))).toImage());
    }
}

QTEST_MAIN(TestThumbnailLoader)
#include "tst_thumbnailloader.moc"
