#include "widgets/checkboxheader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {

constexpr int RADIUS = 12;
const QColor SECTION_FILL(0x2a, 0x2a, 0x2d);
const QColor BOTTOM_LINE(0x3a, 0x3a, 0x3c);
const QColor LABEL_TEXT(0xd1, 0xd1, 0xd6);
const QColor SORT_ARROW(0xb4, 0x8c, 0xff);

QPainterPath rounded_top_left(const QRect &bg)
{
    QPainterPath path;
    path.moveTo(bg.right(), bg.top());
    path.lineTo(bg.left() + RADIUS, bg.top());
    path.quadTo(bg.left(), bg.top(), bg.left(), bg.top() + RADIUS);
    path.lineTo(bg.left(), bg.bottom());
    path.lineTo(bg.right(), bg.bottom());
    path.closeSubpath();
    return path;
}

QPainterPath rounded_top_right(const QRect &bg)
{
    QPainterPath path;
    path.moveTo(bg.left(), bg.top());
    path.lineTo(bg.right() - RADIUS, bg.top());
    path.quadTo(bg.right(), bg.top(), bg.right(), bg.top() + RADIUS);
    path.lineTo(bg.right(), bg.bottom());
    path.lineTo(bg.left(), bg.bottom());
    path.closeSubpath();
    return path;
}

/// Half of a whole number, rounded down also when it is negative (a section
/// narrower than the indicator).
int half_rounded_down(int value)
{
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

} // namespace

CheckBoxHeader::CheckBoxHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    // A click on a sorting section sorts by it, and a second click the other
    // way round. Qt's own sort indicator is not used: it would also sort by
    // the first section, which only holds the check box.
    connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section <= 0)
            return;
        const Qt::SortOrder order = section == m_sort_section && m_sort_order == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        set_sort_section(section, order);
        emit sort_requested(section, order);
    });
}

void CheckBoxHeader::set_sort_section(int section, Qt::SortOrder order)
{
    if (section == m_sort_section && order == m_sort_order)
        return;
    m_sort_section = section;
    m_sort_order = order;
    viewport()->update();
}

void CheckBoxHeader::set_checked(bool checked, bool emit_signal)
{
    if (checked == _checked)
        return;
    _checked = checked;
    viewport()->update();
    if (emit_signal)
        emit select_all_changed(checked);
}

void CheckBoxHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (logicalIndexAt(pos) == 0) {
        const QRect section(sectionPosition(0), 0, sectionSize(0), height());
        if (_indicator_rect(section).contains(pos)) {
            // Any button toggles; the press is consumed so the header does not
            // also treat it as a section click.
            set_checked(!_checked, true);
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void CheckBoxHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const int last = count() - 1;
    // One pixel wider so that neighbouring backgrounds overlap and no seam shows.
    const QRect bg = rect.adjusted(0, 0, 1, 0);
    QPainterPath background;
    if (logicalIndex == 0)
        background = rounded_top_left(bg);
    else if (logicalIndex == last)
        background = rounded_top_right(bg);
    else
        background.addRect(bg);
    painter->fillPath(background, SECTION_FILL);

    painter->setPen(QPen(BOTTOM_LINE, 1));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    if (logicalIndex != 0) {
        const QString label =
            model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        painter->setPen(LABEL_TEXT);
        const bool sorted = m_sort_section == logicalIndex;
        painter->drawText(rect.adjusted(8, 0, sorted ? -24 : -8, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, label);
        if (sorted)
            _paint_sort_arrow(painter, rect);
        painter->restore();
        return;
    }

    QStyleOptionButton option;
    option.rect = _indicator_rect(rect);
    option.state = QStyle::State_Enabled | (_checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawControl(QStyle::CE_CheckBox, &option, painter, this);
    painter->restore();
}

void CheckBoxHeader::_paint_sort_arrow(QPainter *painter, const QRect &section) const
{
    // A small triangle at the section's right end: up for ascending.
    const QPointF centre(section.right() - 14, section.center().y() + 0.5);
    const bool up = m_sort_order == Qt::AscendingOrder;
    const qreal dy = up ? -3 : 3;
    const QPointF points[] = {centre + QPointF(-4.5, -dy), centre + QPointF(4.5, -dy),
                              centre + QPointF(0, dy)};
    painter->setPen(Qt::NoPen);
    painter->setBrush(SORT_ARROW);
    painter->drawPolygon(points, 3);
}

/// The check-box indicator, centred in the given rectangle of section 0.
QRect CheckBoxHeader::_indicator_rect(const QRect &section) const
{
    const QStyleOptionButton probe;
    const QSize size = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, this).size();
    return QRect(section.left() + half_rounded_down(section.width() - size.width()),
                 section.top() + half_rounded_down(section.height() - size.height()), size.width(),
                 size.height());
}
