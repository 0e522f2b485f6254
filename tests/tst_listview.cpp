// Working through a long list: the search and quick filters that find the
// rows needing work, the orders, the count under the list, and what the
// select-all box, multi edit, removal and checking do while rows are hidden.
// Sorting and filtering only ever change what is shown: the list, and so
// what Save writes and in which order, stays as the files were added.
#include "app/tessarinwindow.h"
#include "core/rowfilter.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "support/testsupport.h"
#include "widgets/checkboxheader.h"
#include "widgets/filterbar.h"
#include "widgets/listcount.h"
#include "widgets/multieditdialog.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include "widgets/counterplaintextedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QUrl>

namespace {

// The description has a default that is not empty, so a row lacks one only where a test asks for
// it. Checked state and facts keep the defaults of RowData.
RowData make_row(const QString &path, const QString &title, const QString &tags,
                 const QString &description = QStringLiteral("A description"))
{
    RowData row;
    row.path = path;
    row.title = title;
    row.description = description;
    row.tags = tags;
    return row;
}

/// The file names the view shows, in its order.
QStringList shown_names(const RowList &rows, const RowView &view)
{
    QStringList names;
    // A place is a position in the view and list_row turns it into an index in the list; the two
    // differ once the rows are sorted or filtered.
    for (int place = 0; place < view.size(); ++place)
        names << RowFilter::file_name(rows.at(view.list_row(place)).path);
    return names;
}

/// Four rows to sort: names that only a natural order puts right, two
/// folders, a tie in the number of tags, two rows with unsaved changes.
void sortable_rows(RowList &rows)
{
    rows.append(make_row(QStringLiteral("/b/IMG_10.jpg"), QStringLiteral("Zebra"),
                         QStringLiteral("a, b, c")));
    rows.append(
        make_row(QStringLiteral("/a/IMG_9.jpg"), QStringLiteral("apple"), QStringLiteral("a")));
    // Comma, semicolon and line break each separate tags, so this row has three, as many as the
    // first one.
    rows.append(make_row(QStringLiteral("/b/img_2.jpg"), QStringLiteral("Mango"),
                         QStringLiteral("x; y\nz")));
    rows.append(make_row(QStringLiteral("/a/IMG_100.jpg"), QString(), QString()));
    // Rows 0 and 3 become unsaved because they are changed after they were appended; the values a
    // row is appended with count as its saved state.
    rows.set_text(0, RowField::Description, QStringLiteral("changed"));
    rows.set_text(3, RowField::Description, QStringLiteral("changed"));
}

/// The list and its table, as the window shows them, without the window's jobs.
struct TableWindow {
    // The order of these members matters. The view is built on the rows, and the window, declared
    // after both, is destroyed first and takes the table, its child, with it while the rows and
    // the view still exist.
    RowList rows;
    RowView view{rows};
    QWidget window;
    RowTable *table = new RowTable(rows, view, &window);

    explicit TableWindow(int count)
    {
        RowTable::lay_out_columns(table);
        for (int i = 0; i < count; ++i) {
            // Paths and titles carry the row's index, so a test can tell from a title which list
            // row it is looking at.
            rows.append(make_row(QStringLiteral("/photos/%1.jpg").arg(i),
                                 QStringLiteral("Title %1").arg(i), QStringLiteral("sea")));
        }
        window.resize(800, 600);
        // No layout manages the window, so the table is given its size by hand.
        table->setGeometry(window.rect());
        window.show();
        // Mouse clicks and focus need a window that is really on screen.
        wait_until_exposed(window);
    }

    // The row is an index in the list, not a place on screen, so a test names the same row
    // whatever the sort order.
    QCheckBox *box(int row) { return table->show_row(row).selected; }

    /// Clicks the row's box where the style says it takes clicks.
    void click_box(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QCheckBox *widget = box(row);
        QStyleOptionButton option;
        // The style works out the rectangle from the widget's size, state and direction, which
        // this call copies into the option.
        option.initFrom(widget);
        const QRect hit =
            widget->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, widget);
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, hit.center());
    }
};

// The titles come in list order, whatever order or filter the view has, and include checked rows
// that are hidden.
QStringList checked_titles(const RowList &rows)
{
    QStringList titles;
    for (const RowData &row : rows.rows()) {
        if (row.checked)
            titles << row.title;
    }
    return titles;
}

} // namespace

