// The list on screen keeps widgets only for the rows in and near view and
// hands them from row to row as it scrolls. These tests hold it to what cell
// widgets in a plain QTableWidget do: the same geometry for every row in view,
// each row showing its own data, edits kept through scrolling, the focus
// never taken from a widget, Tab walking from text to text down the list and
// Ctrl+Tab from cell to cell.
// The table follows its list on its own: a change made to the list alone
// reaches the rows shown, and a list made read-only for a save locks every
// editor, also of rows that come into view later.
#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "support/eventcounter.h"
#include "support/eventwait.h"
#include "support/screencheck.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/thumbnailcell.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <vector>

namespace {

constexpr int ROW_HEIGHT = 76;

void set_up(QTableWidget *table)
{
    table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    table->verticalHeader()->hide();
    RowTable::lay_out_columns(table);
}

void scroll_to(QTableWidget *table, double fraction)
{
    QScrollBar *bar = table->verticalScrollBar();
    bar->setValue(int(bar->maximum() * fraction));
}

/// Rows whose cells show in the viewport.
QList<int> rows_in_view(const QTableWidget *table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->visualRect(table->model()->index(row, 0)).intersects(table->viewport()->rect()))
            rows << row;
    }
    return rows;
}

/// A shown window holding a list and its table.
struct ListWindow {
    RowList rows;
    RowView view{rows};
    QWidget window;
    RowTable *table;

    explicit ListWindow(int count, bool unread = false)
        : table(new RowTable(rows, view, &window))
    {
        set_up(table);
        append(count, unread);
        resize(QSize(700, 500));
        window.show();
        wait_until_exposed(window);
        // Not the first check box, as a window shown gives it.
        table->setFocus();
    }

    /// Appended at once; the table follows the list on its own.
    void append(int count, bool unread = false)
    {
        std::vector<RowData> appended;
        for (int i = 0; i < count; ++i) {
            const int n = rows.size() + i;
            RowData row;
            row.path = QStringLiteral("/photos/%1.jpg").arg(n);
            row.checked = n % 3 == 0;
            row.title = QStringLiteral("Title %1").arg(n);
            row.description = QStringLiteral("Description\nof row %1").arg(n);
            row.tags = QStringLiteral("sea, row %1").arg(n);
            row.facts.unread = unread;
            appended.push_back(row);
        }
        rows.append(std::move(appended));
    }

    void resize(const QSize &size)
    {
        window.resize(size);
        table->setGeometry(QRect(QPoint(), size));
    }
};

/// The same table in plain Qt, every cell holding a widget of its own.
struct PlainWindow {
    QWidget window;
    QTableWidget *table = new QTableWidget(0, RowTable::COLUMNS, &window);

    explicit PlainWindow(int count)
    {
        set_up(table);
        append(count);
        window.resize(700, 500);
        table->setGeometry(0, 0, 700, 500);
        window.show();
        wait_until_exposed(window);
    }

    void append(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int row = table->rowCount();
            table->insertRow(row);
            for (int column = 0; column < RowTable::COLUMNS; ++column)
                table->setCellWidget(row, column, new QLabel);
        }
    }
};

/// What the row's widgets show, in one line.
QString shown(const RowWidgets &set)
{
    return QStringList{set.selected->isChecked() ? "checked" : "unchecked",
                       set.title->text(),
                       set.title->counter()->text(),
                       set.description->text(),
                       set.tags->text(),
                       set.tags->counter()->text(),
                       set.title->toolTip()}
        .join(QLatin1Char('|'));
}

QString held(const RowData &row)
{
    return QStringList{row.checked ? "checked" : "unchecked",
                       row.title,
                       QStringLiteral("%1/200").arg(row.title.size()),
                       row.description,
                       row.tags,
                       QStringLiteral("2/50"),
                       row.path}
        .join(QLatin1Char('|'));
}

QString counted(const CounterPlainTextEdit *edit)
{
    return edit->text() + QLatin1Char('|') + edit->counter()->text() +
           (edit->isReadOnly() ? "|read-only|" : "|editable|") + edit->placeholderText();
}

