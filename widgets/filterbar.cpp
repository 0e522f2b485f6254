/*
 * Builds the bar's controls and ties them to the row view: typing, filter, number and order go
 * straight to the view, while the row height is only announced by a signal. The combo boxes carry
 * their values as item data, so handlers read the data and not the position. Signals run back from
 * the view for the order alone, and blockers stop values set by code from being taken for the
 * user's choices.
 */
#include "widgets/filterbar.h"

#include "core/rowview.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <iterator>

namespace {

// The enum value travels as item data, so entries can be reordered or renamed freely. The first
// one is what the box shows at the start.
const std::pair<const char *, QuickFilter> FILTERS[] = {
    {"All files", QuickFilter::None},
    {"Missing title", QuickFilter::MissingTitle},
    {"Missing description", QuickFilter::MissingDescription},
    {"Fewer than N tags", QuickFilter::FewTags},
    {"Over a limit or cut", QuickFilter::OverLimit},
    {"Unsaved", QuickFilter::Unsaved},
    {"Not read", QuickFilter::NotRead},
    {"Places that disagree", QuickFilter::PlacesDisagree},
};

const std::pair<const char *, SortKey> ORDERS[] = {
    {"List order", SortKey::ListOrder},
    {"File name", SortKey::FileName},
    {"Folder", SortKey::Folder},
    {"Title", SortKey::Title},
    {"Description", SortKey::Description},
    {"Number of tags", SortKey::TagCount},
    {"Unsaved first", SortKey::UnsavedFirst},
};

// Matched to ROW_HEIGHTS by index, so both need the same length and order.
const char *const ROW_HEIGHT_NAMES[] = {"Compact rows", "Taller rows", "Tall rows"};

} // namespace

FilterBar::FilterBar(RowView &view, QWidget *parent)
    : QWidget(parent)
    , search(new QLineEdit)
    , quick_filter(new QComboBox)
    , fewer_tags(new QSpinBox)
    , sort(new QComboBox)
    , row_height(new QComboBox)
    , m_view(view)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    search->setPlaceholderText(QStringLiteral("Search names, titles, descriptions and tags"));
    search->setClearButtonEnabled(true);
    // Room for a few words typed, however narrow the window.
    search->setMinimumWidth(search->fontMetrics().averageCharWidth() * 22);
    search->setToolTip(QStringLiteral("Finds every word typed, in any letter case, with or "
                                      "without accents (Ctrl+F)"));
    // Escape empties the search, as in a browser's find bar.
    auto *clear = new QAction(search);
    clear->setShortcut(Qt::Key_Escape);
    // Limited to the field itself, so that Escape keeps its usual meaning while the focus is
    // elsewhere.
    clear->setShortcutContext(Qt::WidgetShortcut);
    search->addAction(clear);
    connect(clear, &QAction::triggered, search, &QLineEdit::clear);
    connect(search, &QLineEdit::textChanged, &m_view, &RowView::set_search);

    for (const auto &[name, filter] : FILTERS)
        quick_filter->addItem(QString::fromLatin1(name), int(filter));
    quick_filter->setToolTip(QStringLiteral("Show only the files that need work"));
    fewer_tags->setRange(1, 999);
    fewer_tags->setPrefix(QStringLiteral("N = "));
    fewer_tags->setToolTip(QStringLiteral("Files with fewer tags than this are shown"));
    // Set before valueChanged is connected, so the view's own number is neither sent back to it
    // nor announced.
    fewer_tags->setValue(m_view.fewer_than());
    // Matches the filter box, which starts on "All files"; the handler below turns the number on
    // for FewTags only.
    fewer_tags->setEnabled(false);
    connect(quick_filter, &QComboBox::currentIndexChanged, this, [this] {
        const auto filter = QuickFilter(quick_filter->currentData().toInt());
        fewer_tags->setEnabled(filter == QuickFilter::FewTags);
        m_view.set_filter(filter);
    });
    // The view gets the number first, so whoever hears the signal finds it already in use there.
    connect(fewer_tags, &QSpinBox::valueChanged, this, [this](int tags) {
        m_view.set_fewer_than(tags);
        emit fewer_tags_changed(tags);
    });

    for (const auto &[name, key] : ORDERS)
        sort->addItem(QString::fromLatin1(name), int(key));
    sort->setToolTip(QStringLiteral("The order of the list; Save keeps the order the files "
                                    "were added in. A click on a column's header sorts too."));
    connect(sort, &QComboBox::currentIndexChanged, this,
            [this] { m_view.set_sort(SortKey(sort->currentData().toInt())); });
    // Also fires for orders chosen in this bar; setting the same index again then changes nothing.
    connect(&m_view, &RowView::sort_changed, this, &FilterBar::_follow_sort);

    for (std::size_t i = 0; i < std::size(ROW_HEIGHTS); ++i)
        row_height->addItem(QString::fromLatin1(ROW_HEIGHT_NAMES[i]), ROW_HEIGHTS[i]);
    row_height->setToolTip(QStringLiteral("How much of each text a row shows"));
    connect(row_height, &QComboBox::currentIndexChanged, this,
            [this] { emit row_height_chosen(row_height->currentData().toInt()); });

    layout->addWidget(search, 1);
    layout->addWidget(quick_filter);
    layout->addWidget(fewer_tags);
    layout->addSpacing(8);
    auto *sort_label = new QLabel(QStringLiteral("Sort:"));
    layout->addWidget(sort_label);
    layout->addWidget(sort);
    layout->addWidget(row_height);
}

void FilterBar::restore(int tags, int height)
{
    // Silences the bar's own handler as well as outside listeners, which is why the view has to be
    // told by hand below.
    const QSignalBlocker quiet(fewer_tags);
    fewer_tags->setValue(tags);
    // Reads the number back from the box because the box clamps it to its range: 0 becomes 1 and
    // 5000 becomes 999.
    m_view.set_fewer_than(fewer_tags->value());
    // A height not offered (the file was edited by hand) keeps the nearest
    // offered one shown.
    int nearest = 0;
    for (int i = 0; i < row_height->count(); ++i) {
        // Box and array share their indexes, as the constructor filled one from the other. With
        // 120 the distances are 44, 10 and 40, so 110 is shown. On a tie the earlier entry stays:
        // 93 is 17 away from both 76 and 110 and gives 76.
        if (std::abs(ROW_HEIGHTS[i] - height) < std::abs(ROW_HEIGHTS[nearest] - height))
            nearest = i;
    }
    // Without this a remembered height would be announced as if the user had just chosen it.
    const QSignalBlocker quiet_height(row_height);
    row_height->setCurrentIndex(nearest);
}

void FilterBar::focus_search()
{
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}

void FilterBar::_follow_sort()
{
    const int index = sort->findData(int(m_view.sort_key()));
    // Setting the index would otherwise call set_sort() on the view in answer to the view's own
    // signal.
    const QSignalBlocker quiet(sort);
    sort->setCurrentIndex(index);
}