// The class has no fields; a test builds the list or window it needs. Where a TessarinWindow is
// used, a TempAppDir is declared before it and so is destroyed after it.
class TestListView : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void sortOrders_data();
    void sortOrders();
    void quickFilters_data();
    void quickFilters();
    void editsDoNotHideRowsUntilChosenAgain();
    void countText_data();
    void countText();
    void headerClicksSortAndTheListKeepsItsOrder();
    void listStartsInNaturalNameOrder_data();
    void listStartsInNaturalNameOrder();
    void chosenOrderOutlivesARestart_data();
    void chosenOrderOutlivesARestart();
    void shiftClickChecksARangeAndSpaceTheCurrentRow();
    void focusedRowGrowsToShowItsWholeText();
    void selectAllMultiEditAndRemoveActOnShownRows();
    void clearListAsksWhenRowsAreUnsaved();
    void droppedFolderIsAddedAsAddDirectoryWould();
};

void TestListView::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("case") << "Harbour at Dawn"
                          << "harbour" << true;
    QTest::newRow("accent in the text") << "Café terrace"
                                        << "cafe" << true;
    // Here the accents are in the query, so both sides have to be folded for the two to meet.
    QTest::newRow("accent in the query") << "ete a Paris"
                                         << "ÉTÉ" << true;
    QTest::newRow("words in any order") << "red boat, harbour"
                                        << "harbour red" << true;
    // One word that is not found is enough to leave the row out.
    QTest::newRow("one word missing") << "red boat"
                                      << "red car" << false;
    // Simplifying the query turns the two blanks into nothing, and a query without words matches.
    QTest::newRow("empty query finds all") << "anything"
                                           << "  " << true;
    // Ł has no Unicode decomposition into L and a mark, unlike ó and ź, so it remains a letter of
    // its own.
    QTest::newRow("other letters") << "Łódź"
                                   << "lodz" << false;
}

void TestListView::search()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // The query is trimmed and its runs of white space reduced to single blanks before folding;
    // the text is folded as it is.
    QCOMPARE(RowFilter::found(RowFilter::fold(text), RowFilter::fold(query.simplified())), found);
}

void TestListView::sortOrders_data()
{
    QTest::addColumn<SortKey>("key");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("names");
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    QTest::newRow("list order") << SortKey::ListOrder << up
                                << QStringList{"IMG_10.jpg", "IMG_9.jpg", "img_2.jpg",
                                               "IMG_100.jpg"};
    // Numbers compare by value and letter case is ignored: 2, 9, 10, 100. A plain text comparison
    // would put IMG_10 and IMG_100 ahead of IMG_9.
    QTest::newRow("file name, natural")
        << SortKey::FileName << up
        << QStringList{"img_2.jpg", "IMG_9.jpg", "IMG_10.jpg", "IMG_100.jpg"};
    QTest::newRow("file name, down")
        << SortKey::FileName << down
        << QStringList{"IMG_100.jpg", "IMG_10.jpg", "IMG_9.jpg", "img_2.jpg"};
    // Folder /a comes first with 9 and 100, then /b with 2 and 10, each in natural order.
    QTest::newRow("folder, then name")
        << SortKey::Folder << up
        << QStringList{"IMG_9.jpg", "IMG_100.jpg", "img_2.jpg", "IMG_10.jpg"};
    // The row without a title leads, then apple, Mango and Zebra with letter case ignored.
    QTest::newRow("title") << SortKey::Title << up
                           << QStringList{"IMG_100.jpg", "IMG_9.jpg", "img_2.jpg", "IMG_10.jpg"};
    // Rows alike by the key keep their list order, either way round.
    QTest::newRow("tags") << SortKey::TagCount << up
                          << QStringList{"IMG_100.jpg", "IMG_9.jpg", "IMG_10.jpg", "img_2.jpg"};
    // The counts are 3, 3, 1 and 0. IMG_10 stays ahead of img_2 as it did going up, so this is not
    // the ascending result read backwards.
    QTest::newRow("tags, down") << SortKey::TagCount << down
                                << QStringList{"IMG_10.jpg", "img_2.jpg", "IMG_9.jpg",
                                               "IMG_100.jpg"};
    // Rows 0 and 3 hold the unsaved changes; within both groups the list order stands.
    QTest::newRow("unsaved first")
        << SortKey::UnsavedFirst << up
        << QStringList{"IMG_10.jpg", "IMG_100.jpg", "IMG_9.jpg", "img_2.jpg"};
}