/// Everything the row's widgets show, one line a widget.
QString shown_in_full(const RowWidgets &set)
{
    const QPixmap thumbnail = set.thumbnail->picture();
    return QStringList{set.selected->isChecked() ? "checked" : "unchecked",
                       thumbnail.isNull() ? set.thumbnail->text()
                                          : QString::number(thumbnail.cacheKey()),
                       set.thumbnail->toolTip(),
                       counted(set.title),
                       counted(set.description),
                       counted(set.tags),
                       set.title->toolTip()}
        .join(QLatin1Char('\n'));
}

/// The same lines as the list's data says the row's widgets must show them.
// The title's tooltip: the file, why it was not read, and how far its value
// goes past the limit, so that a widget set handed on from another row shows
// none of that row's.
QString title_tip(const RowData &data, const Limits &limits)
{
    QString tip = data.facts.unread ? data.path + QLatin1Char('\n') + UNREAD_REASON : data.path;
    // The counter's marks are named after the path: a title past the limit
    // (Save shortens it, unless the file was never read), or one at it.
    const FieldOver over = FieldLimits::over_of(data.title, RowField::Title, limits);
    if (over.over() && !data.facts.unread)
        tip +=
            QStringLiteral("\n\n") +
            FieldMarks::note(FieldMark::OverLimit, FieldLimits::over_note(RowField::Title, over));
    else if (over.count == over.limit)
        tip += QStringLiteral("\n\n") +
               FieldMarks::note(FieldMark::Full,
                                QStringLiteral("%1 of %1 characters").arg(over.limit));
    return tip;
}

QString held_in_full(const RowList &list, int row)
{
    const RowData &data = list.at(row);
    const Limits &limits = list.limits();
    const bool unread = data.facts.unread;
    const QString state = list.read_only() || unread ? "|read-only|" : "|editable|";
    const QString not_read = unread ? QStringLiteral("Not read: left unchanged") : QString();
    const auto field = [&state](const QString &text, FieldText::Count what, int limit,
                                const QString &placeholder) {
        return text + QStringLiteral("|%1/%2").arg(FieldText::count(text, what)).arg(limit) +
               state + placeholder;
    };
    return QStringList{
        data.checked ? "checked" : "unchecked",
        data.thumbnail.isNull()
            ? (data.thumbnail_pending ? QString() : QStringLiteral("No preview"))
            : QString::number(data.thumbnail.cacheKey()),
        QDir::toNativeSeparators(data.path),
        field(data.title, FieldText::Count::Chars, limits.title, not_read),
        field(data.description, FieldText::Count::Chars, limits.description, not_read),
        field(data.tags, FieldText::Count::Tags, limits.tags,
              unread ? not_read : QStringLiteral("tag1, tag2, tag3")),
        title_tip(data, limits)}
        .join(QLatin1Char('\n'));
}

/// What the rows in view show, all in one text.
QString screen_of(const ListWindow &list)
{
    QStringList rows;
    for (int row : rows_in_view(list.table)) {
        const RowWidgets *set = list.table->widgets_of(row);
        rows << (set ? shown_in_full(*set) : QStringLiteral("row %1 has no widgets").arg(row));
    }
    return rows.join(QStringLiteral("\n--\n"));
}

