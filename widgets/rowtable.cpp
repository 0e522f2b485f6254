#include "widgets/rowtable.h"

#include "widgets/counterplaintextedit.h"
#include "widgets/rowlist.h"
#include "widgets/rowwidgets.h"
#include "widgets/steadyscrollbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace {

/// The editors' columns: title, description and tags, as RowWidgets::cell
/// numbers them.
constexpr int FIRST_EDITOR_COLUMN = 2;
constexpr int LAST_EDITOR_COLUMN = 4;

} // namespace

RowTable::RowTable(RowList &rows, QWidget *parent)
    : RoundedTableWidget(0, COLUMNS, parent)
    , m_rows(rows)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
    setRowCount(m_rows.size());
    connect(&m_rows, &RowList::rows_appended, this, &RowTable::_follow_row_count);
    connect(&m_rows, &RowList::cleared, this, &RowTable::_follow_row_count);
    connect(&m_rows, &RowList::rows_changed, this, &RowTable::_refresh_rows);
    connect(&m_rows, &RowList::limits_changed, this, &RowTable::_take_limits);
    connect(&m_rows, &RowList::read_only_changed, this, &RowTable::_take_read_only);
}

// The sets' widgets belong to the viewport, which Qt deletes after this.
RowTable::~RowTable() = default;

void RowTable::_follow_row_count()
{
    if (m_rows.empty()) {
        // Every set goes free, also one holding the focus: its row is gone.
        for (const std::unique_ptr<RowWidgets> &set : m_sets)
            set->release();
    }
    setRowCount(m_rows.size());
}

void RowTable::_refresh_rows(int first, int last)
{
    // However many rows changed, only the dozen that have widgets show it.
    const QScopedValueRollback<bool> binding(m_binding, true);
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        const int row = set->row();
        if (row >= first && row <= last)
            set->refresh(m_rows.at(row), m_rows.limits());
    }
}

void RowTable::_take_limits()
{
    // An editor cuts its text to a lower limit as the list has cut the row:
    // the text is the same, and is not written back.
    const QScopedValueRollback<bool> binding(m_binding, true);
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() >= 0)
            set->take_limits(m_rows.limits());
    }
}

void RowTable::_take_read_only(bool read_only)
{
    // Free sets take the state as they are bound.
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() >= 0)
            set->set_read_only(read_only);
    }
}

const RowWidgets *RowTable::widgets_of(int row) const
{
    return _set_of(row);
}

const RowWidgets &RowTable::show_row(int row)
{
    // Rows appended since the last layout first get their room to scroll to.
    executeDelayedItemsLayout();
    scrollTo(model()->index(row, 0));
    // Bound now, whether or not the table is shown. Scrolled to, the row is
    // in view, so it has its widgets.
    _bind_shown_rows();
    const RowWidgets *set = _set_of(row);
    Q_ASSERT(set);
    return *set;
}

// Qt keeps the current cell with a cell widget that takes the focus, and
// moves the focus from cell widget to cell widget as the keyboard moves the
// current cell (Tab included); the recycled widgets do as cell widgets do.

bool RowTable::eventFilter(QObject *watched, QEvent *event)
{
    const bool focus = event->type() == QEvent::FocusIn;
    const bool menu = event->type() == QEvent::ContextMenu;
    if (focus || menu) {
        // An editor's menu is asked for on its viewport.
        const QObject *cell = watched;
        const auto *area = qobject_cast<const QAbstractScrollArea *>(watched->parent());
        if (menu && area && area->viewport() == watched)
            cell = area;
        for (const std::unique_ptr<RowWidgets> &set : m_sets) {
            for (int column = 0; column < COLUMNS && set->row() >= 0; ++column) {
                if (set->cell(column) != cell)
                    continue;
                if (focus)
                    setCurrentIndex(model()->index(set->row(), column));
                else if (_open_row_menu(set->row(),
                                        static_cast<QContextMenuEvent *>(event)->globalPos()))
                    return true;
            }
        }
    }
    return RoundedTableWidget::eventFilter(watched, event);
}

void RowTable::contextMenuEvent(QContextMenuEvent *event)
{
    // The cells' widgets cover the rows; this is what their edges get.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && _open_row_menu(index.row(), event->globalPos()))
        return;
    RoundedTableWidget::contextMenuEvent(event);
}

