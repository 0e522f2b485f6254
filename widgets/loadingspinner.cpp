#include "widgets/loadingspinner.h"

#include <QPainter>

LoadingSpinner::LoadingSpinner(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(14, 14);
}

void LoadingSpinner::set_angle(int degrees)
{
    _angle = ((degrees % 360) + 360) % 360;
    update();
}

void LoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0xff, 0xff, 0xff), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts angles counter-clockwise in sixteenths of a degree, so a
    // growing angle moves the start of the arc clockwise.
    painter.drawArc(rect().adjusted(2, 2, -2, -2), -16 * _angle, 120 * 16);
}