using Change = std::function<void(RowList &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestRowTable final : public QObject
{
    Q_OBJECT
private slots:
    void widgetsStandWhereQtPutsThem_data();
    void widgetsStandWhereQtPutsThem();
    void fewWidgetsShowEachRowsData();
    void editSurvivesScrolling_data();
    void editSurvivesScrolling();
    void tabWalksRowsOutOfView_data();
    void tabWalksRowsOutOfView();
    void tabGoesFromTextToText();
    void tabFollowsTheRowsShownAndStopsAtTheirEnds();
    void screenFollowsAGrowingList();
    void rowsAppendedFarBelowRepaintNothing();
    void changesToTheListReachTheRowsShown_data();
    void changesToTheListReachTheRowsShown();
    void readOnlyListLocksEveryEditor();
    void rowMenu();
};

void TestRowTable::widgetsStandWhereQtPutsThem_data()
{
    QTest::addColumn<double>("scroll");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("appended"); // rows added after the first layout

    QTest::newRow("top") << 0.0 << QSize(700, 500) << 0;
    QTest::newRow("middle") << 0.5 << QSize(700, 500) << 0;
    QTest::newRow("end") << 1.0 << QSize(700, 500) << 0;
    QTest::newRow("middle, then narrower and taller") << 0.5 << QSize(500, 760) << 0;
    QTest::newRow("end, then shorter") << 1.0 << QSize(700, 200) << 0;
    QTest::newRow("rows appended, then scrolled to them") << 1.0 << QSize(700, 500) << 30;
}

void TestRowTable::widgetsStandWhereQtPutsThem()
{
    QFETCH(double, scroll);
    QFETCH(QSize, size);
    QFETCH(int, appended);

    ListWindow ours(60);
    PlainWindow qt(60);
    for (int i = 0; i < appended; ++i) {
        ours.append(1);
        qt.append(1);
        QApplication::processEvents();
    }
    scroll_to(ours.table, scroll);
    scroll_to(qt.table, scroll);
    QApplication::processEvents();
    ours.resize(size);
    qt.window.resize(size);
    qt.table->setGeometry(QRect(QPoint(), size));
    QApplication::processEvents();

    const QList<int> in_view = rows_in_view(ours.table);
    QCOMPARE(in_view, rows_in_view(qt.table));
    QVERIFY(!in_view.isEmpty());
    for (int row : in_view) {
        const RowWidgets *set = ours.table->widgets_of(row);
        QVERIFY2(set, qPrintable(QStringLiteral("row %1").arg(row)));
        for (int column = 0; column < RowTable::COLUMNS; ++column) {
            QVERIFY(set->cell(column)->isVisible());
            QCOMPARE(set->cell(column)->geometry(), qt.table->cellWidget(row, column)->geometry());
        }
    }
    // Rows well away from the view have no widgets.
    const int margin = RowTable::NEARBY_ROWS;
    for (int row = 0; row < ours.table->rowCount(); ++row) {
        if (row < in_view.first() - margin || row > in_view.last() + margin)
            QVERIFY2(!ours.table->widgets_of(row), qPrintable(QStringLiteral("row %1").arg(row)));
    }
}

void TestRowTable::fewWidgetsShowEachRowsData()
{
    ListWindow list(3000);
    const int most = int(rows_in_view(list.table).size()) + 2 * RowTable::NEARBY_ROWS + 1;
    // Down the whole list and back up part of the way.
    for (const double scroll : {0.0, 0.001, 0.25, 0.2501, 0.6, 1.0, 0.9995, 0.4, 0.0}) {
        scroll_to(list.table, scroll);
        QApplication::processEvents();
        const QString where = QStringLiteral("at %1").arg(scroll);
        const auto editors = list.table->viewport()->findChildren<CounterPlainTextEdit *>(
            QString(), Qt::FindDirectChildrenOnly);
        QVERIFY2(editors.size() <= 3 * most, qPrintable(where));
        for (int row : rows_in_view(list.table)) {
            const RowWidgets *set = list.table->widgets_of(row);
            QVERIFY2(set, qPrintable(where));
            QCOMPARE(shown(*set), held(list.rows.at(row)));
        }
    }
}

void TestRowTable::editSurvivesScrolling_data()
{
    QTest::addColumn<bool>("keep_focus");
    QTest::newRow("focus moved to another row first") << false;
    QTest::newRow("focus kept in the edited row") << true;
}

void TestRowTable::editSurvivesScrolling()
{
    QFETCH(bool, keep_focus);
    ListWindow list(200);
    list.window.activateWindow();
    wait_until_active(list.window);

    const RowWidgets &set = list.table->show_row(1);
    CounterPlainTextEdit *title = set.title;
    title->setFocus();
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral(" edited"));
    set.tags->setPlainText(QStringLiteral("one, two; three"));
    set.selected->click();
    QVERIFY(set.selected->isChecked());
    QVERIFY(list.rows.at(1).checked);
    if (!keep_focus)
        list.table->show_row(4).description->setFocus();

    scroll_to(list.table, 1.0);
    QApplication::processEvents();
    QVERIFY(!rows_in_view(list.table).contains(1));
    if (keep_focus) {
        // The widget that holds the focus stays with its row, out of sight,
        // and typing there still reaches the row.
        QCOMPARE(list.table->widgets_of(1), &set);
        QVERIFY(title->hasFocus());
        QTest::keyClicks(title, QStringLiteral("!"));
    } else {
        QVERIFY(!list.table->widgets_of(1));
    }
    const QString typed = keep_focus ? QStringLiteral("Title 1 edited!") : "Title 1 edited";
    QCOMPARE(list.rows.at(1).title, typed);

    scroll_to(list.table, 0.0);
    QApplication::processEvents();
    const RowWidgets *back = list.table->widgets_of(1);
    QVERIFY(back);
    QCOMPARE(back->title->text(), typed);
    QCOMPARE(back->title->counter()->text(), QStringLiteral("%1/200").arg(typed.size()));
    QCOMPARE(back->tags->text(), QStringLiteral("one, two; three"));
    QCOMPARE(back->tags->counter()->text(), QStringLiteral("3/50"));
    QVERIFY(back->selected->isChecked());
    QCOMPARE(title->hasFocus(), keep_focus);
}

