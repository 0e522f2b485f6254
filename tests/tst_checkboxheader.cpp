/*
 * Drives a table header that carries a check box in its first section, by clicking at computed
 * points and by reading the pixels of grabbed images. Each test starts from a fresh Fixture and
 * waits until its window is exposed before it measures, because the stretched sections get their
 * widths from the shown layout. The clicks and the check-box painting are both judged against the
 * same indicator rectangle, worked out from the style and not asked of the header. Signal spies
 * tell a change that is announced from one that is silent.
 */
#include "widgets/checkboxheader.h"
#include "widgets/roundedtablewidget.h"

#include "support/testsupport.h"
#include <QSignalSpy>
#include <QStyleOptionButton>

#include <QTest>

namespace {

// qRgb() gives these full alpha, so they match by == just where a pixel is opaque. The tests that
// use them convert the grab to RGB32 first for that reason.
const QRgb SECTION_FILL = qRgb(0x2a, 0x2a, 0x2d);
const QRgb BOTTOM_LINE = qRgb(0x3a, 0x3a, 0x3c);
const QRgb LABEL_TEXT = qRgb(0xd1, 0xd1, 0xd6);

/// The table as the main window sets it up: five labelled columns, two fixed
/// and three stretched, with the check-box header installed.
struct Fixture {
    // Member order matters: the table is built on this window and the header on the table, so the
    // window has to exist first. It also owns both through the parent chain, so nothing deletes
    // the raw pointers here.
    QWidget window;
    RoundedTableWidget *table = new RoundedTableWidget(0, 5, &window);
    CheckBoxHeader *header = new CheckBoxHeader(Qt::Horizontal, table);

    Fixture()
    {
        // The header takes its sections from the table's model once installed;
        // setSectionResizeMode() below names sections by index, so it has to come after this.
        table->setHorizontalHeader(header);
        table->setHorizontalHeaderLabels({QString(), QStringLiteral("Thumbnail"),
                                          QStringLiteral("Title"), QStringLiteral("Description"),
                                          QStringLiteral("Tags")});
        table->verticalHeader()->hide();
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        header->setSectionResizeMode(1, QHeaderView::Fixed);
        for (int column = 2; column < 5; ++column)
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        // The fixed columns take 36 + 120 = 156 pixels of the 700-pixel table, which leaves at
        // most 544 for the three stretched ones, about 181 each.
        table->setColumnWidth(0, 36);
        table->setColumnWidth(1, 120);
        window.resize(720, 320);
        table->setGeometry(10, 10, 700, 300);
        window.show();
    }

    /// Where the style's check-box indicator stands, centred in section 0.
    QRect indicator() const
    {
        // The option has no rectangle of its own, so just the size of the style's answer is used
        // and the position is worked out below.
        const QStyleOptionButton probe;
        const QSize size =
            header->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, header).size();
        const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                            header->height());
        // Halves round down: a 15-pixel indicator in the 36-pixel section has 21 / 2 = 10 pixels
        // on its left and 11 on its right. A header that rounds the other way would fail the
        // one-pixel edge rows of press().
        return QRect(section.left() + (section.width() - size.width()) / 2,
                     section.top() + (section.height() - size.height()) / 2, size.width(),
                     size.height());
    }

    // In viewport coordinates, which serve both for mouse clicks and for pixels of the grabbed
    // image.
    QPoint section_centre(int section) const
    {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      header->height() / 2);
    }
};

} // namespace

class TestCheckBoxHeader final : public QObject
{
    Q_OBJECT
private slots:
    void press_data();
    void press();
    void setCheckedChangesOnlyOnChange();
    void paintsDarkSectionsWithRoundedCorners();
    void paintsLabelsButNoneInSectionZero();
    void paintsCheckBoxStateInsideIndicatorOnly();
};

// Points go by name, since their coordinates are known only once press() has a shown Fixture to
// measure.
void TestCheckBoxHeader::press_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("indicator centre, left button") << "centre" << Qt::LeftButton << true;
    QTest::newRow("indicator centre, right button") << "centre" << Qt::RightButton << true;
    QTest::newRow("indicator top-left pixel") << "top-left" << Qt::LeftButton << true;
    QTest::newRow("indicator bottom-right pixel") << "bottom-right" << Qt::LeftButton << true;
    // The outside rows lie one pixel beyond the indicator and still in section 0, so they pin its
    // exact edges and not just the section's.
    QTest::newRow("just left of the indicator") << "left-outside" << Qt::LeftButton << false;
    QTest::newRow("just right of the indicator") << "right-outside" << Qt::LeftButton << false;
    QTest::newRow("just above the indicator") << "above-outside" << Qt::LeftButton << false;
    QTest::newRow("corner of section 0") << "section0-corner" << Qt::LeftButton << false;
    QTest::newRow("Thumbnail section") << "section1" << Qt::LeftButton << false;
    QTest::newRow("Tags section, right button") << "section4" << Qt::RightButton << false;
}

