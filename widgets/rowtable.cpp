#include "widgets/rowtable.h"

#include "core/rowlist.h"
#include "core/rowview.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowwidgets.h"
#include "widgets/spellingmenu.h"
#include "widgets/steadyscrollbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

/// The editors' columns: title, description and tags, as RowWidgets::cell
/// numbers them.
constexpr int FIRST_EDITOR_COLUMN = 2;
constexpr int LAST_EDITOR_COLUMN = 4;

} // namespace

RowTable::RowTable(RowList &rows, RowView &view, QWidget *parent)
    : RoundedTableWidget(0, COLUMNS, parent)
    , m_rows(rows)
    , m_view(view)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
    setRowCount(m_view.size());
    // The sets hold list rows, which are void once rows were taken out.
    connect(&m_view, &RowView::renumbered, this, [this] {
        for (const std::unique_ptr<RowWidgets> &set : m_sets)
            set->release();
        _shrink_grown_row();
        m_range_anchor = -1;
    });
    connect(&m_view, &RowView::reordered, this, &RowTable::_follow_view);
    connect(&m_rows, &RowList::rows_changed, this, &RowTable::_refresh_rows);
    connect(&m_rows, &RowList::limits_changed, this, &RowTable::_take_limits);
    connect(&m_rows, &RowList::read_only_changed, this, &RowTable::_take_read_only);
    // Delete in an editor deletes text: editors take the key before this.
    m_remove_action = new QAction(QStringLiteral("Remove from list"), this);
    m_remove_action->setShortcut(QKeySequence::Delete);
    m_remove_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_remove_action);
    connect(m_remove_action, &QAction::triggered, this, &RowTable::remove_requested);
}

// The sets' widgets belong to the viewport, which Qt deletes after this.
RowTable::~RowTable() = default;

void RowTable::_follow_view(bool only_appended)
{
    if (only_appended && rowCount() > 0) {
        // The rows shown keep their places: Qt lays out the new ones.
        setRowCount(m_view.size());
        return;
    }
    // A set whose row is no longer shown goes free, also one holding the
    // focus: its row is hidden or gone. The others move with their rows.
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() >= 0 && m_view.place_of(set->row()) < 0)
            set->release();
    }
    if (m_grown_row >= 0 && m_view.place_of(m_grown_row) != m_grown_place)
        _shrink_grown_row();
    setRowCount(m_view.size());
    // Rows that stay in view at new places are placed anew with the next
    // layout, which many changes in one turn of the event loop share.
    scheduleDelayedItemsLayout();
    viewport()->update();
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
    Q_ASSERT(m_view.place_of(row) >= 0);
    scrollTo(model()->index(m_view.place_of(row), 0));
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
    // Whether Shift is held is read off the click itself: the box reports
    // only that it was toggled.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        if (qobject_cast<QCheckBox *>(watched))
            m_shift_click = event->type() == QEvent::MouseButtonPress &&
                            (static_cast<QMouseEvent *>(event)->modifiers() & Qt::ShiftModifier);
    }
    if (event->type() == QEvent::FocusOut && m_grown_row >= 0) {
        // A menu or another window taking the focus for a while leaves the
        // row as it is; the focus moving on elsewhere shrinks it.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const RowWidgets *set = _set_of(m_grown_row);
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(set && set->holds_focus()))
            _shrink_grown_row();
    }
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
                if (focus) {
                    setCurrentIndex(model()->index(m_view.place_of(set->row()), column));
                    _grow_for(set.get());
                } else if (_open_row_menu(set->row(),
                                          static_cast<QContextMenuEvent *>(event)->globalPos(),
                                          column >= FIRST_EDITOR_COLUMN)) {
                    return true;
                }
            }
        }
    }
    return RoundedTableWidget::eventFilter(watched, event);
}

void RowTable::contextMenuEvent(QContextMenuEvent *event)
{
    // The cells' widgets cover the rows; this is what their edges get.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        RoundedTableWidget::contextMenuEvent(event);
        return;
    }
    // The row clicked is the one the menu is about, unless it is one of
    // several selected.
    if (!selectionModel()->isRowSelected(index.row(), QModelIndex()))
        setCurrentIndex(index);
    _open_row_menu(m_view.list_row(index.row()), event->globalPos(), false);
}