void TestListView::sortOrders()
{
    QFETCH(SortKey, key);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, names);
    RowList rows;
    RowView view(rows);
    // The rows arrive after the view was made, so the view has to follow the list by itself.
    sortable_rows(rows);
    view.set_sort(key, order);
    QCOMPARE(shown_names(rows, view), names);
    // A row added later lands in its place in the order, not at the end.
    rows.append(
        make_row(QStringLiteral("/a/IMG_50.jpg"), QStringLiteral("kiwi"), QStringLiteral("a, b")));
    QCOMPARE(view.size(), 5);
    // The place is checked for this order alone: after 2, 9 and 10 and before 100, which is index
    // 3.
    if (key == SortKey::FileName && order == Qt::AscendingOrder)
        QCOMPARE(shown_names(rows, view).indexOf(QStringLiteral("IMG_50.jpg")), 3);
    // The list itself must read the same under each sort, with the late row at its end.
    QStringList listed;
    for (const RowData &row : rows.rows())
        listed << RowFilter::file_name(row.path);
    QCOMPARE(listed,
             QStringList({"IMG_10.jpg", "IMG_9.jpg", "img_2.jpg", "IMG_100.jpg", "IMG_50.jpg"}));
}

void TestListView::quickFilters_data()
{
    QTest::addColumn<QuickFilter>("filter");
    QTest::addColumn<QStringList>("names");
    // Rows never read take no part in the filters about their texts.
    QTest::newRow("none") << QuickFilter::None
                          << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
    QTest::newRow("missing title") << QuickFilter::MissingTitle << QStringList{"a.jpg"};
    QTest::newRow("missing description") << QuickFilter::MissingDescription << QStringList{"b.jpg"};
    // With the threshold at 3, a, d and e have one tag and f has two after its edit; b has five,
    // and c was not read.
    QTest::newRow("fewer than 3 tags")
        << QuickFilter::FewTags << QStringList{"a.jpg", "d.jpg", "e.jpg", "f.jpg"};
    // The title of d has 19 characters against a limit of 10.
    QTest::newRow("over a limit") << QuickFilter::OverLimit << QStringList{"d.jpg"};
    // A value past its limit is what the file holds, not an edit.
    QTest::newRow("unsaved") << QuickFilter::Unsaved << QStringList{"f.jpg"};
    QTest::newRow("not read") << QuickFilter::NotRead << QStringList{"c.jpg"};
    QTest::newRow("places disagree") << QuickFilter::PlacesDisagree << QStringList{"e.jpg"};
}

void TestListView::quickFilters()
{
    QFETCH(QuickFilter, filter);
    QFETCH(QStringList, names);
    RowList rows;
    // The first number limits titles: the 19 characters of d exceed it, while the 13 of the
    // default description raise no flag.
    rows.set_limits({10, 250, 50});
    // A title of blanks alone counts as missing.
    rows.append(make_row(QStringLiteral("/p/a.jpg"), QStringLiteral("  "), QStringLiteral("x")));
    rows.append(make_row(QStringLiteral("/p/b.jpg"), QStringLiteral("B"),
                         QStringLiteral("1, 2, 3, 4, 5"), QString()));
    // With title, description and tags all empty, this row would match three of the filters if it
    // were not marked as unread.
    RowData unread = make_row(QStringLiteral("/p/c.jpg"), QString(), QString(), QString());
    unread.facts.unread = true;
    rows.append(unread);
    rows.append(make_row(QStringLiteral("/p/d.jpg"), QStringLiteral("Far longer than ten"),
                         QStringLiteral("x")));
    RowData disagreeing =
        make_row(QStringLiteral("/p/e.jpg"), QStringLiteral("E"), QStringLiteral("y"));
    // An entry under Title is enough to mark the row as disagreeing, even with nothing in it.
    disagreeing.facts.disagreeing_places[FieldTable::Value::Title] = {};
    rows.append(disagreeing);
    rows.append(make_row(QStringLiteral("/p/f.jpg"), QStringLiteral("F"), QStringLiteral("z")));
    // Index 5 is f.jpg. Changing it after it was appended makes it the one unsaved row.
    rows.set_text(5, RowField::Tags, QStringLiteral("z, w"));

    RowView view(rows);
    // Belongs to the filter for few tags; the other filters are not affected by it in this test.
    view.set_fewer_than(3);
    view.set_filter(filter);
    QCOMPARE(shown_names(rows, view), names);
    // The view reports that it is filtering as soon as a filter is chosen, whether or not that
    // hides rows.
    QCOMPARE(view.filtering(), filter != QuickFilter::None);
}