void TestCheckBoxHeader::press()
{
    QFETCH(QString, where);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, toggles);

    Fixture f;
    wait_until_exposed(f.window);
    const QRect box = f.indicator();
    // QRect::bottomRight() is the last pixel inside the rectangle, so one step further right is
    // already outside.
    const QHash<QString, QPoint> points{
        {QStringLiteral("centre"), box.center()},
        {QStringLiteral("top-left"), box.topLeft()},
        {QStringLiteral("bottom-right"), box.bottomRight()},
        {QStringLiteral("left-outside"), box.topLeft() - QPoint(1, 0)},
        {QStringLiteral("right-outside"), box.bottomRight() + QPoint(1, 0)},
        {QStringLiteral("above-outside"), box.topLeft() - QPoint(0, 1)},
        {QStringLiteral("section0-corner"), QPoint(1, 1)},
        {QStringLiteral("section1"), f.section_centre(1)},
        {QStringLiteral("section4"), f.section_centre(4)},
    };
    QVERIFY(points.contains(where));
    // Makes sure a point lies in the section its row means: "section4" ends in 4, while the
    // indicator points and "section0-corner" belong to section 0. A wrong layout fails here and
    // not as a puzzling click result.
    QCOMPARE(f.header->logicalIndexAt(points[where]),
             where.startsWith(QLatin1String("section")) && where != QLatin1String("section0-corner")
                 ? where.right(1).toInt()
                 : 0);

    QSignalSpy toggled(f.header, &CheckBoxHeader::select_all_changed);
    QSignalSpy passed_on(f.header, &QHeaderView::sectionPressed);
    // The click goes to the viewport, because a header is a scroll area and gets its mouse events
    // there.
    QTest::mouseClick(f.header->viewport(), button, Qt::NoModifier, points[where]);

    QCOMPARE(f.header->is_checked(), toggles);
    QCOMPARE(toggled.count(), toggles ? 1 : 0);
    if (toggles) {
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QCOMPARE(passed_on.count(), 0); // consumed, not a section click
        // A second click at the same point has to clear the box again and report false, so the
        // click toggles and does not merely set.
        QTest::mouseClick(f.header->viewport(), button, Qt::NoModifier, points[where]);
        QCOMPARE(f.header->is_checked(), false);
        QCOMPARE(toggled.count(), 2);
        QCOMPARE(toggled.at(1).at(0).toBool(), false);
    } else if (button == Qt::LeftButton) {
        // Checked for the left button alone, as QHeaderView reports no section press for the right
        // one.
        QCOMPARE(passed_on.count(), 1); // a plain header press
    }
}

// The second argument of set_checked() asks for the signal. The test first shows that a change is
// painted, so the later count of zero means that no repaint was asked for.
void TestCheckBoxHeader::setCheckedChangesOnlyOnChange()
{
    Fixture f;
    wait_until_exposed(f.window);
    EventCounter counter(QEvent::Paint);
    f.header->viewport()->installEventFilter(&counter);
    QSignalSpy toggled(f.header, &CheckBoxHeader::select_all_changed);

    // A real change without the signal repaints, so paints are observable here.
    f.header->set_checked(true);
    counter.wait_for();
    QVERIFY(f.header->is_checked());
    QCOMPARE(toggled.count(), 0);

    // Paints still queued from the change above are let through before the counter is cleared;
    // they would otherwise be counted against the calls below.
    QCoreApplication::processEvents();
    counter.count = 0;
    // The box is already checked, so neither form may do anything, not even the one that asks for
    // the signal.
    f.header->set_checked(true, true);
    f.header->set_checked(true);
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, 0);
    QCOMPARE(toggled.count(), 0);

    f.header->set_checked(false, true);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);
    counter.wait_for();
}

