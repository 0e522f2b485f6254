/*
 * Counts as an event filter, so events from before its installation are missed.
 */
#include "support/eventcounter.h"

#include "support/eventwait.h"

EventCounter::EventCounter(QEvent::Type type)
    : m_type(type)
{}

void EventCounter::wait_for(int at_least)
{
    wait_until([this, at_least] { return count >= at_least; });
}

bool EventCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == m_type)
        ++count;
    // The base class returns false: counted events still reach their object.
    return QObject::eventFilter(watched, event);
}