bool RowTable::_open_row_menu(int row, const QPoint &global_pos, bool from_editor)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const bool unread = m_rows.at(row).facts.unread;
    // An editor of a row that was read keeps its own menu of text commands.
    if (from_editor && !unread)
        return false;
    // The menu does not wait for the user: it goes once closed.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (unread) {
        QAction *retry = menu->addAction(QStringLiteral("Retry reading"));
        retry->setEnabled(m_reread_enabled);
        // The row is named by its path at the time it is chosen, so a row
        // number is emitted only while it still holds that file.
        connect(retry, &QAction::triggered, this, [this, row, path = m_rows.at(row).path] {
            if (row < m_rows.size() && m_rows.at(row).path == path)
                emit reread_requested(row);
        });
        menu->addSeparator();
    }
    const std::vector<int> selected = selected_rows();
    QAction *check = menu->addAction(QStringLiteral("Check selected rows"));
    check->setEnabled(!selected.empty());
    connect(check, &QAction::triggered, this, [this, selected, size = m_rows.size()] {
        // The rows may have gone while the menu was open.
        if (m_rows.size() == size)
            m_rows.set_checked_rows(selected, true);
    });
    menu->addAction(m_remove_action);
    menu->popup(global_pos);
    return true;
}

int RowTable::current_row() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() && index.row() < m_view.size() ? m_view.list_row(index.row()) : -1;
}

std::vector<int> RowTable::selected_rows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows()) {
        if (index.row() < m_view.size())
            rows.push_back(m_view.list_row(index.row()));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RowTable::_box_toggled(const RowWidgets &set, bool checked)
{
    if (m_binding || set.row() < 0)
        return;
    const int row = set.row();
    const int anchor = m_range_anchor >= 0 ? m_view.place_of(m_range_anchor) : -1;
    if (m_shift_click && anchor >= 0) {
        const int place = m_view.place_of(row);
        std::vector<int> range;
        for (int p = std::min(anchor, place); p <= std::max(anchor, place); ++p)
            range.push_back(m_view.list_row(p));
        m_rows.set_checked_rows(range, checked);
    } else {
        m_rows.set_checked(row, checked);
    }
    m_shift_click = false;
    m_range_anchor = row;
}

void RowTable::set_row_height(int height)
{
    _shrink_grown_row();
    verticalHeader()->setDefaultSectionSize(height);
    updateEditorGeometries();
}

int RowTable::row_height() const
{
    return verticalHeader()->defaultSectionSize();
}

void RowTable::set_drop_hint(bool shown)
{
    if (shown == m_drop_hint)
        return;
    m_drop_hint = shown;
    viewport()->update();
}

void RowTable::_grow_for(const RowWidgets *set)
{
    if (!set || set->row() < 0)
        return;
    const int row = set->row();
    const int place = m_view.place_of(row);
    if (place < 0)
        return;
    if (m_grown_row != row)
        _shrink_grown_row();
    const int base = verticalHeader()->defaultSectionSize();
    const int current = rowHeight(place);
    // A plain text editor scrolls by lines: the lines it cannot show are
    // what the row lacks. Growing lays the editors out anew, and their
    // scroll bars' new ranges bring this back until nothing is hidden.
    int wanted = std::max(base, current);
    for (const CounterPlainTextEdit *edit : {set->title, set->description, set->tags}) {
        const int hidden = edit->verticalScrollBar()->maximum();
        wanted = std::max(wanted, current + hidden * edit->fontMetrics().lineSpacing());
    }
    // Never more than most of what the table shows, so the row stays in view.
    wanted = std::min(wanted, std::max(base, viewport()->height() * 2 / 3));
    if (wanted != current)
        verticalHeader()->resizeSection(place, wanted);
    m_grown_row = wanted > base ? row : -1;
    m_grown_place = wanted > base ? place : -1;
}

void RowTable::_shrink_grown_row()
{
    if (m_grown_place >= 0 && m_grown_place < rowCount())
        verticalHeader()->resizeSection(m_grown_place, verticalHeader()->defaultSectionSize());
    m_grown_row = -1;
    m_grown_place = -1;
}

void RowTable::paintEvent(QPaintEvent *event)
{
    RoundedTableWidget::paintEvent(event);
    QPainter painter(viewport());
    // Checked rows are tinted, so that a checked row and a clicked
    // (selected) one never look alike; the widgets paint over the middle.
    const QColor tint(0x86, 0x27, 0xff, 46);
    const auto [first, last] = _shown_range();
    for (int place = first; place <= last && place < m_view.size(); ++place) {
        if (m_rows.at(m_view.list_row(place)).checked)
            painter.fillRect(
                QRect(0, rowViewportPosition(place), viewport()->width(), rowHeight(place)), tint);
    }
    QString hint;
    if (m_drop_hint)
        hint = QStringLiteral("Drop to add these files");
    else if (m_rows.empty())
        hint = QStringLiteral("Add files or a folder, or drop them here");
    else if (m_view.size() == 0)
        hint = QStringLiteral("No file matches the search and filter");
    if (hint.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_drop_hint) {
        painter.setPen(QPen(QColor(0xb4, 0x8c, 0xff), 2, Qt::DashLine));
        painter.setBrush(QColor(0x86, 0x27, 0xff, 28));
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(8, 8, -8, -8), 10, 10);
    }
    painter.setPen(m_drop_hint ? QColor(0xd1, 0xd1, 0xd6) : QColor(0x8e, 0x8e, 0x93));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, hint);
}

