// A JPEG's own embedded thumbnail stands in for decoding the photo only when it
// shows the same picture: the photo's aspect ratio, at least the shown size
// and no larger than the photo, turned as the photo is. A picture too large for Qt's allocation
// limit still gets its thumbnail, up to a limit of its own.
#include "metadata/thumbnail.h"
#include "support/testsupport.h"

#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

namespace {
// White, with the top left quarter in `mark`: after any turn, the quarter
// the mark lands in shows how the image was turned.
QImage marked_image(int width, int height, QColor mark)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, mark);
    return image;
}

struct Mark {
    int quarter = -1; ///< 0 top left, 1 top right, 2 bottom left, 3 bottom right
    QColor colour;
};

// The marked image in another pixel format, turned by the file's orientation.
bool write_marked(const QString &path, QSize size, QImage::Format format,
                  QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    QImageWriter writer(path);
    writer.setTransformation(turn);
    return writer.write(marked_image(size.width(), size.height(), Qt::red).convertToFormat(format));
}

// With these, a 16-bit picture of 1000 × 750 (6 MB) is too large for Qt's
// ordinary limit and one of 1600 × 1400 (18 MB) for the large limit too: the
// same rules as 128 MB and 1 GiB, on pictures that take no time to write.
constexpr int ORDINARY_LIMIT_MB = 4;
constexpr int LARGE_LIMIT_MB = 16;

Mark find_mark(const QImage &image)
{
    Mark found;
    for (int q = 0; q < 4; ++q) {
        const QColor c = image.pixelColor((q % 2 ? 3 : 1) * image.width() / 4,
                                          (q / 2 ? 3 : 1) * image.height() / 4);
        if (c.lightness() < 200) {
            found.quarter = q;
            found.colour = c;
        }
    }
    return found;
}
} // namespace

class TestThumbnail final : public QObject
{
    Q_OBJECT
private slots:
    void previewFits_data();
    void previewFits();
    void embeddedThumbnailStandsInWhenItShowsThePhoto_data();
    void embeddedThumbnailStandsInWhenItShowsThePhoto();
    void largePictureGetsItsThumbnail_data();
    void largePictureGetsItsThumbnail();
    void largeAndOrdinaryDecodesTogether();
    void cleanup();
};

void TestThumbnail::cleanup()
{
    QImageReader::setAllocationLimit(128);
}

void TestThumbnail::previewFits_data()
{
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("fits");
    // Shown at 80×60 or the like throughout.
    QTest::newRow("same ratio") << QSize(160, 120) << QSize(4000, 3000) << true;
    QTest::newRow("ratio off by rounding") << QSize(160, 107) << QSize(6000, 4000) << true;
    QTest::newRow("3:2 photo, 4:3 preview with bars")
        << QSize(160, 120) << QSize(6000, 4000) << false;
    QTest::newRow("smaller than shown") << QSize(40, 30) << QSize(4000, 3000) << false;
    QTest::newRow("larger than the photo") << QSize(320, 240) << QSize(64, 48) << false;
    QTest::newRow("as large as the photo") << QSize(84, 56) << QSize(84, 56) << true;
    QTest::newRow("large preview, ratio off by under 1%")
        << QSize(1616, 1080) << QSize(6000, 4000) << true;
    QTest::newRow("large preview, ratio off by 2%")
        << QSize(1620, 1058) << QSize(6000, 4000) << false;
    QTest::newRow("no preview size") << QSize() << QSize(4000, 3000) << false;
}

void TestThumbnail::previewFits()
{
    QFETCH(QSize, preview);
    QFETCH(QSize, stored);
    QFETCH(bool, fits);
    const QSize shown = stored.scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio);
    QCOMPARE(thumbnail_preview_fits(preview, stored, shown), fits);
}

void TestThumbnail::embeddedThumbnailStandsInWhenItShowsThePhoto_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("previewShown");
    QTest::newRow("fitting preview") << QSize(400, 300) << QSize(160, 120) << 1 << true;
    QTest::newRow("turned clockwise") << QSize(400, 300) << QSize(160, 120) << 6 << true;
    QTest::newRow("turned anticlockwise") << QSize(400, 300) << QSize(160, 120) << 8 << true;
    QTest::newRow("mirrored") << QSize(400, 300) << QSize(160, 120) << 2 << true;
    QTest::newRow("upside down") << QSize(400, 300) << QSize(160, 120) << 3 << true;
    QTest::newRow("too small") << QSize(400, 300) << QSize(40, 30) << 1 << false;
    QTest::newRow("other aspect ratio") << QSize(600, 300) << QSize(160, 120) << 1 << false;
    // Left behind by a program that scaled the photo down and kept its preview.
    QTest::newRow("larger than the photo") << QSize(64, 48) << QSize(320, 240) << 1 << false;
    QTest::newRow("3:2 photo, 4:3 preview") << QSize(600, 400) << QSize(160, 120) << 1 << false;
}

