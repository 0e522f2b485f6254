// Thumbnails decoded ahead on worker threads: each place in the batch gives
// exactly what decoding its own file gives, whichever order they are taken in.
#include "support/testsupport.h"
#include "widgets/thumbnailbatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Makes one set of image and non-image files, then takes their thumbnails from a ThumbnailBatch in
// rising and in falling order, comparing each with load_thumbnail() on the same path. The folder
// and the paths are members because initTestCase() runs once, before both data rows. A file's
// index in _paths is its place in the batch, which ties the two results together.
class TestThumbnailBatch final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachPlaceGivesItsOwnFile_data();
    void eachPlaceGivesItsOwnFile();

private:
    QTemporaryDir _dir;
    QStringList _paths;
};

void TestThumbnailBatch::initTestCase()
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
    // Files no reader decodes, in the middle of the batch.
    _paths.insert(2, _dir.filePath(QStringLiteral("missing.jpg")));
    QFile text(_dir.filePath(QStringLiteral("text.png")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not an image") > 0);
    // With both inserts made, the places are wide, small, missing, tall, text, strip, square.
    _paths.insert(4, text.fileName());
}

void TestThumbnailBatch::eachPlaceGivesItsOwnFile_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("in order") << false;
    QTest::newRow("last first") << true;
}

void TestThumbnailBatch::eachPlaceGivesItsOwnFile()
{
    QFETCH(bool, backwards);
    QList<int> order;
    for (int i = 0; i < _paths.size(); ++i)
        order << i;
    if (backwards)
        std::reverse(order.begin(), order.end());

    ThumbnailBatch batch(_paths);
    for (int i : order) {
        const QImage taken = batch.take(i);
        QCOMPARE(taken, load_thumbnail(_paths.at(i)));
        // Equal results could both be null, so this also requires a picture from every file but
        // the two that cannot be decoded.
        QCOMPARE(taken.isNull(), _paths.at(i).contains(QLatin1String("missing")) ||
                                     _paths.at(i).contains(QLatin1String("text")));
    }
}

QTEST_MAIN(TestThumbnailBatch)
#include "tst_thumbnailbatch.moc"
