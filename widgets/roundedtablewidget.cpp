#include "widgets/roundedtablewidget.h"

#include <QChildEvent>
#include <QHeaderView>
#include <QRegion>

#include <algorithm>
#include <cmath>

RoundedTableWidget::RoundedTableWidget(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    // The scroll area made its viewport and scroll bars before childEvent was
    // ours to handle; the header and any later part come through it.
    for (QObject *child : children())
        _watch_part(child);

    QAbstractItemModel *table_model = model();
    _model_connections = {
        connect(table_model, &QAbstractItemModel::layoutChanged, this,
                [this] { _changed_in_view = true; }),
        connect(table_model, &QAbstractItemModel::modelReset, this,
                [this] { _changed_in_view = true; }),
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

void RoundedTableWidget::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // Rows inserted before others move those.
    _note_change(start >= rowCount() - (end - start + 1) && _starts_below_view(start));
    QTableWidget::rowsInserted(parent, start, end);
}

void RoundedTableWidget::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    _changed_in_view = true;
    QTableWidget::rowsAboutToBeRemoved(parent, start, end);
}

void RoundedTableWidget::dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                                     const QList<int> &roles)
{
    QTableWidget::dataChanged(top_left, bottom_right, roles);
    _note_change(_starts_below_view(top_left.row()));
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