void TestThumbnail::embeddedThumbnailStandsInWhenItShowsThePhoto()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, preview);
    QFETCH(int, orientation);
    QFETCH(bool, previewShown);

    // The photo is marked red and its preview blue, so the thumbnail shows
    // which of the two it came from.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const QString preview_path = dir.filePath(QStringLiteral("preview.jpg"));
    QVERIFY(marked_image(photo.width(), photo.height(), Qt::red).save(path, nullptr, 95));
    QVERIFY(
        marked_image(preview.width(), preview.height(), Qt::blue).save(preview_path, nullptr, 95));
    run_system_exiftool({"-overwrite_original", "-n",
                         QStringLiteral("-Orientation=%1").arg(orientation),
                         "-ThumbnailImage<=" + preview_path, path});

    // Where the whole photo, decoded and turned, has its mark.
    QImageReader full(path);
    full.setAutoTransform(true);
    const QImage decoded = full.read();
    const Mark expected = find_mark(decoded);
    QVERIFY(expected.quarter >= 0);

    const QImage thumbnail = load_thumbnail(path);
    QCOMPARE(thumbnail.size(), decoded.size().scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio));
    const Mark shown = find_mark(thumbnail);
    QCOMPARE(shown.quarter, expected.quarter);
    const bool blue = shown.colour.blue() > shown.colour.red();
    QCOMPARE(blue, previewShown);
}

void TestThumbnail::largePictureGetsItsThumbnail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("shown");
    const int none = QImageIOHandler::TransformationNone;
    QTest::newRow("16-bit PNG") << "a.png" << QSize(1000, 750) << int(QImage::Format_RGBA64) << none
                                << true;
    QTest::newRow("16-bit grey PNG")
        << "a.png" << QSize(1800, 1400) << int(QImage::Format_Grayscale16) << none << true;
    QTest::newRow("16-bit TIFF, turned by its orientation")
        << "a.tif" << QSize(1000, 750) << int(QImage::Format_RGBA64)
        << int(QImageIOHandler::TransformationRotate90) << true;
    QTest::newRow("past the large limit too")
        << "a.png" << QSize(1600, 1400) << int(QImage::Format_RGBA64) << none << false;
}

void TestThumbnail::largePictureGetsItsThumbnail()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(int, turn);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(
        write_marked(path, size, QImage::Format(format), QImageIOHandler::Transformations(turn)));

    // How the picture looks decoded whole and turned, with no limit.
    QImageReader::setAllocationLimit(0);
    QImageReader full(path);
    full.setAutoTransform(true);
    QCOMPARE(int(full.transformation()), turn);
    const QImage decoded = full.read();
    const Mark expected = find_mark(decoded);
    QVERIFY(expected.quarter >= 0);

    QImageReader::setAllocationLimit(ORDINARY_LIMIT_MB);
    // Qt's reader alone refuses it, as it refuses a 16-bit 8000 × 8000 one
    // by default.
    QImageReader refused(path);
    refused.setScaledSize(QSize(84, 60));
    QVERIFY(refused.read().isNull());

    const QImage thumbnail = load_thumbnail(path, THUMBNAIL_BOX, LARGE_LIMIT_MB);
    QCOMPARE(QImageReader::allocationLimit(), ORDINARY_LIMIT_MB);
    if (!shown) {
        QVERIFY(thumbnail.isNull());
        return;
    }
    QCOMPARE(thumbnail.size(), decoded.size().scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio));
    const Mark mark = find_mark(thumbnail);
    QCOMPARE(mark.quarter, expected.quarter);
    QVERIFY(mark.colour.red() > 2 * mark.colour.blue() || format == QImage::Format_Grayscale16);
}

void TestThumbnail::largeAndOrdinaryDecodesTogether()
{
    // Large pictures wait for each other and for the ordinary ones, which
    // wait for them in turn: every thumbnail comes, and the limit is back.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        paths << dir.filePath(QStringLiteral("%1.png").arg(i));
        const bool large = i % 2 == 0;
        QVERIFY(write_marked(paths.last(), large ? QSize(1000, 750) : QSize(400, 300),
                             large ? QImage::Format_RGBA64 : QImage::Format_RGB32));
    }
    QImageReader::setAllocationLimit(ORDINARY_LIMIT_MB);
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    const QList<QImage> thumbnails =
        QtConcurrent::blockingMapped(&pool, paths, [](const QString &path) {
            return load_thumbnail(path, THUMBNAIL_BOX, LARGE_LIMIT_MB);
        });
    for (const QImage &thumbnail : thumbnails)
        QCOMPARE(thumbnail.size(), QSize(80, 60));
    QCOMPARE(QImageReader::allocationLimit(), ORDINARY_LIMIT_MB);
}

QTEST_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
