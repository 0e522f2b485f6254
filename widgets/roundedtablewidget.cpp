#include "widgets/roundedtablewidget.h"

#include <QChildEvent>
#include <QHeaderView>
#include <QRegion>

#include <algorithm>
#include <cmath>

RoundedTableWidget::RoundedTableWidget(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    viewport()->installEventFilter(this);
    // The scroll area made its viewport and scroll bars before childEvent was
    // ours to handle; the header and any later part come through it.
    for (QObject *child : children())
        _watch_part(child);

    QAbstractItemModel *table_model = model();
    _model_connections = {
        connect(table_model, &QAbstractItemModel::layoutChanged, this,
                &RoundedTableWidget::_rows_moved),
        connect(table_model, &QAbstractItemModel::modelReset, this,
                &RoundedTableWidget::_rows_moved),
        connect(table_model, &QAbstractItemModel::columnsInserted, this,
                [this] { _changed_in_view = true; }),
        connect(table_model, &QAbstractItemModel::columnsRemoved, this,
                [this] { _changed_in_view = true; }),
    };
}

RoundedTableWidget::~RoundedTableWidget()
{
    // The model is one of our children and goes only after this destructor,
    // when Qt deletes the children; clearing itself on the way out, it resets,
    // and a handler of ours would then run on a table that is half gone.
    for (const QMetaObject::Connection &connection : _model_connections)
        disconnect(connection);
}

bool RoundedTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    // setCellWidget shows a widget where it stands before any layout places
    // it: a widget made in the viewport stands over the first row, and its
    // showing marks that row for a repaint. New widgets wait below the
    // viewport instead, where showing them repaints nothing.
    if (watched == viewport() && event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            static_cast<QWidget *>(child)->move(0, viewport()->height());
    }
    // The scroll area lays its parts out anew as scroll bars come and go; each
    // takes the clip for its new place.
    if (watched->parent() == this) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
            _fit_to_outline(static_cast<QWidget *>(watched));
    }
    return QTableWidget::eventFilter(watched, event);
}

void RoundedTableWidget::childEvent(QChildEvent *event)
{
    QTableWidget::childEvent(event);
    if (event->added())
        _watch_part(event->child());
}

void RoundedTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    _apply_round_mask();
}

void RoundedTableWidget::showEvent(QShowEvent *event)
{
    QTableWidget::showEvent(event);
    _apply_round_mask();
}

// ---------------------------------------------------------------------------
// The rounded outline
//
// The style sheet draws the frame itself, rounded and smoothed. The parts laid
// over it (header, viewport, scroll bars) are rectangles, and at the corners
// they would cover the frame's curve; each is clipped to the inside of the
// frame instead. A mask on the table itself would cut the frame's own right
// and bottom lines and its smoothed edge.

namespace {

/// The pixels whose centres lie inside the rectangle with corners rounded by
/// the radius.
QRegion rounded_region(const QRect &area, int radius)
{
    if (area.isEmpty())
        return {};
    radius = std::min({radius, area.width() / 2, area.height() / 2});
    QRegion region(area.adjusted(0, radius, 0, -radius));
    for (int row = 0; row < radius; ++row) {
        const double rise = radius - (row + 0.5);
        const double run = std::sqrt(double(radius) * radius - rise * rise);
        const int inset = int(std::ceil(radius - run - 0.5));
        const int width = area.width() - 2 * inset;
        region += QRect(area.left() + inset, area.top() + row, width, 1);
        region += QRect(area.left() + inset, area.bottom() - row, width, 1);
    }
    return region;
}

} // namespace

void RoundedTableWidget::_watch_part(QObject *child)
{
    if (!child->isWidgetType() || static_cast<QWidget *>(child)->isWindow())
        return;
    child->installEventFilter(this);
    _fit_to_outline(static_cast<QWidget *>(child));
}

QRegion RoundedTableWidget::_inside_frame() const
{
    const int border = frameWidth();
    return rounded_region(rect().adjusted(border, border, -border, -border),
                          std::max(0, _corner_radius - border));
}

void RoundedTableWidget::_fit_to_outline(QWidget *part)
{
    if (part->isHidden())
        return;
    const QRect geometry = part->geometry();
    const QRegion inside = _inside_frame();
    if ((QRegion(geometry) - inside).isEmpty()) {
        if (!part->mask().isEmpty())
            part->clearMask();
        return;
    }
    const QRegion mask = (inside & geometry).translated(-geometry.topLeft());
    if (part->mask() != mask)
        part->setMask(mask);
}

void RoundedTableWidget::_apply_round_mask()
{
    for (QObject *child : children()) {
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            _fit_to_outline(static_cast<QWidget *>(child));
    }
}

// ---------------------------------------------------------------------------
// What changed since the last layout

bool RoundedTableWidget::_starts_below_view(int row) const
{
    // The row before it ends at or past the bottom edge of the viewport.
    if (row <= 0 || verticalHeader()->sectionsMoved())
        return false;
    return rowViewportPosition(row - 1) + rowHeight(row - 1) >= viewport()->height();
}

void RoundedTableWidget::_note_change(bool out_of_view)
{
    if (out_of_view)
        _changed_out_of_view = true;
    else
        _changed_in_view = true;
}

void RoundedTableWidget::_rows_moved()
{
    _recheck_all_rows = true;
    _changed_in_view = true;
}