void TestListView::editsDoNotHideRowsUntilChosenAgain()
{
    RowList rows;
    RowView view(rows);
    rows.append(make_row(QStringLiteral("/p/1.jpg"), QString(), QString()));
    rows.append(make_row(QStringLiteral("/p/2.jpg"), QStringLiteral("Harbour"), QString()));
    view.set_filter(QuickFilter::MissingTitle);
    QCOMPARE(shown_names(rows, view), QStringList{"1.jpg"});
    // The row being captioned stays under the user's hands...
    rows.set_text(0, RowField::Title, QStringLiteral("Boats"));
    // A changed row is not filtered again by itself; otherwise it would vanish from under the
    // cursor with the first letter typed.
    QCOMPARE(shown_names(rows, view), QStringList{"1.jpg"});
    // ...until the rows are chosen again; the search sees the new text too.
    view.refresh();
    // Row 0 has a title now and row 1 had one from the start, so nothing is left to show.
    QCOMPARE(view.size(), 0);
    view.set_filter(QuickFilter::None);
    // The filter was taken off first because both narrow the list together, and row 0 no longer
    // passes the filter.
    view.set_search(QStringLiteral("boats"));
    QCOMPARE(shown_names(rows, view), QStringList{"1.jpg"});
    // A hidden row has no place, which is reported as -1.
    QCOMPARE(view.place_of(1), -1);
}

void TestListView::countText_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("filtering");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("unsaved");
    QTest::addColumn<QString>("text");
    // An empty list gives no text at all rather than a count of zero.
    QTest::newRow("empty") << 0 << 0 << false << 0 << 0 << QString();
    QTest::newRow("one") << 1 << 1 << false << 0 << 0 << "1 file";
    // Parts are separated by a middle dot and come in a fixed order: files, shown, checked,
    // unsaved.
    QTest::newRow("all parts") << 500 << 12 << true << 3 << 2
                               << "500 files · 12 shown · 3 checked · 2 unsaved";
    // The shown part appears only while filtering, and a count of zero, here the checked one, is
    // left out. Thousands are set off by a comma.
    QTest::newRow("no filter") << 2500 << 2500 << false << 0 << 7 << "2,500 files · 7 unsaved";
}

void TestListView::countText()
{
    QFETCH(int, files);
    QFETCH(int, shown);
    QFETCH(bool, filtering);
    QFETCH(int, checked);
    QFETCH(int, unsaved);
    QFETCH(QString, text);
    QCOMPARE(list_count_text(files, shown, filtering, checked, unsaved), text);
}

