/*
 * Checks the spinner widget through its angle getter, its repaint events and its painted pixels.
 * The angle tests give set_angle degrees outside one turn and expect a value from 0 to 359. The
 * arc test paints the widget at each quarter turn and checks covered and clear points, the colour
 * and the border.
 */
#include "support/testsupport.h"
#include "widgets/loadingspinner.h"

#include <QImage>
#include <QTest>

namespace {

/// The spinner painted alone on a transparent image, without any background.
QImage paint(LoadingSpinner &spinner)
{
    QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so alpha values mean nothing until it is cleared.
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Premultiplied storage scales colour by alpha, so a half covered white edge pixel holds about
    // 128 in each channel. Converted back it reads 255, which the colour check relies on.
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool painted(const QImage &image, QPoint at)
{
    return qAlpha(image.pixel(at)) > 128;
}

} // namespace

class TestLoadingSpinner final : public QObject
{
    Q_OBJECT
private slots:
    void setAngleKeepsRemainder_data();
    void setAngleKeepsRemainder();
    void setAngleRepaints();
    void paintsWhiteArc_data();
    void paintsWhiteArc();
};

void TestLoadingSpinner::setAngleKeepsRemainder_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("angle");
    QTest::newRow("past one turn") << 384 << 24;
    // The C++ remainder keeps the sign, -24 % 360 is -24, so a whole turn must be added to reach
    // 336.
    QTest::newRow("negative") << -24 << 336;
    QTest::newRow("two whole turns") << 720 << 0;
    QTest::newRow("one below a turn") << 359 << 359;
    QTest::newRow("negative whole turn") << -360 << 0;
    QTest::newRow("far negative") << -750 << 330;
}

void TestLoadingSpinner::setAngleKeepsRemainder()
{
    QFETCH(int, degrees);
    LoadingSpinner spinner;
    spinner.set_angle(degrees);
    QTEST(spinner.angle(), "angle");
}

void TestLoadingSpinner::setAngleRepaints()
{
    QWidget window;
    auto *spinner = new LoadingSpinner(&window);
    window.show();
    wait_until_exposed(window);
    // Drains the paints caused by showing the window, so that they are not counted as the answer
    // to set_angle.
    QCoreApplication::processEvents();
    EventCounter counter(QEvent::Paint);
    spinner->installEventFilter(&counter);
    spinner->set_angle(24);
    counter.wait_for();
}

void TestLoadingSpinner::paintsWhiteArc_data()
{
    // Points on the arc's circle (centre 7,7, radius 5) at the four compass
    // directions. The arc spans 120 degrees counter-clockwise from -angle.
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("covered");
    QTest::addColumn<QPoint>("uncovered");
    QTest::newRow("0: three to twelve o'clock") << 0 << QPoint(7, 2) << QPoint(7, 12);
    QTest::newRow("90: six to three o'clock") << 90 << QPoint(7, 12) << QPoint(7, 2);
    // Here the arc runs from -180 to -60 degrees: it starts at nine o'clock and passes six at -90,
    // while three o'clock at 0 stays clear.
    QTest::newRow("180: nine to six o'clock") << 180 << QPoint(2, 7) << QPoint(12, 7);
    QTest::newRow("270: twelve to nine o'clock") << 270 << QPoint(7, 2) << QPoint(7, 12);
}

void TestLoadingSpinner::paintsWhiteArc()
{
    QFETCH(int, angle);
    QFETCH(QPoint, covered);
    QFETCH(QPoint, uncovered);

    LoadingSpinner spinner;
    QCOMPARE(spinner.size(), QSize(14, 14));
    QCOMPARE(spinner.minimumSize(), spinner.maximumSize());
    spinner.set_angle(angle);
    const QImage image = paint(spinner);

    QVERIFY(painted(image, covered));
    QVERIFY(!painted(image, uncovered));
    QVERIFY(!painted(image, QPoint(7, 7)));
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++pixels;
            QVERIFY2(qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255,
                     qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    }
    // The edge rows and columns stay clear: the arc sits in the 10x10 square at (2, 2).
    for (int i = 0; i < 14; ++i) {
        QVERIFY(!painted(image, QPoint(i, 0)) && !painted(image, QPoint(0, i)));
        QVERIFY(!painted(image, QPoint(i, 13)) && !painted(image, QPoint(13, i)));
    }
    // An arc of 120 degrees at radius 5 is about 10.5 pixels long, so a mere dot fails here.
    QVERIFY(pixels > 10);
}

QTEST_MAIN(TestLoadingSpinner)
#include "tst_loadingspinner.moc"
