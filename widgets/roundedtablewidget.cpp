#include "widgets/roundedtablewidget.h"

#include <QPainterPath>
#include <QRegion>

RoundedTableWidget::RoundedTableWidget(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent) {}

void RoundedTableWidget::resizeEvent(QResizeEvent *event) {
    QTableWidget::resizeEvent(event);
    _apply_round_mask();
}

void RoundedTableWidget::showEvent(QShowEvent *event) {
    QTableWidget::showEvent(event);
    _apply_round_mask();
}

void RoundedTableWidget::_apply_round_mask() {
    const QRect area = rect();
    if (area.isEmpty())
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(area.adjusted(0, 0, -1, -1)), _corner_radius, _corner_radius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}
