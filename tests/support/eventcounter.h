#pragma once

#include <QEvent>
#include <QObject>

/// Counts the events of one type that the objects it is installed on receive.
class EventCounter final : public QObject
{
public:
    explicit EventCounter(QEvent::Type type);
    int count = 0;
    /// Lets the event loop run until the count reaches at least this many,
    /// however long that takes (see wait_until).
    void wait_for(int at_least = 1);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEvent::Type m_type;
};
