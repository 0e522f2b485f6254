#include "app/appstyle.h"
#include "app/tessarinwindow.h"
#include "support/eventwait.h"
#include "support/testsupport.h"
#include "widgets/checkboxheader.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<QWidget> make_window(const QString &kind)
{
    if (kind == QLatin1String("QMainWindow"))
        return std::make_unique<QMainWindow>();
    if (kind == QLatin1String("QDialog"))
        return std::make_unique<QDialog>();
    if (kind == QLatin1String("QMessageBox"))
        return std::make_unique<QMessageBox>();
    return std::make_unique<QWidget>();
}

QTableWidget *make_table(QWidget *parent)
{
    auto *table = new QTableWidget(1, 1, parent);
    table->setColumnWidth(0, 200);
    table->setItem(0, 0, new QTableWidgetItem);
    return table;
}

/// Puts the widget of the given kind (empty: none) on the window. The returned
/// function, called once the window is shown, moves the pointer where the kind
/// asks for it and gives the point, in window coordinates, to look at.
std::function<QPoint()> add_widget(const QString &kind, QWidget *window)
{
    // A message box sizes itself to its contents, smaller than other windows.
    const QRect place =
        qobject_cast<QMessageBox *>(window) ? QRect(4, 4, 40, 20) : QRect(20, 20, 320, 200);
    if (kind.isEmpty())
        return [] { return QPoint(3, 3); };
    if (kind.contains(QLatin1String("table"))) {
        QTableWidget *table = make_table(window);
        table->setGeometry(place);
        if (kind.contains(QLatin1String("header")))
            return [=] {
                QHeaderView *header = table->horizontalHeader();
                return header->mapTo(window, QPoint(30, header->height() / 2));
            };
        if (kind.contains(QLatin1String("selected")))
            table->selectRow(0);
        return [=] {
            const QRect cell = table->visualItemRect(table->item(0, 0));
            const QPoint inside = kind.contains(QLatin1String("cell"))
                                      ? cell.center()
                                      : QPoint(cell.center().x(), cell.bottom() + 40);
            return table->viewport()->mapTo(window, inside);
        };
    }

    QWidget *widget = nullptr;
    if (kind.contains(QLatin1String("QPushButton"))) {
        auto *button = new QPushButton(window);
        if (kind.startsWith(QLatin1String("pressed")))
            button->setDown(true);
        // A command that cannot be given while a job runs looks it.
        button->setEnabled(!kind.startsWith(QLatin1String("disabled")));
        widget = button;
    } else if (kind == QLatin1String("QLineEdit")) {
        widget = new QLineEdit(window);
    } else if (kind.endsWith(QLatin1String("QPlainTextEdit"))) {
        widget = new QPlainTextEdit(window);
        // A field a dialog leaves alone is seen to take no text.
        widget->setEnabled(!kind.startsWith(QLatin1String("disabled")));
    } else if (kind == QLatin1String("QCheckBox")) {
        widget = new QCheckBox(window);
    } else if (kind == QLatin1String("QLabel")) {
        widget = new QLabel(window);
    } else if (kind == QLatin1String("QLabel#counterLabel")) {
        widget = new QLabel(window);
        widget->setObjectName(QStringLiteral("counterLabel"));
    }
    Q_ASSERT(widget);
    widget->setGeometry(place);
    // Right of centre, clear of a check box's indicator at the left.
    const QPoint inside(place.width() * 3 / 4, place.height() / 2);
    const bool hover = kind.startsWith(QLatin1String("hovered"));
    return [=] {
        if (hover)
            QTest::mouseMove(widget, inside);
        return widget->mapTo(window, inside);
    };
}

/// The largest difference between the two colours in any one channel.
int colour_distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

/// The check-box indicator of a row's box, in the table's coordinates.
QRect row_indicator(const QCheckBox *box, const QWidget *table)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect rect = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return rect.translated(box->mapTo(table, QPoint(0, 0)));
}

/// The header's indicator, centred in section 0 as the header paints it, in
/// the table's coordinates.
QRect header_indicator(const QHeaderView *header, const QWidget *table)
{
    const QStyleOptionButton probe;
    const QSize size =
        header->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, header).size();
    const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                        header->height());
    const QPoint at(section.left() + (section.width() - size.width()) / 2,
                    section.top() + (section.height() - size.height()) / 2);
    return QRect(header->viewport()->mapTo(table, at), size);
}

} // namespace

class TestAppStyle final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void backgrounds_data();
    void backgrounds();
    void textColoursAndSizes();
    void checkBoxesShowTheirState_data();
    void checkBoxesShowTheirState();
};

void TestAppStyle::initTestCase()
{
    qApp->setStyleSheet(QString::fromUtf8(APP_STYLE));
}

