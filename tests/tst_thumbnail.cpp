// A JPEG's own embedded thumbnail stands in for decoding the photo only when it
// shows the same picture: the photo's aspect ratio, at least the shown size,
// turned as the photo is.
#include "support/testsupport.h"
#include "widgets/thumbnail.h"

#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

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
};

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

QTEST_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