void TestListView::headerClicksSortAndTheListKeepsItsOrder()
{
    TempAppDir app;
    TessarinWindow window;
    window.resize(1000, 600);
    window.show();
    wait_until_exposed(window);
    // Added with 10 before 9, so list order and file name order differ and the checks can tell
    // them apart.
    for (const QString &name : {QStringLiteral("IMG_10"), QStringLiteral("IMG_9")})
        window._insert_row(QStringLiteral("/p/%1.jpg").arg(name), name, QString(), {});
    QHeaderView *header = window.ui()._select_all_header;
    // The click goes to the viewport, which receives a header's mouse events, and 20 pixels into
    // the section, away from the edge where a press would start resizing the column.
    const auto click = [header](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(section) + 20, header->height() / 2));
    };
    // The list starts in file name order; a click on that column turns it
    // round, one on another column sorts by it.
    QCOMPARE(window.ui().view->sort_key(), SortKey::FileName);
    QCOMPARE(window.ui().filter_bar->sort->currentText(), QStringLiteral("File name"));
    // Row 1 of the list is IMG_9, and the next check finds it at place 0 of the view: show_row
    // takes the list's index, not the place.
    QCOMPARE(window.ui().table->show_row(1).title->text(), QStringLiteral("IMG_9"));
    QCOMPARE(window.ui().view->place_of(1), 0);
    click(1);
    QCOMPARE(window.ui().view->sort_order(), Qt::DescendingOrder);
    QCOMPARE(window.ui().view->place_of(1), 1);
    // A column that was not the sort key starts in ascending order, although the order before it
    // was descending.
    click(2);
    QCOMPARE(window.ui().view->sort_key(), SortKey::Title);
    QCOMPARE(window.ui().view->sort_order(), Qt::AscendingOrder);
    click(1);
    // The first section holds the check box and sorts by nothing.
    click(0);
    // The click on section 0 came after the one on the file name column, and the key from that
    // earlier click still stands.
    QCOMPARE(window.ui().view->sort_key(), SortKey::FileName);
    // Entry 0 of the box is the list order. No column stands for it, so the header reports -1 as
    // its sort section.
    window.ui().filter_bar->sort->setCurrentIndex(0);
    QCOMPARE(window.ui()._select_all_header->sort_section(), -1);
    QCOMPARE(window.rows().front().title, QStringLiteral("IMG_10"));
}

void TestListView::listStartsInNaturalNameOrder_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("as a folder listing gives them")
        << QStringList{"/p/DSC_4111.jpg", "/p/DSC_4116.jpg", "/p/DSC_4122.jpg", "/p/DSC_4108.jpg"}
        << QStringList{"DSC_4108.jpg", "DSC_4111.jpg", "DSC_4116.jpg", "DSC_4122.jpg"};
    QTest::newRow("numbers by value, letter case aside")
        << QStringList{"/p/dsc_10.jpg", "/p/DSC_2.jpg", "/p/DSC_100.JPG", "/p/Dsc_9.jpg"}
        << QStringList{"DSC_2.jpg", "Dsc_9.jpg", "dsc_10.jpg", "DSC_100.JPG"};
    // The name decides first and the folder only breaks the tie, so IMG_1 from b comes before
    // IMG_2 from a. The slash in the expected names also tells the test to compare folders.
    QTest::newRow("one name in two folders: by folder, whatever came first")
        << QStringList{"/shoot/b/IMG_1.jpg", "/shoot/a/IMG_2.jpg", "/shoot/a/IMG_1.jpg"}
        << QStringList{"a/IMG_1.jpg", "b/IMG_1.jpg", "a/IMG_2.jpg"};
}

void TestListView::listStartsInNaturalNameOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, shown);
    TempAppDir app;
    TessarinWindow window;
    for (const QString &path : std::as_const(added))
        window._insert_row(path, QString(), QString(), {});
    // The order is not set anywhere in this test; what is checked is the one a new window starts
    // with.
    const RowView &view = *window.ui().view;
    QStringList names;
    for (int place = 0; place < view.size(); ++place) {
        // Where folders are compared, the last two parts of the path are taken: /shoot/a/IMG_1.jpg
        // becomes a/IMG_1.jpg.
        const QString path = window.rows()[std::size_t(view.list_row(place))].path;
        // The folder is named where the name alone does not tell the rows apart.
        names << (shown.first().contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), -2)
                                                           : RowFilter::file_name(path));
    }
    QCOMPARE(names, shown);
    // The list keeps the order they were added in.
    QCOMPARE(window.rows().front().path, added.first());
}

void TestListView::chosenOrderOutlivesARestart_data()
{
    QTest::addColumn<int>("choice"); // an entry of the order box; -1: a header click
    QTest::addColumn<SortKey>("key");
    QTest::addColumn<Qt::SortOrder>("order");
    // The numbers are positions in the order box, so these rows depend on the order of its
    // entries.
    QTest::newRow("list order, as added") << 0 << SortKey::ListOrder << Qt::AscendingOrder;
    QTest::newRow("title") << 3 << SortKey::Title << Qt::AscendingOrder;
    QTest::newRow("unsaved first") << 6 << SortKey::UnsavedFirst << Qt::AscendingOrder;
    // A new window sorts by file name upwards, so one click on that column is enough to turn it
    // round.
    QTest::newRow("file name turned round by its header")
        << -1 << SortKey::FileName << Qt::DescendingOrder;
}