void TestAppStyle::backgrounds_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QColor>("colour");
    // Largest difference allowed in each channel: some styles shade a selection.
    QTest::addColumn<int>("tolerance");

    const auto row = [](const char *name, const char *window, const char *widget, QRgb colour,
                        int tolerance = 0) {
        QTest::newRow(name) << QString::fromLatin1(window) << QString::fromLatin1(widget)
                            << QColor(colour) << tolerance;
    };
    row("plain window", "QWidget", "", 0x1b1b1d);
    row("main window", "QMainWindow", "", 0x1b1b1d);
    row("dialog", "QDialog", "", 0x1f1f22);
    row("message box", "QMessageBox", "", 0x1f1f22);
    row("button", "QDialog", "QPushButton", 0x2c2c2e);
    row("button under pointer", "QDialog", "hovered QPushButton", 0x3a3a3c);
    row("button pressed", "QDialog", "pressed QPushButton", 0x46464a);
    row("button disabled", "QDialog", "disabled QPushButton", 0x242426);
    row("line edit", "QWidget", "QLineEdit", 0x2c2c2e);
    row("plain text edit", "QWidget", "QPlainTextEdit", 0x2c2c2e);
    row("plain text edit disabled", "QDialog", "disabled QPlainTextEdit", 0x202022);
    // A check box lets the dialog show through instead of taking the widget colour.
    row("check box on dialog", "QDialog", "QCheckBox", 0x1f1f22);
    // Labels let dialogs and message boxes show through, except the counter
    // label, which keeps its own colour everywhere.
    row("label on window", "QWidget", "QLabel", 0x1b1b1d);
    row("label on dialog", "QDialog", "QLabel", 0x1f1f22);
    row("label on message box", "QMessageBox", "QLabel", 0x1f1f22);
    row("counter label", "QWidget", "QLabel#counterLabel", 0x232326);
    row("counter label on dialog", "QDialog", "QLabel#counterLabel", 0x232326);
    row("table", "QWidget", "table", 0x1f1f22);
    row("table header", "QWidget", "table header", 0x2a2a2d);
    row("selected table cell", "QWidget", "selected table cell", 0x8627ff, 16);
}

void TestAppStyle::backgrounds()
{
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);

    const std::unique_ptr<QWidget> top = make_window(window);
    top->resize(400, 300);
    const auto probe = add_widget(widget, top.get());
    top->show();
    wait_until_exposed(*top);
    // The pointer starts in a corner, clear of every widget.
    QTest::mouseMove(top.get(), QPoint(1, 1));

    const QPoint at = probe() * top->devicePixelRatio();
    const QImage image = top->grab().toImage();
    const QColor seen = image.pixelColor(at);
    const int difference =
        std::max({std::abs(seen.red() - colour.red()), std::abs(seen.green() - colour.green()),
                  std::abs(seen.blue() - colour.blue())});
    QVERIFY2(difference <= tolerance,
             qPrintable(QStringLiteral("%1 seen, %2 expected").arg(seen.name(), colour.name())));
}

void TestAppStyle::textColoursAndSizes()
{
    QWidget window;
    auto *label = new QLabel(&window);
    auto *counter = new QLabel(&window);
    counter->setObjectName(QStringLiteral("counterLabel"));
    auto *button = new QPushButton(&window);
    window.ensurePolished();

    QCOMPARE(window.palette().color(QPalette::WindowText), QColor(0xf2f2f7));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xd1d1d6));
    QCOMPARE(counter->palette().color(QPalette::WindowText), QColor(0x8e8e93));
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(0xf2f2f7));
    QCOMPARE(window.font().pixelSize(), 13);
    QCOMPARE(label->font().pixelSize(), 13);
    QCOMPARE(button->font().pixelSize(), 13);
    QCOMPARE(counter->font().pixelSize(), 11);
}

void TestAppStyle::checkBoxesShowTheirState_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("selected");
    QTest::newRow("row") << 0 << false;
    QTest::newRow("alternate row") << 1 << false;
    QTest::newRow("selected row") << 1 << true;
}

void TestAppStyle::checkBoxesShowTheirState()
{
    QFETCH(int, row);
    QFETCH(bool, selected);

    TempAppDir app_dir;
    TessarinWindow window;
    for (int i = 0; i < 3; ++i)
        window._insert_row(QStringLiteral("/nowhere/%1.jpg").arg(i), QString(), QString(), {},
                           QImage());
    window.resize(900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (selected)
        window.ui().table->selectRow(row);
    QCheckBox *box = window.ui().table->show_row(row).selected;
    const QRect indicator = row_indicator(box, window.ui().table);
    const QRect in_header = header_indicator(window.ui()._select_all_header, window.ui().table);
    QCOMPARE(in_header.size(), indicator.size());
    // Beside the box, in the cell's padding: the row's own colour.
    const QPoint beside = box->mapTo(window.ui().table, QPoint(1, box->height() / 2));
    const QPoint centre = indicator.center();
    const QPoint edge(indicator.left(), indicator.center().y());

    QRgb centre_when_unchecked = 0;
    for (const bool checked : {false, true}) {
        box->setChecked(checked);
        window.ui()._select_all_header->set_checked(checked);
        const QImage shot = window.ui().table->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = shot.pixel(beside);
        const QString state = checked ? QStringLiteral("checked") : QStringLiteral("unchecked");

        // The outline stands out from the row in either state, on a selected
        // row too. An unchecked box also differs inside (a box that let the row
        // show through was the fault); a checked one has its tick on the accent.
        QVERIFY2(colour_distance(shot.pixel(edge), background) >= 48, qPrintable(state));
        if (checked) {
            QVERIFY(colour_distance(shot.pixel(centre), centre_when_unchecked) >= 48);
        } else {
            QVERIFY(shot.pixel(centre) != background);
            centre_when_unchecked = shot.pixel(centre);
        }

        // The header's box is drawn like a row's in the same state; only the
        // corners, rounded by 4 pixels and smoothed into what lies beneath,
        // may differ.
        for (int y = 0; y < indicator.height(); ++y) {
            for (int x = 0; x < indicator.width(); ++x) {
                const bool near_corner =
                    (x < 4 || x >= indicator.width() - 4) && (y < 4 || y >= indicator.height() - 4);
                if (near_corner)
                    continue;
                QVERIFY2(shot.pixel(indicator.topLeft() + QPoint(x, y)) ==
                             shot.pixel(in_header.topLeft() + QPoint(x, y)),
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(state).arg(x).arg(y)));
            }
        }
        window.ui()._select_all_header->set_checked(false);
        box->setChecked(false);
    }
}

QTEST_MAIN(TestAppStyle)
#include "tst_appstyle.moc"
