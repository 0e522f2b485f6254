// The rounded table skips repainting the viewport after rows appended out of
// view. These tests hold it to a screen that always shows what the table
// holds. Under the program's style sheet, its frame shows whole, with round
// corners, and so do its scroll bars.
#include "support/eventwait.h"
#include "support/screencheck.h"
#include "widgets/roundedtablewidget.h"

#include "app/appstyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int COLUMNS = 3;
constexpr int ROW_HEIGHT = 40;

/// A shown window holding one table of the given kind, every cell of its rows
/// holding a widget: a label, a line edit and another label.
struct TableWindow {
    QWidget window;
    QTableWidget *table;

    explicit TableWindow(QTableWidget *made, int rows)
        : table(made)
    {
        table->setParent(&window);
        table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->setGeometry(0, 0, 400, 300);
        window.resize(400, 300);
        for (int row = 0; row < rows; ++row)
            append_row();
        window.show();
    }

    void append_row()
    {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setCellWidget(row, 0, new QLabel(QStringLiteral("row %1").arg(row)));
        table->setCellWidget(row, 1, new QLineEdit(QStringLiteral("edit %1").arg(row)));
        table->setCellWidget(row, 2, new QLabel(QStringLiteral("last %1").arg(row)));
    }

    void resize(const QSize &size)
    {
        window.resize(size);
        table->resize(size);
    }

    void scroll_to(double fraction)
    {
        QScrollBar *bar = table->verticalScrollBar();
        bar->setValue(int(bar->maximum() * fraction));
    }
};

/// The largest difference between the two colours in any one channel.
int colour_distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class TestRoundedTableWidget final : public QObject
{
    Q_OBJECT
private slots:
    void screenShowsWhatTheTableHolds_data();
    void screenShowsWhatTheTableHolds();
    void frameAndScrollBarsShowWhole_data();
    void frameAndScrollBarsShowWhole();
};

void TestRoundedTableWidget::screenShowsWhatTheTableHolds_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("change");
    QTest::newRow("rows appended out of view") << 30 << "append";
    QTest::newRow("rows appended into free room") << 2 << "append";
    QTest::newRow("appended out of view, a cell in view edited in the same turn")
        << 30 << "append+edit";
    QTest::newRow("rows removed") << 30 << "remove";
    QTest::newRow("all rows cleared") << 30 << "clear";
}

void TestRoundedTableWidget::screenShowsWhatTheTableHolds()
{
    QFETCH(int, rows);
    QFETCH(QString, change);

    TableWindow ours(new RoundedTableWidget(0, COLUMNS), rows);
    wait_until_exposed(ours.window);
    // One cell shows an item of its own instead of a widget.
    ours.table->removeCellWidget(0, 0);
    ours.table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("item")));
    QVERIFY(screen_matches_fresh_render(ours.window));

    for (int i = 0; i < 3; ++i) {
        if (change.startsWith(QLatin1String("append")))
            ours.append_row();
        if (change == QLatin1String("append+edit"))
            ours.table->item(0, 0)->setText(QStringLiteral("edited %1").arg(i));
        if (change == QLatin1String("remove"))
            ours.table->removeRow(1);
        if (change == QLatin1String("clear"))
            ours.table->setRowCount(0);
        QVERIFY2(screen_matches_fresh_render(ours.window), qPrintable(QString::number(i)));
    }
}

void TestRoundedTableWidget::frameAndScrollBarsShowWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("column_width"); // 0: the last column stretches
    QTest::addColumn<double>("scroll");
    QTest::newRow("few rows") << 3 << 0 << 0.0;
    QTest::newRow("many rows, at the top") << 40 << 0 << 0.0;
    QTest::newRow("many rows, at the bottom") << 40 << 0 << 1.0;
    QTest::newRow("wide and long, at the top left") << 40 << 300 << 0.0;
    QTest::newRow("wide and long, at the bottom right") << 40 << 300 << 1.0;
}

void TestRoundedTableWidget::frameAndScrollBarsShowWhole()
{
    QFETCH(int, rows);
    QFETCH(int, column_width);
    QFETCH(double, scroll);
    // A window colour of its own, which nothing in the table uses.
    const QRgb WINDOW = qRgb(0x80, 0x40, 0x00);
    const QRgb BORDER = qRgb(0x32, 0x32, 0x36);

    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString::fromUtf8(APP_STYLE));
    {
        TableWindow ours(new RoundedTableWidget(0, COLUMNS), rows);
        ours.window.setObjectName(QStringLiteral("tableWindow"));
        ours.window.setStyleSheet(QStringLiteral("#tableWindow { background: #804000; }"));
        QVERIFY(QTest::qWaitForWindowExposed(&ours.window));
        QTableWidget *table = ours.table;
        if (column_width > 0) {
            table->horizontalHeader()->setStretchLastSection(false);
            for (int column = 0; column < COLUMNS; ++column)
                table->setColumnWidth(column, column_width);
        }
        QApplication::processEvents();
        ours.scroll_to(scroll);
        table->horizontalScrollBar()->setValue(
            int(table->horizontalScrollBar()->maximum() * scroll));
        QApplication::processEvents();

        // The table fills the window from its top-left corner.
        const QImage shot = ours.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int right = table->width() - 1;
        const int bottom = table->height() - 1;

        // All four border lines, the right and bottom ones included.
        const QList<QPoint> edges{QPoint(right / 2, 0), QPoint(right, bottom / 2),
                                  QPoint(right / 2, bottom), QPoint(0, bottom / 2)};
        for (const QPoint edge : edges)
            QVERIFY2(colour_distance(shot.pixel(edge), BORDER) <= 2,
                     qPrintable(QDebug::toString(edge)));

        // Each corner rounded by the 12-pixel radius: the window shows through
        // outside the curve, which nothing inside covers; well inside it, the
        // table shows.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            const QPoint inward(corner.x() == 0 ? 1 : -1, corner.y() == 0 ? 1 : -1);
            for (const int step : {0, 1, 2})
                QVERIFY2(shot.pixel(corner + step * inward) == WINDOW,
                         qPrintable(QDebug::toString(corner + step * inward)));
            QVERIFY2(shot.pixel(corner + 5 * inward) != WINDOW,
                     qPrintable(QDebug::toString(corner)));
        }

        // Every solid pixel of each scroll bar shows in the table as the bar
        // draws it alone: nothing of it is cut at the corners.
        const bool expect_vertical = rows > 10;
        const bool expect_horizontal = column_width > 0;
        QCOMPARE(table->verticalScrollBar()->isVisible(), expect_vertical);
        QCOMPARE(table->horizontalScrollBar()->isVisible(), expect_horizontal);
        for (QScrollBar *bar : {table->verticalScrollBar(), table->horizontalScrollBar()}) {
            if (!bar->isVisible())
                continue;
            const QImage alone = bar->grab().toImage();
            const QPoint origin = bar->mapTo(&ours.window, QPoint(0, 0));
            int solid = 0;
            for (int y = 0; y < alone.height(); ++y) {
                for (int x = 0; x < alone.width(); ++x) {
                    const QRgb pixel = alone.pixel(x, y);
                    if (qAlpha(pixel) != 255)
                        continue;
                    ++solid;
                    QVERIFY2(shot.pixel(origin + QPoint(x, y)) == (pixel | 0xff000000u),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
            }
            QVERIFY(solid > 0);
        }
    }
    qApp->setStyleSheet(sheet);
}

QTEST_MAIN(TestRoundedTableWidget)
#include "tst_roundedtablewidget.moc"
