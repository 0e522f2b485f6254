/*
 * Lays widgets out in lines that wrap at the available width. One routine walks the items for both
 * jobs: heightForWidth runs it to measure and setGeometry to place, so the height promised and the
 * lines drawn agree. sizeHint and minimumSize work from the items' hints instead, for one line and
 * for two. Empty items, such as those of hidden widgets, are skipped throughout.
 */
#include "widgets/flowlayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    // The height of 0 does no harm, as wrapping looks only at the width.
    return _lay_out(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        size.setWidth(size.width() + (size.width() > 0 ? spacing() : 0) + hint.width());
        size.setHeight(std::max(size.height(), hint.height()));
    }
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    QList<QSize> hints;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            hints << item->sizeHint();
    }
    if (hints.isEmpty())
        return QSize(0, 0).grownBy(contentsMargins());
    const auto line = [this, &hints](qsizetype from, qsizetype to) {
        QSize size;
        for (qsizetype i = from; i < to; ++i) {
            size.setWidth(size.width() + (i > from ? spacing() : 0) + hints[i].width());
            size.setHeight(std::max(size.height(), hints[i].height()));
        }
        return size;
    };
    // Laid out at the width of the wider line of a split, the widgets fill
    // the first line at least as far as the split, so the rest fits the second.
    QSize best = line(0, hints.size());
    // With widths 50, 60 and 40 and a spacing of 8, one line takes 166, a split after the first
    // 108 and after the second 118, so 108 wins. On a tie the earlier candidate stays.
    for (qsizetype split = 1; split < hints.size(); ++split) {
        const QSize first = line(0, split);
        const QSize second = line(split, hints.size());
        const QSize both(std::max(first.width(), second.width()),
                         first.height() + spacing() + second.height());
        if (both.width() < best.width())
            best = both;
    }
    return best.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _lay_out(rect, true);
}

int FlowLayout::_lay_out(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int line_height = 0;
    // The widgets of a line are placed once the line is complete, centred
    // on its height, so that a taller one does not leave the others hanging
    // at its top.
    QList<QLayoutItem *> line;
    const auto place_line = [&] {
        if (!place)
            return;
        int left = area.x();
        for (QLayoutItem *item : std::as_const(line)) {
            const QSize hint = item->sizeHint();
            item->setGeometry(QRect(QPoint(left, y + (line_height - hint.height()) / 2), hint));
            left += hint.width() + spacing();
        }
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // right() is the last pixel inside, hence the + 1: in a width of 100, widgets of 50 and 42
        // with a spacing of 8 end at exactly 100 and share the line. A widget wider than the area
        // still gets a place, as an empty line takes any.
        if (!line.isEmpty() && x + hint.width() > area.right() + 1) {
            place_line();
            line.clear();
            x = area.x();
            y += line_height + spacing();
            line_height = 0;
        }
        line.append(item);
        x += hint.width() + spacing();
        line_height = std::max(line_height, hint.height());
    }
    // The last line has no follower to trigger its placing.
    place_line();
    const QMargins margins = contentsMargins();
    // y started below the top margin, so subtracting rect.y() counts that margin in.
    return y + line_height - rect.y() + margins.bottom();
}