void TestListView::chosenOrderOutlivesARestart()
{
    QFETCH(int, choice);
    QFETCH(SortKey, key);
    QFETCH(Qt::SortOrder, order);
    // Declared outside the block so that both windows use the same directory; the second one has
    // to find there what the first one left.
    TempAppDir app;
    {
        // This window is destroyed at the end of the block, before the next is made, as if the
        // program had been closed and started again.
        TessarinWindow window;
        window.resize(1000, 600);
        window.show();
        wait_until_exposed(window);
        if (choice >= 0) {
            window.ui().filter_bar->sort->setCurrentIndex(choice);
        } else {
            QHeaderView *header = window.ui()._select_all_header;
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, Qt::NoModifier,
                QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
        }
        QCOMPARE(window.ui().view->sort_key(), key);
        QCOMPARE(window.ui().view->sort_order(), order);
    }
    TessarinWindow again;
    QCOMPARE(again.ui().view->sort_key(), key);
    QCOMPARE(again.ui().view->sort_order(), order);
    // The box stores the sort key as the data of its entry, so the comparison does not depend on
    // the entry's text or position.
    QCOMPARE(again.ui().filter_bar->sort->currentData().toInt(), int(key));
    // File name and title have a column that can show the order; the other keys in this table have
    // none and give -1.
    const int section = key == SortKey::FileName ? 1 : key == SortKey::Title ? 2 : -1;
    QCOMPARE(again.ui()._select_all_header->sort_section(), section);
}

void TestListView::shiftClickChecksARangeAndSpaceTheCurrentRow()
{
    TableWindow list(8);
    list.view.set_sort(SortKey::FileName, Qt::DescendingOrder);
    // Rows shown 7, 6, 5, ...: the range runs over what is shown.
    list.click_box(6);
    // Rows 6 and 3 stand at places 1 and 4, so the range covers 6, 5, 4 and 3. The expected titles
    // are in list order, not in the order shown.
    list.click_box(3, Qt::ShiftModifier);
    QCOMPARE(checked_titles(list.rows), QStringList({"Title 3", "Title 4", "Title 5", "Title 6"}));
    // The range runs from the box clicked last, and takes the new state.
    list.click_box(5, Qt::ShiftModifier);
    // The last click was on 3 and box 5 was checked, so this click clears 3, 4 and 5 and leaves 6
    // alone.
    QCOMPARE(checked_titles(list.rows), QStringList({"Title 6"}));

    // The table's model counts in places, so the list row has to be translated first; in
    // descending order, row 0 is at the bottom.
    list.table->setCurrentIndex(list.table->model()->index(list.view.place_of(0), 1));
    // Space must reach the table itself, not an editor or a box inside a row.
    list.table->setFocus();
    QTest::keyClick(list.table, Qt::Key_Space);
    QVERIFY(list.rows.at(0).checked);
    QTest::keyClick(list.table, Qt::Key_Space);
    QVERIFY(!list.rows.at(0).checked);
}

void TestListView::focusedRowGrowsToShowItsWholeText()
{
    TableWindow list(3);
    QStringList many;
    // Enough tags to need more lines than a row of the usual height can show.
    for (int i = 0; i < 24; ++i)
        many << QStringLiteral("keyword%1").arg(i);
    list.rows.set_text(1, RowField::Tags, many.join(QStringLiteral(", ")));
    // Read before the focus moves, as the height to which the row must return.
    const int base = list.table->row_height();
    CounterPlainTextEdit *tags = list.table->show_row(1).tags;
    tags->setFocus();
    // The row grows once the editor's layout has told its scroll bar.
    wait_until([&] {
        // A maximum of 0 means the editor has nothing left to scroll, so the whole text is in
        // view. With three rows in name order, place 1 is also list row 1.
        return list.table->rowHeight(1) > base && tags->verticalScrollBar()->maximum() == 0;
    });
    list.table->setFocus();
    // The row shrinks as soon as the focus leaves its editor, so this is checked without waiting.
    QCOMPARE(list.table->rowHeight(1), base);
    // A short text needs no more room than the row has.
    list.table->show_row(2).tags->setFocus();
    QCOMPARE(list.table->rowHeight(2), base);
}