void RowTable::keyPressEvent(QKeyEvent *event)
{
    // Space on the table itself checks or unchecks the current row; a
    // focused box or editor takes the key before this.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        current_row() >= 0) {
        const int row = current_row();
        m_rows.set_checked(row, !m_rows.at(row).checked);
        m_range_anchor = row;
        event->accept();
        return;
    }
    // Tab past the last text shown (Shift+Tab before the first) is taken
    // and does nothing: handed on, it would move the focus along the chain
    // of the recycled row widgets, which is in no order the user sees.
    const bool tab = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                     !(event->modifiers() & Qt::ControlModifier);
    if (tab && currentIndex().isValid() &&
        moveCursor(event->key() == Qt::Key_Tab ? MoveNext : MovePrevious, event->modifiers()) ==
            currentIndex()) {
        event->accept();
        return;
    }
    // A key that moves the current cell away from a widget holding the focus
    // hands the focus to the table first; a widget in the new cell takes it
    // on, and without one (the thumbnail) the table keeps it.
    const QModelIndex before = currentIndex();
    const RowWidgets *set = before.isValid() ? _set_at(before.row()) : nullptr;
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
    // The walk goes through the rows in the order shown and ends with them:
    // coming round to the other end would throw the user hundreds of rows
    // away from the photo just captioned. There it stays where it is.
    int row = current.row();
    int column = current.column();
    if (action == MoveNext) {
        if (column < FIRST_EDITOR_COLUMN) {
            column = FIRST_EDITOR_COLUMN;
        } else if (column < LAST_EDITOR_COLUMN) {
            ++column;
        } else if (row + 1 < rowCount()) {
            column = FIRST_EDITOR_COLUMN;
            ++row;
        }
    } else if (column > FIRST_EDITOR_COLUMN) {
        --column;
    } else if (row > 0) {
        column = LAST_EDITOR_COLUMN;
        --row;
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
    if (const RowWidgets *set = index.isValid() ? _set_at(index.row()) : nullptr) {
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
    // Table rows never move, so visual and logical row numbers are the same.
    const QHeaderView *row_header = verticalHeader();
    const int first = std::max(0, row_header->visualIndexAt(0));
    // No row at the bottom edge: the rows end above it.
    int last = row_header->visualIndexAt(std::max(0, viewport()->height() - 1));
    if (last < 0)
        last = count - 1;
    // No row is shorter than the default, so no more than this many fit;
    // while Qt is still taking in a new row count its header may answer
    // for the old one, which must not make widgets for thousands of rows.
    const int fit = viewport()->height() / std::max(1, row_header->defaultSectionSize()) + 1;
    last = std::min(last, first + fit);
    return {std::max(0, first - NEARBY_ROWS), std::min(count - 1, last + NEARBY_ROWS)};
}

void RowTable::_bind_shown_rows()
{
    const int count = std::min(rowCount(), m_view.size());
    const auto [first, last] = _shown_range();
    _announce_shown(first, std::min(last, count - 1));
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        const int row = set->row();
        if (row < 0)
            continue;
        const int place = m_view.place_of(row);
        if (place >= first && place <= last && place < count)
            continue;
        // A widget that holds the focus stays with its row, shown out of
        // sight: hiding it would hand the focus on to another one.
        if (place < 0 || place >= count || !set->holds_focus())
            set->release();
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    {
        const QScopedValueRollback<bool> binding(m_binding, true);
        for (int place = first; place <= last && place < count; ++place) {
            const int row = m_view.list_row(place);
            if (_set_of(row))
                continue;
            // Placed before the texts come (nothing is painted in between),
            // so that a long text is laid out once, at the width it is shown in.
            RowWidgets *set = _free_set();
            _place_at(*set, place, option);
            set->bind(row, m_rows.at(row), m_rows.limits(), m_rows.read_only());
        }
    }

    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        if (set->row() >= 0)
            _place(*set, option);
    }
}