void RoundedTableWidget::rowsInserted(const QModelIndex &parent, int start, int end)
{
    if (start < rowCount() - (end - start + 1))
        _rows_moved();
    else
        _note_change(_starts_below_view(start));
    QTableWidget::rowsInserted(parent, start, end);
}

void RoundedTableWidget::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    _rows_moved();
    QTableWidget::rowsAboutToBeRemoved(parent, start, end);
}

void RoundedTableWidget::dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                                     const QList<int> &roles)
{
    QTableWidget::dataChanged(top_left, bottom_right, roles);
    const int row = top_left.row();
    _note_change(_starts_below_view(row));
    // setCellWidget reports its cell this way, right after showing the widget.
    QWidget *widget = top_left == bottom_right ? indexWidget(top_left) : nullptr;
    if (!widget)
        return;
    const std::pair<int, int> range = _placement_range();
    const int visual = verticalHeader()->visualIndex(row);
    if (visual < range.first || visual > range.second) {
        // Until hidden, a widget out of view still takes every update and
        // each costs a look at all the viewport's widgets at the next paint.
        widget->hide();
    } else if (_new_widget_rows.empty() || _new_widget_rows.back() != row) {
        _new_widget_rows.push_back(row);
    }
}

void RoundedTableWidget::doItemsLayout()
{
    // A layout for reasons not seen here repaints, as Qt's own does.
    const bool repaint = _changed_in_view || !_changed_out_of_view;
    _changed_in_view = false;
    _changed_out_of_view = false;
    if (repaint) {
        QTableWidget::doItemsLayout();
        return;
    }
    // Qt's layout is this followed by a repaint of the whole viewport, which
    // shows nothing new here.
    updateGeometries();
}

// ---------------------------------------------------------------------------
// Placing the cell widgets

void RoundedTableWidget::scrollContentsBy(int dx, int dy)
{
    // The viewport moves every cell widget along; rows that come into view
    // still need theirs shown.
    QTableWidget::scrollContentsBy(dx, dy);
    if (dy != 0)
        updateEditorGeometries();
}

void RoundedTableWidget::updateEditorGeometries()
{
    // As in Qt's own placement, a pending layout goes first; it comes back
    // here to place the widgets.
    const unsigned placements = _placements;
    executeDelayedItemsLayout();
    if (_placements != placements)
        return;
    ++_placements;

    const QHeaderView *row_header = verticalHeader();
    const int count = rowCount();
    const auto [first, last] = _placement_range();
    const auto in_range = [&](int row) {
        const int visual = row_header->visualIndex(row);
        return visual >= first && visual <= last;
    };

    std::vector<int> looked_at;
    if (_recheck_all_rows) {
        looked_at.resize(std::size_t(count));
        for (int row = 0; row < count; ++row)
            looked_at[std::size_t(row)] = row;
    } else {
        looked_at = _shown_rows;
        looked_at.insert(looked_at.end(), _new_widget_rows.cbegin(), _new_widget_rows.cend());
    }
    _recheck_all_rows = false;
    _new_widget_rows.clear();
    _shown_rows.clear();

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (const int row : looked_at) {
        if (row >= count || in_range(row))
            continue;
        // Hiding the widget that holds the focus would hand the focus on to
        // another one; it stays shown, as Qt keeps every widget, out of sight.
        if (_row_holds_focus(row)) {
            _place_row_widgets(row, option);
            _shown_rows.push_back(row);
        } else {
            _hide_row_widgets(row);
        }
    }
    for (int visual = first; visual <= last; ++visual) {
        const int row = row_header->logicalIndex(visual);
        _place_row_widgets(row, option);
        _shown_rows.push_back(row);
    }
}

std::pair<int, int> RoundedTableWidget::_placement_range() const
{
    const int count = rowCount();
    if (count == 0)
        return {0, -1};
    const QHeaderView *row_header = verticalHeader();
    const int first = std::max(0, row_header->visualIndexAt(0));
    int last = row_header->visualIndexAt(viewport()->height() - 1);
    if (last < 0)
        last = count - 1;
    return {std::max(0, first - NEARBY_ROWS), std::min(count - 1, last + NEARBY_ROWS)};
}

bool RoundedTableWidget::_row_holds_focus(int row) const
{
    const QWidget *focus = window()->focusWidget();
    if (!focus)
        return false;
    for (int column = 0; column < columnCount(); ++column) {
        const QWidget *widget = cellWidget(row, column);
        if (widget && (widget == focus || widget->isAncestorOf(focus)))
            return true;
    }
    return false;
}

void RoundedTableWidget::_hide_row_widgets(int row)
{
    for (int column = 0; column < columnCount(); ++column) {
        if (QWidget *widget = cellWidget(row, column))
            widget->hide();
    }
}

void RoundedTableWidget::_place_row_widgets(int row, QStyleOptionViewItem &option)
{
    // As Qt places them: the cell's rectangle, fitted by the item delegate.
    for (int column = 0; column < columnCount(); ++column) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        QWidget *widget = indexWidget(index);
        if (!widget)
            continue;
        option.rect = visualRect(index);
        if (!option.rect.isValid()) {
            widget->hide();
            continue;
        }
        widget->show();
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->updateEditorGeometry(widget, option, index);
    }
}