void TestListView::selectAllMultiEditAndRemoveActOnShownRows()
{
    TempAppDir app;
    TessarinWindow window;
    // Rows 1 and 3 are tagged sea, rows 0 and 2 land, so a search for either tag shows every
    // second row.
    for (int i = 0; i < 4; ++i) {
        window._insert_row(QStringLiteral("/p/%1.jpg").arg(i), QStringLiteral("Title %1").arg(i),
                           QString(), {i % 2 ? QStringLiteral("sea") : QStringLiteral("land")});
    }
    window.ui().filter_bar->search->setText(QStringLiteral("SEA"));
    QCOMPARE(window.ui().view->size(), 2);
    window.ui()._select_all_header->set_checked(true, true);
    // Select all reached the two rows shown and left the hidden ones unchecked.
    QCOMPARE(checked_titles(window.row_list()), QStringList({"Title 1", "Title 3"}));
    window.ui().filter_bar->search->clear();
    // With all four rows back in view and two of them checked, the box can no longer claim that
    // all are.
    QVERIFY(!window.ui()._select_all_header->is_checked());
    // Row 0 is checked while it is visible and then hidden by the search, so three rows are
    // checked but only two of them are shown.
    window.row_list().set_checked(0, true);
    window.ui().filter_bar->search->setText(QStringLiteral("sea"));

    // The hidden checked row takes no part in the edit.
    QString button;
    // The handler has to be set before the dialog opens, because open_multi_edit comes back only
    // after the dialog was answered: the button's text is read right after the call.
    when_modal(window, [&button](QWidget *widget) {
        auto *dialog = qobject_cast<MultiEditDialog *>(widget);
        // Only the titles are replaced; the other two fields keep what they hold.
        dialog->set_modes(MultiEdit::Mode::Replace, MultiEdit::Mode::Keep, MultiEdit::Mode::Keep);
        dialog->title_edit->setPlainText(QStringLiteral("Waves"));
        button = dialog->apply_button->text();
        dialog->accept();
    });
    window.open_multi_edit();
    // The button counts two rows, not three, although row 0 is checked as well.
    QCOMPARE(button, QStringLiteral("Replace titles of 2 shown rows"));
    QStringList titles;
    for (const RowData &row : window.rows())
        titles << row.title;
    QCOMPARE(titles, QStringList({"Title 0", "Waves", "Title 2", "Waves"}));

    // Delete removes the checked rows shown; undo brings them back in place.
    window.ui().table->remove_action()->trigger();
    // Rows 1 and 3 are gone. Row 0 stays although it is checked, because the search hides it.
    QCOMPARE(window.rows().size(), std::size_t(2));
    QCOMPARE(window.ui().view->size(), 0);
    window.ui().undo_action->trigger();
    QCOMPARE(window.rows().size(), std::size_t(4));
    // The rows return to places 1 and 3 of the list with the edited title, not to its end.
    QCOMPARE(window.rows()[3].title, QStringLiteral("Waves"));

    // With no checked row shown, the current one goes.
    window.ui().filter_bar->search->clear();
    // The hidden check mark on row 0 is cleared first, since clearing the search brings that row
    // back and it would be removed in place of the current one.
    window.row_list().set_all_checked(false);
    // The first number is a place in the view; in file name order, place 2 is the row titled Title
    // 2.
    window.ui().table->setCurrentIndex(window.ui().table->model()->index(2, 2));
    window.ui().table->remove_action()->trigger();
    titles.clear();
    for (const RowData &row : window.rows())
        titles << row.title;
    QCOMPARE(titles, QStringList({"Title 0", "Waves", "Waves"}));
    // The count follows the list once the event loop has run.
    wait_until(
        [&] { return window.ui().list_count->text() == QStringLiteral("3 files · 2 unsaved"); });
    // The same text as awaited above; the comparison prints what the label holds if it differs.
    // Both edited rows are still unsaved.
    QCOMPARE(window.ui().list_count->text(), QStringLiteral("3 files · 2 unsaved"));
}