void TestCheckBoxHeader::paintsDarkSectionsWithRoundedCorners()
{
    Fixture f;
    wait_until_exposed(f.window);
    const QImage image = f.header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Last valid pixel indexes. Image pixels are matched one to one with header coordinates here,
    // which needs a device pixel ratio of 1.
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // The stretched sections fill the header, so its right edge is the Tags section's.
    QCOMPARE(image.width(), f.header->sectionViewportPosition(4) + f.header->sectionSize(4));

    // Rounded outer corners: the background shows through at the very corners,
    // while the top edge is filled once past the 12-pixel radius.
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(right, 0), QPoint(right - 1, 1)})
        QVERIFY2(image.pixel(corner) != SECTION_FILL, qPrintable(QDebug::toString(corner)));
    QCOMPARE(image.pixel(14, 0), SECTION_FILL);
    QCOMPARE(image.pixel(right - 14, 0), SECTION_FILL);

    // Inside every section, away from text, check box and bottom line.
    for (int section = 0; section < 5; ++section) {
        // The third pixel from the section's right edge, for instance x = 33 in the 36-pixel
        // section 0, clear of the centred check box and the left-aligned text.
        const int x =
            f.header->sectionViewportPosition(section) + f.header->sectionSize(section) - 3;
        QCOMPARE(image.pixel(x, bottom / 2), SECTION_FILL);
        QCOMPARE(image.pixel(x, bottom - 2), SECTION_FILL);
    }

    // The antialiased line on the integer bottom edge covers half of each of
    // the last two pixel rows; over the middle sections' fill that is an even
    // blend of the line colour and the fill.
    const int middle = f.section_centre(2).x();
    // For red the blend is (42 + 58) / 2 = 50, for blue (45 + 60) / 2 = 52 after rounding down;
    // the tolerance of 1 takes up such rounding in the painter.
    for (const int y : {bottom - 1, bottom}) {
        const QRgb pixel = image.pixel(middle, y);
        QVERIFY2(qAbs(qRed(pixel) - (qRed(SECTION_FILL) + qRed(BOTTOM_LINE)) / 2) <= 1 &&
                     qAbs(qGreen(pixel) - (qGreen(SECTION_FILL) + qGreen(BOTTOM_LINE)) / 2) <= 1 &&
                     qAbs(qBlue(pixel) - (qBlue(SECTION_FILL) + qBlue(BOTTOM_LINE)) / 2) <= 1,
                 qPrintable(QString::number(pixel, 16)));
    }
}

void TestCheckBoxHeader::paintsLabelsButNoneInSectionZero()
{
    Fixture f;
    wait_until_exposed(f.window);
    const QImage image = f.header->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts exact matches of the label colour, so the blended edge pixels of antialiased glyphs
    // are left out. The range includes from_offset and stops before to_offset.
    const auto label_pixels = [&](int section, int from_offset, int to_offset) {
        const int left = f.header->sectionViewportPosition(section);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left + from_offset; x < left + to_offset; ++x)
                count += image.pixel(x, y) == LABEL_TEXT ? 1 : 0;
        return count;
    };
    QCOMPARE(label_pixels(0, 0, f.header->sectionSize(0)), 0);
    for (int section = 1; section < 5; ++section) {
        QVERIFY2(label_pixels(section, 8, f.header->sectionSize(section)) > 0,
                 qPrintable(QString::number(section)));
        QCOMPARE(label_pixels(section, 0, 8), 0); // the text starts 8 pixels in
    }
}

void TestCheckBoxHeader::paintsCheckBoxStateInsideIndicatorOnly()
{
    Fixture f;
    wait_until_exposed(f.window);
    // No format conversion is needed, since the two grabs are compared with each other and not
    // with a fixed colour. grab() paints at once, so there is no paint event to wait for either.
    const QImage off = f.header->grab().toImage();
    f.header->set_checked(true);
    const QImage on = f.header->grab().toImage();

    const QRect box = f.indicator();
    int changed_inside = 0;
    for (int y = 0; y < on.height(); ++y) {
        for (int x = 0; x < on.width(); ++x) {
            if (on.pixel(x, y) == off.pixel(x, y))
                continue;
            QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            ++changed_inside;
        }
    }
    // Without this, a header that paints both states alike would pass the loop above.
    QVERIFY(changed_inside > 0);
}

QTEST_MAIN(TestCheckBoxHeader)
#include "tst_checkboxheader.moc"