bool RowTable::_open_row_menu(int row, const QPoint &global_pos)
{
    if (row >= m_rows.size() || !m_rows.at(row).facts.unread)
        return false;
    // The menu does not wait for the user: it goes once closed.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *retry = menu->addAction(QStringLiteral("Retry reading"));
    retry->setEnabled(m_reread_enabled);
    // The row is named by its path at the time it is chosen, so a row
    // number is emitted only while it still holds that file.
    connect(retry, &QAction::triggered, this, [this, row, path = m_rows.at(row).path] {
        if (row < m_rows.size() && m_rows.at(row).path == path)
            emit reread_requested(row);
    });
    menu->popup(global_pos);
    return true;
}

void RowTable::keyPressEvent(QKeyEvent *event)
{
    // A key that moves the current cell away from a widget holding the focus
    // hands the focus to the table first; a widget in the new cell takes it
    // on, and without one (the thumbnail) the table keeps it.
    const QModelIndex before = currentIndex();
    const RowWidgets *set = before.isValid() ? _set_of(before.row()) : nullptr;
    QWidget *held = set ? set->cell(before.column()) : nullptr;
    const bool held_focus = !hasFocus() && held && QApplication::focusWidget() == held;
    RoundedTableWidget::keyPressEvent(event);
    if (held_focus && currentIndex() != before && QApplication::focusWidget() == held)
        setFocus();
}

QModelIndex RowTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Tab and Shift+Tab go from text to text, row after row, as a user
    // captioning one photo after another wants; with Ctrl they step through
    // every cell as in any table, so the check boxes stay in reach.
    // Without a current cell Qt asks for the first cell, as the table takes
    // the focus; that stays Qt's answer.
    const bool tab = action == MoveNext || action == MovePrevious;
    const QModelIndex current = currentIndex();
    if (!tab || (modifiers & Qt::ControlModifier) || !current.isValid())
        return RoundedTableWidget::moveCursor(action, modifiers);
    // At either end the walk comes round to the other, as Qt's own does.
    int row = current.row();
    int column = current.column();
    if (action == MoveNext) {
        if (column < FIRST_EDITOR_COLUMN) {
            column = FIRST_EDITOR_COLUMN;
        } else if (column < LAST_EDITOR_COLUMN) {
            ++column;
        } else {
            column = FIRST_EDITOR_COLUMN;
            row = (row + 1) % rowCount();
        }
    } else if (column > FIRST_EDITOR_COLUMN) {
        --column;
    } else {
        column = LAST_EDITOR_COLUMN;
        row = (row + rowCount() - 1) % rowCount();
    }
    return model()->index(row, column, rootIndex());
}

void RowTable::scrollContentsBy(int dx, int dy)
{
    // The viewport moves every widget along; rows that come into view still
    // need theirs.
    RoundedTableWidget::scrollContentsBy(dx, dy);
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() >= 0)
            set->moved_by(dx, dy);
    }
    if (dy != 0)
        updateEditorGeometries();
}

void RowTable::updateEditorGeometries()
{
    // As in Qt's own placement, a pending layout goes first; it comes back
    // here to place the widgets.
    const unsigned placements = m_placements;
    executeDelayedItemsLayout();
    if (m_placements != placements)
        return;
    ++m_placements;
    _bind_shown_rows();
}

bool RowTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // What Qt does for a cell that holds a widget: the widget takes the focus.
    // Moving the current cell (Tab, the arrow keys) scrolls it into view
    // first, so its row has its widgets by now.
    if (const RowWidgets *set = index.isValid() ? _set_of(index.row()) : nullptr) {
        QWidget *widget = set->cell(index.column());
        if (widget->focusPolicy() == Qt::NoFocus)
            return false;
        widget->setFocus();
        return true;
    }
    return RoundedTableWidget::edit(index, trigger, event);
}

std::pair<int, int> RowTable::_shown_range() const
{
    const int count = rowCount();
    if (count == 0)
        return {0, -1};
    // Rows never move, so visual and logical row numbers are the same.
    const QHeaderView *row_header = verticalHeader();
    const int first = std::max(0, row_header->visualIndexAt(0));
    // No row at the bottom edge: the rows end above it.
    int last = row_header->visualIndexAt(std::max(0, viewport()->height() - 1));
    if (last < 0)
        last = count - 1;
    return {std::max(0, first - NEARBY_ROWS), std::min(count - 1, last + NEARBY_ROWS)};
}

