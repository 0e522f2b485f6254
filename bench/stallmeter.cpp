/*
 * Keeps the longest delay of a repeating timer beyond its interval: a 60 ms gap records 50.
 */
#include "stallmeter.h"

#include <algorithm>

StallMeter::StallMeter()
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout,
                     [this] { m_worst = std::max(m_worst, m_since.restart() - 10); });
    m_since.start();
    m_timer.start();
}