void RowTable::_announce_shown(int first, int last)
{
    // The loader wants list rows; sorted, the rows in view may lie anywhere
    // in the list, and the range covering them is what it gets.
    int low = m_rows.size();
    int high = -1;
    for (int place = first; place <= last; ++place) {
        low = std::min(low, m_view.list_row(place));
        high = std::max(high, m_view.list_row(place));
    }
    if (high < 0)
        low = 0;
    if (std::make_pair(low, high) != m_announced_range) {
        m_announced_range = {low, high};
        emit shown_rows_changed(low, high);
    }
}

RowWidgets *RowTable::_set_at(int place) const
{
    return place >= 0 && place < m_view.size() ? _set_of(m_view.list_row(place)) : nullptr;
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

void RowTable::set_tag_source(const TagIndex *source)
{
    m_tag_source = source;
    for (const std::unique_ptr<RowWidgets> &set : m_sets)
        set->tags->set_tag_source(source);
}

void RowTable::set_min_tags(int min_tags)
{
    m_min_tags = min_tags;
    for (const std::unique_ptr<RowWidgets> &set : m_sets)
        set->tags->set_min_tags(min_tags);
}

void RowTable::set_spell_checker(SpellChecker *checker)
{
    m_spell_checker = checker;
    for (const std::unique_ptr<RowWidgets> &set : m_sets) {
        for (QPlainTextEdit *edit : {set->title, set->description, set->tags})
            SpellingMenu::attach(edit, checker);
    }
}

RowWidgets *RowTable::_make_set()
{
    m_sets.push_back(std::make_unique<RowWidgets>(viewport()));
    RowWidgets *set = m_sets.back().get();
    for (int column = 0; column < COLUMNS; ++column)
        set->cell(column)->installEventFilter(this);
    for (QPlainTextEdit *edit : {set->title, set->description, set->tags})
        edit->viewport()->installEventFilter(this);
    set->tags->set_tag_source(m_tag_source);
    set->tags->set_min_tags(m_min_tags);
    // The filter installed last is asked first: the spelling menu comes
    // before the table's menu of an unread row, and lets it through.
    for (QPlainTextEdit *edit : {set->title, set->description, set->tags}) {
        if (m_spell_checker)
            SpellingMenu::attach(edit, m_spell_checker);
    }
    // Every edit goes to the row the set shows at the time.
    connect(set->selected, &QCheckBox::toggled, this,
            [this, set](bool checked) { _box_toggled(*set, checked); });
    const std::pair<CounterPlainTextEdit *, RowList::Field> fields[] = {
        {set->title, RowList::Field::Title},
        {set->description, RowList::Field::Description},
        {set->tags, RowList::Field::Tags},
    };
    for (const auto &[edit, field] : fields) {
        // A text that grows past its row while it is edited keeps showing whole.
        connect(edit->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                [this, set, edit = edit] {
                    if (edit->hasFocus())
                        _grow_for(set);
                });
        connect(edit, &QPlainTextEdit::textChanged, this, [this, set, edit = edit, field = field] {
            if (!m_binding && set->row() >= 0)
                m_rows.set_text(set->row(), field, edit->text());
        });
    }
    return set;
}

void RowTable::_place_at(RowWidgets &set, int place, QStyleOptionViewItem &option)
{
    // As Qt places a cell's widget: the cell's rectangle, fitted by the item
    // delegate. The fitting asks the style sheet, which costs more than
    // anything else here, so a widget whose cell has not moved stays put.
    for (int column = 0; column < COLUMNS; ++column) {
        const QModelIndex index = model()->index(place, column, rootIndex());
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

void RowTable::_place(RowWidgets &set, QStyleOptionViewItem &option)
{
    _place_at(set, m_view.place_of(set.row()), option);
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