void TestRowTable::tabWalksRowsOutOfView_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("cells_per_row");
    // The cells Shift+Tab reaches from row 30's title, as (row, column);
    // the thumbnail (column 1) takes no focus, so there the table holds it.
    QTest::addColumn<QList<QPoint>>("back");

    QTest::newRow("Tab: title, description and tags")
        << int(Qt::NoModifier) << 3 << QList<QPoint>{{29, 4}, {29, 3}, {29, 2}, {28, 4}};
    QTest::newRow("Ctrl+Tab: every cell")
        << int(Qt::ControlModifier) << 5 << QList<QPoint>{{30, 1}, {30, 0}, {29, 4}, {29, 3}};
}

void TestRowTable::tabWalksRowsOutOfView()
{
    QFETCH(int, modifiers);
    QFETCH(int, cells_per_row);
    QFETCH(QList<QPoint>, back);
    const auto keys = Qt::KeyboardModifiers(modifiers);

    // The editors of rows never read are read-only and let Tab through.
    ListWindow list(60, true);
    list.window.activateWindow();
    wait_until_active(list.window);
    list.table->show_row(0).title->setFocus();
    QVERIFY(list.table->widgets_of(0)->title->hasFocus());

    const int rows = 30;
    for (int i = 0; i < cells_per_row * rows; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, keys);
    const RowWidgets *set = list.table->widgets_of(rows);
    QVERIFY(set);
    QCOMPARE(QApplication::focusWidget(), set->title);
    QCOMPARE(list.table->currentIndex(), list.table->model()->index(rows, 2));
    QVERIFY(list.table->viewport()->rect().contains(set->title->geometry()));
    QVERIFY(!list.table->widgets_of(0));

    for (const QPoint &cell : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, keys | Qt::ShiftModifier);
        const int row = cell.x();
        const int column = cell.y();
        QCOMPARE(list.table->currentIndex(), list.table->model()->index(row, column));
        QVERIFY(list.table->widgets_of(row));
        QWidget *expected = column == 1 ? list.table : list.table->widgets_of(row)->cell(column);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void TestRowTable::tabGoesFromTextToText()
{
    ListWindow list(1);
    list.append(1, true);
    list.append(8);
    list.window.activateWindow();
    wait_until_active(list.window);
    std::vector<RowData> before;
    for (int row = 0; row < list.rows.size(); ++row)
        before.push_back(list.rows.at(row));

    // (key, row, column) after each key; the row in the middle was never read.
    const struct {
        Qt::Key key;
        int row;
        int column;
    } steps[] = {
        {Qt::Key_Tab, 0, 3},     {Qt::Key_Tab, 0, 4},     {Qt::Key_Tab, 1, 2},
        {Qt::Key_Backtab, 0, 4}, {Qt::Key_Tab, 1, 2},     {Qt::Key_Tab, 1, 3},
        {Qt::Key_Tab, 1, 4},     {Qt::Key_Tab, 2, 2},     {Qt::Key_Backtab, 1, 4},
        {Qt::Key_Backtab, 1, 3}, {Qt::Key_Backtab, 1, 2}, {Qt::Key_Backtab, 0, 4},
    };
    list.table->show_row(0).title->setFocus();
    for (const auto &step : steps) {
        const Qt::KeyboardModifiers shift =
            step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(QApplication::focusWidget(), step.key, shift);
        const QString where = QStringLiteral("(%1, %2)").arg(step.row).arg(step.column);
        QCOMPARE(list.table->currentIndex(), list.table->model()->index(step.row, step.column));
        const RowWidgets *set = list.table->widgets_of(step.row);
        QVERIFY2(set, qPrintable(where));
        QVERIFY2(QApplication::focusWidget() == set->cell(step.column), qPrintable(where));
    }

    // From the check box, Tab goes past the thumbnail to the title.
    const RowWidgets &third = list.table->show_row(2);
    third.selected->setFocus();
    QTest::keyClick(third.selected, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), third.title);

    // Not one key typed a tab.
    for (int row = 0; row < list.rows.size(); ++row) {
        const RowData &now = list.rows.at(row);
        const RowData &was = before[std::size_t(row)];
        QCOMPARE(now.title, was.title);
        QCOMPARE(now.description, was.description);
        QCOMPARE(now.tags, was.tags);
    }
}

