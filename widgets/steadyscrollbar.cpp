/*
 * Compares the handle and end positions after a range change with those of the last paint, and
 * withholds the change from the base class when they match.
 */
#include "widgets/steadyscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // A paint already asked for shows the new range in any case.
    if (change == SliderRangeChange && m_painted.handle.isValid() && _look() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    // Recorded only here, so a run of skipped changes is still compared with what is on screen.
    m_painted = _look();
    QScrollBar::paintEvent(event);
}

SteadyScrollBar::Look SteadyScrollBar::_look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}
