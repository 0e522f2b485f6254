#pragma once

#include <QElapsedTimer>
#include <QTimer>

/// How late a 10 ms timer fires at worst while the meter lives: the longest
/// time the event loop was kept from answering.
class StallMeter final
{
public:
    StallMeter();
    double worst_ms() const { return double(m_worst); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_worst = 0;
};