void RowTable::_bind_shown_rows()
{
    const int count = std::min(rowCount(), m_rows.size());
    const auto [first, last] = _shown_range();
    if (std::make_pair(first, last) != m_announced_range) {
        m_announced_range = {first, last};
        emit shown_rows_changed(first, last);
    }
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        const int row = set->row();
        if (row < 0 || (row >= first && row <= last && row < count))
            continue;
        // A widget that holds the focus stays with its row, shown out of
        // sight: hiding it would hand the focus on to another one.
        if (row >= count || !set->holds_focus())
            set->release();
    }
    {
        const QScopedValueRollback<bool> binding(m_binding, true);
        for (int row = first; row <= last && row < count; ++row) {
            if (!_set_of(row))
                _free_set()->bind(row, m_rows.at(row), m_rows.limits(), m_rows.read_only());
        }
    }

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() >= 0)
            _place(*set, option);
    }
}

RowWidgets *RowTable::_set_of(int row) const
{
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() == row)
            return set.get();
    }
    return nullptr;
}

RowWidgets *RowTable::_free_set()
{
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() < 0)
            return set.get();
    }
    return _make_set();
}

void RowTable::showEvent(QShowEvent *event)
{
    RoundedTableWidget::showEvent(event);
    if (!m_warmed_up) {
        m_warmed_up = true;
        QTimer::singleShot(0, this, &RowTable::_warm_up);
    }
}

void RowTable::_warm_up()
{
    // A set costs a few milliseconds to make under the style sheet; made one
    // per turn of the event loop while the window waits, a screenful of
    // them is ready before the first rows come, which then show at once.
    const int row_height = std::max(1, verticalHeader()->defaultSectionSize());
    const int needed = viewport()->height() / row_height + 2 + 2 * NEARBY_ROWS;
    if (int(m_sets.size()) >= needed)
        return;
    RowWidgets *set = _make_set();
    for (int column = 0; column < COLUMNS; ++column)
        set->cell(column)->ensurePolished();
    QTimer::singleShot(0, this, &RowTable::_warm_up);
}

RowWidgets *RowTable::_make_set()
{
    m_sets.push_back(std::make_unique<RowWidgets>(viewport()));
    RowWidgets *set = m_sets.back().get();
    for (int column = 0; column < COLUMNS; ++column)
        set->cell(column)->installEventFilter(this);
    for (QPlainTextEdit *edit : {set->title, set->description, set->tags})
        edit->viewport()->installEventFilter(this);
    // Every edit goes to the row the set shows at the time.
    connect(set->selected, &QCheckBox::toggled, this, [this, set](bool checked) {
        if (m_binding || set->row() < 0)
            return;
        m_rows.set_checked(set->row(), checked);
    });
    const std::pair<CounterPlainTextEdit *, RowList::Field> fields[] = {
        {set->title, RowList::Field::Title},
        {set->description, RowList::Field::Description},
        {set->tags, RowList::Field::Tags},
    };
    for (const auto &[edit, field] : fields) {
        connect(edit, &QPlainTextEdit::textChanged, this, [this, set, edit = edit, field = field] {
            if (!m_binding && set->row() >= 0)
                m_rows.set_text(set->row(), field, edit->text());
        });
    }
    return set;
}

void RowTable::_place(RowWidgets &set, QStyleOptionViewItem &option)
{
    // As Qt places a cell's widget: the cell's rectangle, fitted by the item
    // delegate. The fitting asks the style sheet, which costs more than
    // anything else here, so a widget whose cell has not moved stays put.
    for (int column = 0; column < COLUMNS; ++column) {
        const QModelIndex index = model()->index(set.row(), column, rootIndex());
        QWidget *widget = set.cell(column);
        option.rect = visualRect(index);
        if (!option.rect.isValid()) {
            widget->hide();
            set.set_placed_in(column, QRect());
            continue;
        }
        if (set.placed_in(column) != option.rect) {
            if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
                delegate->updateEditorGeometry(widget, option, index);
            set.set_placed_in(column, option.rect);
        }
        if (widget->isHidden())
            widget->show();
    }
}

void RowTable::lay_out_columns(QTableWidget *table)
{
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    for (int column = 2; column < COLUMNS; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    table->setColumnWidth(0, 36);
    table->setColumnWidth(1, 120);
}
