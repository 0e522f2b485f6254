// A row's thumbnail cell draws the picture, or what stands in for it, and the
// file's name under it, elided in the middle, with the path as its tooltip.
// In a row of 76 pixels and in a taller one the picture and the name both
// show whole, and neither covers the other.
#include "app/appstyle.h"
#include "support/eventwait.h"
#include "widgets/thumbnailcell.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <optional>

namespace {

const QColor PICTURE_COLOUR(0x20, 0xc0, 0x40);

/// A cell of the given size in a window styled as the program is.
struct CellWindow {
    QWidget window;
    ThumbnailCell *cell = new ThumbnailCell(&window);

    explicit CellWindow(const QSize &size)
    {
        window.setStyleSheet(QString::fromLatin1(APP_STYLE));
        window.resize(size + QSize(20, 20));
        cell->setGeometry(QRect(QPoint(10, 10), size));
        window.show();
        wait_until_exposed(window);
    }

    /// The cell as it shows on the window's background.
    QImage shown() { return window.grab(cell->geometry()).toImage(); }
};

/// The smallest rectangle holding every pixel that differs from the
/// background (the corner pixel), or only those of `colour`.
QRect drawn(const QImage &image, const QRect &within,
            const std::optional<QColor> &colour = std::nullopt)
{
    const QRgb background = image.pixel(0, 0);
    QRect found;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (colour ? pixel == colour->rgb() : pixel != background)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

} // namespace

class TestThumbnailCell final : public QObject
{
    Q_OBJECT
private slots:
    void nameAndPath_data();
    void nameAndPath();
    void pictureAboveName_data();
    void pictureAboveName();
    void standInForAMissingPicture();
};

void TestThumbnailCell::nameAndPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("elided");
    QTest::newRow("long name") << "/photos/2024/Holidays/IMG_20240812_153012_HDR_panorama_final.jpg"
                               << true;
    QTest::newRow("short name") << "/photos/a very long folder name indeed/sea.png" << false;
}

void TestThumbnailCell::nameAndPath()
{
    QFETCH(QString, path);
    QFETCH(bool, elided);

    CellWindow shown(QSize(112, 68));
    ThumbnailCell *cell = shown.cell;
    // No picture yet: the name is all the cell draws.
    cell->show_picture(QPixmap(), true);
    cell->show_path(path);
    const QString file_name = path.section(QLatin1Char('/'), -1);
    QCOMPARE(cell->toolTip(), QDir::toNativeSeparators(path));

    const QString name = cell->name();
    if (!elided) {
        QCOMPARE(name, file_name);
    } else {
        // Its start and its end, which tell photos of one camera apart.
        const QStringList parts = name.split(QChar(0x2026));
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts[0].size() >= 3);
        QVERIFY(parts[1].size() >= 3);
        QVERIFY(file_name.startsWith(parts[0]));
        QVERIFY(file_name.endsWith(parts[1]));
    }
    // Drawn within the cell, at its bottom, and nowhere else.
    const QImage image = shown.shown();
    const QRect text = drawn(image, image.rect());
    QVERIFY(!text.isEmpty());
    QVERIFY(cell->name_rect().contains(text));
    QCOMPARE(cell->name_rect().bottom(), cell->height() - 1);
    QVERIFY(text.left() > 0);
    QVERIFY(text.right() < cell->width() - 1);
}

void TestThumbnailCell::pictureAboveName_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("as_made");
    // The tallest picture does not fit above the name in a row of 76 pixels.
    QTest::newRow("row of 76, landscape") << QSize(112, 68) << QSize(84, 60) << false;
    QTest::newRow("row of 76, portrait") << QSize(112, 68) << QSize(30, 60) << false;
    QTest::newRow("row of 76, wide") << QSize(112, 68) << QSize(84, 42) << true;
    QTest::newRow("taller row") << QSize(112, 102) << QSize(84, 60) << true;
    QTest::newRow("tall row") << QSize(112, 152) << QSize(84, 60) << true;
}

void TestThumbnailCell::pictureAboveName()
{
    QFETCH(QSize, cell);
    QFETCH(QSize, picture);
    QFETCH(bool, as_made);

    CellWindow shown(cell);
    shown.cell->show_path(QStringLiteral("/photos/IMG_0001.jpg"));
    QPixmap pixmap(picture);
    pixmap.fill(PICTURE_COLOUR);
    shown.cell->show_picture(pixmap, false);
    QCOMPARE(shown.cell->picture().cacheKey(), pixmap.cacheKey());
    QCOMPARE(shown.cell->text(), QString());

    const QImage image = shown.shown();
    const QRect painted = drawn(image, image.rect(), PICTURE_COLOUR);
    const QRect name = shown.cell->name_rect();
    // Whole, above the name, centred across the cell, as made or as large
    // as the room above the name allows, never stretched.
    QCOMPARE(painted, shown.cell->picture_rect());
    QVERIFY(painted.bottom() < name.top());
    QVERIFY(painted.top() >= 0);
    QVERIFY(qAbs(painted.left() - (cell.width() - 1 - painted.right())) <= 1);
    if (as_made) {
        QCOMPARE(painted.size(), picture);
    } else {
        QVERIFY(painted.height() >= name.top() - 4);
        QVERIFY(qAbs(painted.width() * picture.height() - painted.height() * picture.width()) <=
                picture.height());
    }
    // The name keeps to the bottom line, under the picture.
    const QRect text = drawn(
        image, QRect(0, painted.bottom() + 1, cell.width(), cell.height() - painted.bottom() - 1));
    QVERIFY(!text.isEmpty());
    QVERIFY(name.contains(text));
    QCOMPARE(name.bottom(), cell.height() - 1);
}

void TestThumbnailCell::standInForAMissingPicture()
{
    CellWindow shown(QSize(112, 68));
    ThumbnailCell *cell = shown.cell;
    cell->show_path(QStringLiteral("/photos/broken.jpg"));
    const QRect above_name(0, 0, cell->width(), cell->name_rect().top());

    // A file that gave no picture says so where the picture would be.
    cell->show_picture(QPixmap(), false);
    QVERIFY(cell->picture().isNull());
    QCOMPARE(cell->text(), QStringLiteral("No preview"));
    QVERIFY(!drawn(shown.shown(), above_name).isEmpty());

    // One whose picture is still being made shows nothing there yet.
    cell->show_picture(QPixmap(), true);
    QCOMPARE(cell->text(), QString());
    QVERIFY(drawn(shown.shown(), above_name).isEmpty());
    QCOMPARE(cell->name(), QStringLiteral("broken.jpg"));
}

QTEST_MAIN(TestThumbnailCell)
#include "tst_thumbnailcell.moc"
