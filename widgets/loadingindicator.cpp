/*
 * Drives a footer's spinner and progress text: start shows both and sets the timer going, each
 * tick turns the spinner, and stop hides them and resets the counts.
 */
#include "widgets/loadingindicator.h"

#include "widgets/loadingspinner.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>

// The spinner and the label go into the window's footer, which takes them
// over; the timer belongs to the indicator.
LoadingIndicator::LoadingIndicator(QObject *parent)
    : QObject(parent)
    , spinner(new LoadingSpinner)
    , count(new QLabel)
    , timer(new QTimer(this))
{
    spinner->hide();
    count->hide();
    timer->setInterval(90);
    connect(timer, &QTimer::timeout, this, &LoadingIndicator::advance);
}

void LoadingIndicator::start(int total)
{
    // Set before update(0), which clamps to it.
    m_total = std::max(1, total);
    m_angle = 0;
    spinner->set_angle(0);
    spinner->show();
    update(0);
    count->show();
    timer->start();
}

void LoadingIndicator::update(int done)
{
    m_done = std::clamp(done, 0, m_total);
    count->setText(QStringLiteral("%1 of %2").arg(m_done).arg(m_total));
}

void LoadingIndicator::stop()
{
    timer->stop();
    spinner->hide();
    count->hide();
    count->clear();
    m_done = 0;
    m_total = 0;
}

void LoadingIndicator::advance()
{
    // Fifteen ticks of 90 ms make a full turn, about 1.35 seconds.
    m_angle = (m_angle + 24) % 360;
    spinner->set_angle(m_angle);
}
