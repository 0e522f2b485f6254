#pragma once

#include <QObject>

#include <functional>

class QWidget;

/// Lets the event loop run until the condition holds, checking it after each
/// turn. Each turn sleeps until the next event arrives: there is no polling
/// and no time limit, so the outcome never depends on the machine's speed. A
/// condition that never comes true is left to the test runner's own watchdog.
/// Only for conditions that an event brings about.
void wait_until(const std::function<bool()> &condition);

/// Waits until the widget's window is on the screen (exposed), however long that takes.
void wait_until_exposed(QWidget &widget);

/// Waits until the widget's window is the active one, however long that takes.
void wait_until_active(QWidget &widget);

/// Waits until the sender emits the signal once more, however long that takes.
template <typename Sender, typename Signal>
void wait_for_signal(const Sender *sender, Signal signal)
{
    bool sent = false;
    const QMetaObject::Connection connection =
        QObject::connect(sender, signal, [&sent] { sent = true; });
    wait_until([&sent] { return sent; });
    QObject::disconnect(connection);
}