void TestListView::clearListAsksWhenRowsAreUnsaved()
{
    TempAppDir app;
    TessarinWindow window;
    window._insert_row(QStringLiteral("/p/1.jpg"), QStringLiteral("One"), QString(), {});
    window._insert_row(QStringLiteral("/p/2.jpg"), QStringLiteral("Two"), QString(), {});
    // Only the second file is changed, so the question must count one file and name that one.
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Two, edited"));
    // The question names the file that holds the changes, and does not wait
    // for its answer: the list goes only once the user says so.
    QStringList asked;
    // Prepares the answer to the next question: it notes the two texts of the message box, then
    // clicks the button with the given label. It must be called before clear_list, which opens the
    // box.
    const auto answer = [&](QObject &context, const char *button) {
        when_modal(context, [&asked, button](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            asked << box->text() << box->informativeText();
            find_button(widget, QString::fromLatin1(button))->click();
        });
    };
    {
        // Lives as long as this block, so the object tied to the first answer is gone before the
        // second answer is prepared.
        QObject context;
        answer(context, "No");
        window.clear_list();
        // Waits for the box to close as well as to appear, so that the row count below is taken
        // after the answer has had its effect.
        wait_until([&] { return !asked.isEmpty() && !QApplication::activeModalWidget(); });
    }
    // One question adds two entries, its text and its informative text.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0], QStringLiteral("1 file has unsaved changes. Clear the list anyway?"));
    // The changed file is named as a link whose text is the bare file name; the unchanged one must
    // not appear.
    QVERIFY2(asked[1].contains(QStringLiteral(">2.jpg</a>")) &&
                 !asked[1].contains(QStringLiteral("1.jpg")),
             qPrintable(asked[1]));
    QCOMPARE(window.rows().size(), std::size_t(2));
    {
        QObject context;
        answer(context, "Yes");
        window.clear_list();
        wait_until([&] { return window.rows().empty(); });
    }
    // The second question added two more entries, so clearing the list asked exactly once.
    QCOMPARE(asked.size(), 4);
}

void TestListView::droppedFolderIsAddedAsAddDirectoryWould()
{
    TempAppDir app;
    app.link_system_exiftool();
    QTemporaryDir files;
    // Three images are made: a.jpg and single.jpg at the top and b.png in the inner folder. Only
    // the folder and single.jpg are dropped, so a.jpg has to stay out of the list.
    QDir(files.path()).mkpath(QStringLiteral("inner"));
    for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("inner/b.png")})
        QVERIFY(write_test_image(files.filePath(name)));
    QVERIFY(write_test_image(files.filePath(QStringLiteral("single.jpg"))));
    TessarinWindow window;
    window.show();
    wait_until_exposed(window);
    // The check that starts with the window has to finish before files are dropped.
    wait_for_exiftool_check(window);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(files.filePath(QStringLiteral("inner"))),
                  QUrl::fromLocalFile(files.filePath(QStringLiteral("single.jpg")))});
    // An item view gets its drag and drop events through its viewport, so they are sent there.
    QWidget *target = window.ui().table->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // In Qt a widget has to accept the drag on entry before it can be offered the drop, so this
    // comes first here too.
    QVERIFY(enter.isAccepted());
    // A drop in progress says what it does.
    QImage shown = target->grab().toImage();
    // Samples a pixel near the left edge at half height, after the drag entered and before the
    // drop; its colour has to differ from the one given.
    QVERIFY(shown.pixelColor(9, target->height() / 2) != QColor(0x1f, 0x1f, 0x22));
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    // The dropped files are taken in by a pass that runs on after the event, so the rows are read
    // only once it has ended.
    wait_for_pass(window);
    QStringList names;
    for (const RowData &row : window.rows())
        names << RowFilter::file_name(row.path);
    // The names are sorted because this test is about which files were added, not their order.
    names.sort();
    QCOMPARE(names, QStringList({"b.png", "single.jpg"}));
    // The note counts the files found, one from the folder and one dropped by itself, not the
    // items in the drop.
    QCOMPARE(window.ui().status_note->text(), QStringLiteral("Added 2 files"));
}

// The table, header and dialogs are widgets, so this main creates a full QApplication, which needs
// a display or an offscreen platform.
QTEST_MAIN(TestListView)
#include "tst_listview.moc"