void TestRowTable::tabFollowsTheRowsShownAndStopsAtTheirEnds()
{
    ListWindow list(40);
    list.window.activateWindow();
    wait_until_active(list.window);
    // Rows 1, 10 to 19, 21 and 31, by name downwards: 31, 21, 19 … 10, 1.
    list.view.set_search(QStringLiteral("1"));
    list.view.set_sort(SortKey::FileName, Qt::DescendingOrder);
    const int shown = list.view.size();
    QCOMPARE(shown, 13);
    const auto editor = [&list](int place, int column) {
        return list.table->show_row(list.view.list_row(place)).cell(column);
    };
    const auto focused_at = [&list](int place, int column) {
        const RowWidgets *set = list.table->widgets_of(list.view.list_row(place));
        return set && QApplication::focusWidget() == set->cell(column) &&
               list.table->currentIndex() == list.table->model()->index(place, column) &&
               list.table->viewport()->rect().contains(set->cell(column)->geometry());
    };
    QScrollBar *scroll = list.table->verticalScrollBar();

    // Before the first row shown, Shift+Tab goes nowhere.
    editor(0, 2)->setFocus();
    QVERIFY(focused_at(0, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(focused_at(0, 2));

    // From each row's tags to the title of the next row shown, scrolled into view.
    for (int place = 0; place + 1 < shown; ++place) {
        editor(place, 4)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(focused_at(place + 1, 2), qPrintable(QString::number(place)));
    }
    QVERIFY(scroll->value() > 0);

    // After the last row shown, Tab goes nowhere: no wrapping round to the
    // first row, no scrolling back to the top.
    editor(shown - 1, 4)->setFocus();
    const int at_end = scroll->value();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(focused_at(shown - 1, 4));
    QCOMPARE(scroll->value(), at_end);
    QCOMPARE(list.view.list_row(shown - 1), 1);

    // Shift+Tab walks back the same way.
    editor(shown - 1, 2)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(focused_at(shown - 2, 4));
}

void TestRowTable::screenFollowsAGrowingList()
{
    // From rows that fit to a scroll bar whose handle shrinks with each row.
    ListWindow list(3);
    for (int i = 0; i < 40; ++i) {
        list.append(1);
        QVERIFY2(screen_matches_fresh_render(list.window), qPrintable(QString::number(i)));
    }
    scroll_to(list.table, 1.0);
    for (int i = 0; i < 5; ++i) {
        list.append(1);
        QVERIFY2(screen_matches_fresh_render(list.window), qPrintable(QString::number(i)));
    }
}

void TestRowTable::rowsAppendedFarBelowRepaintNothing()
{
    // Once the scroll bar's handle is at its smallest, a row appended below
    // the view changes nothing on screen and costs no repaint.
    ListWindow list(3000);
    QApplication::processEvents();
    EventCounter paints(QEvent::Paint);
    list.table->verticalScrollBar()->installEventFilter(&paints);
    list.table->viewport()->installEventFilter(&paints);
    list.window.installEventFilter(&paints);
    for (int i = 0; i < 5; ++i) {
        list.append(1);
        QApplication::processEvents();
    }
    QCOMPARE(paints.count, 0);
    QVERIFY(screen_matches_fresh_render(list.window));
}

void TestRowTable::changesToTheListReachTheRowsShown_data()
{
    QTest::addColumn<Change>("change");

    // Rows 0, 6, 9... checked, row 2 never read, row 3 waiting for its
    // thumbnail; rows 0 to 5 in view.
    QTest::newRow("a text") << Change(
        [](RowList &l) { l.set_text(1, RowList::Field::Description, "Changed\nhere"); });
    QTest::newRow("a check") << Change([](RowList &l) { l.set_checked(1, true); });
    QTest::newRow("every check") << Change([](RowList &l) { l.set_all_checked(true); });
    QTest::newRow("multi edit") << Change([](RowList &l) {
        l.set_all_checked(true);
        replace_on_checked(l, "One title", "", "a, b, c");
    });
    QTest::newRow("lower limits") << Change([](RowList &l) { l.set_limits(Limits{4, 6, 1}); });
    QTest::newRow("higher limits") << Change([](RowList &l) {
        l.set_limits(Limits{300, 400, 60});
    });
    QTest::newRow("a thumbnail") << Change([](RowList &l) {
        QPixmap picture(80, 60);
        picture.fill(Qt::darkCyan);
        l.set_thumbnail(1, picture);
    });
    QTest::newRow("a thumbnail decoded") << Change([](RowList &l) {
        QPixmap picture(60, 80);
        picture.fill(Qt::darkYellow);
        l.set_thumbnail(3, picture);
    });
    QTest::newRow("no thumbnail after all")
        << Change([](RowList &l) { l.set_thumbnail(3, QPixmap()); });
    QTest::newRow("found unread") << Change([](RowList &l) {
        ReadFacts facts;
        facts.unread = true;
        l.set_facts(4, facts);
    });
    QTest::newRow("read after all") << Change([](RowList &l) { l.set_facts(2, ReadFacts{}); });
    QTest::newRow("read again") << Change([](RowList &l) {
        RowData reading;
        reading.title = QStringLiteral("Found at last");
        reading.tags = QStringLiteral("x, y");
        l.take_reading(2, reading);
    });
    QTest::newRow("read-only") << Change([](RowList &l) { l.set_read_only(true); });
    QTest::newRow("cleared and filled again") << Change([](RowList &l) {
        l.clear();
        std::vector<RowData> rows(8);
        for (int i = 0; i < int(rows.size()); ++i) {
            rows[std::size_t(i)].path = QStringLiteral("/other/%1.png").arg(i);
            rows[std::size_t(i)].title = QStringLiteral("Other %1").arg(i);
        }
        l.append(std::move(rows));
    });
}

void TestRowTable::changesToTheListReachTheRowsShown()
{
    // Only the list is told; the table follows on its own.
    QFETCH(Change, change);
    ListWindow list(2);
    list.append(1, true);
    RowData waiting;
    waiting.path = QStringLiteral("/photos/waiting.jpg");
    waiting.thumbnail_pending = true;
    list.rows.append(waiting);
    list.append(36);
    QApplication::processEvents();
    const QString before = screen_of(list);

    change(list.rows);
    QApplication::processEvents();
    QVERIFY(screen_of(list) != before);
    QCOMPARE(list.table->rowCount(), list.rows.size());
    const QList<int> in_view = rows_in_view(list.table);
    QVERIFY(!in_view.isEmpty());
    for (int row = 0; row < list.table->rowCount(); ++row) {
        const RowWidgets *set = list.table->widgets_of(row);
        QVERIFY2(set || !in_view.contains(row), qPrintable(QStringLiteral("row %1").arg(row)));
        if (set)
            QCOMPARE(shown_in_full(*set), held_in_full(list.rows, row));
    }
}

void TestRowTable::readOnlyListLocksEveryEditor()
{
    ListWindow list(2);
    list.append(1, true);
    list.append(57);
    list.window.activateWindow();
    wait_until_active(list.window);
    const RowWidgets &first = list.table->show_row(0);
    const auto editors_read_only = [](const RowWidgets &set) {
        return QList<bool>{set.title->isReadOnly(), set.description->isReadOnly(),
                           set.tags->isReadOnly()};
    };
    const QList<bool> locked{true, true, true};
    const QList<bool> open{false, false, false};

    list.rows.set_read_only(true);
    QCOMPARE(editors_read_only(first), locked);
    first.title->setFocus();
    QTest::keyClicks(first.title, QStringLiteral("typed"));
    QCOMPARE(list.rows.at(0).title, QStringLiteral("Title 0"));
    // The check boxes stay live: Save writes every row, checked or not.
    first.selected->click();
    QVERIFY(!list.rows.at(0).checked);

    // Rows that take their widgets only now take the state too.
    const RowWidgets &last = list.table->show_row(59);
    QVERIFY(!rows_in_view(list.table).contains(0));
    QCOMPARE(editors_read_only(last), locked);

    list.rows.set_read_only(false);
    QCOMPARE(editors_read_only(last), open);
    // The row that was never read stays read-only.
    QCOMPARE(editors_read_only(list.table->show_row(2)), locked);
    CounterPlainTextEdit *title = list.table->show_row(1).title;
    QCOMPARE(editors_read_only(list.table->show_row(1)), open);
    title->setFocus();
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral("!"));
    QCOMPARE(list.rows.at(1).title, QStringLiteral("Title 1!"));
}

void TestRowTable::rowMenu()
{
    ListWindow list(2);
    list.append(1, true);
    QList<int> asked;
    connect(list.table, &RowTable::reread_requested, list.table,
            [&asked](int row) { asked << row; });
    // A right click where the user makes it; the menu it opens, if any.
    const auto menu_on = [&list](QWidget *widget) -> QMenu * {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &event);
        return list.table->findChild<QMenu *>();
    };
    const auto action = [](QMenu *menu, const QString &text) -> QAction * {
        for (QAction *entry : menu->actions()) {
            if (entry->text() == text)
                return entry;
        }
        return nullptr;
    };
    const auto close = [](QMenu *menu) {
        menu->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // A row that was read: the rows selected get checked from its menu,
    // and it offers no reading.
    list.rows.set_all_checked(false);
    list.table->selectRow(0);
    list.table->selectionModel()->select(list.table->model()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QMenu *menu = menu_on(list.table->show_row(1).thumbnail);
    QVERIFY(menu);
    QVERIFY(!action(menu, QStringLiteral("Retry reading")));
    QVERIFY(action(menu, QStringLiteral("Remove from list")));
    action(menu, QStringLiteral("Check selected rows"))->trigger();
    QVERIFY(list.rows.at(0).checked && list.rows.at(1).checked && !list.rows.at(2).checked);
    close(menu);

    // One that was not read offers to read it again, first, from its editors too.
    menu = menu_on(list.table->show_row(2).title->viewport());
    QVERIFY(menu);
    QAction *retry = menu->actions().first();
    QCOMPARE(retry->text(), QStringLiteral("Retry reading"));
    QVERIFY(retry->isEnabled());
    retry->trigger();
    QCOMPARE(asked, QList<int>{2});
    close(menu);

    // While a job runs it is there, but off.
    list.table->set_reread_enabled(false);
    menu = menu_on(list.table->show_row(2).thumbnail);
    QVERIFY(menu);
    QVERIFY(!menu->actions().first()->isEnabled());
    close(menu);
}

QTEST_MAIN(TestRowTable)
#include "tst_rowtable.moc"
