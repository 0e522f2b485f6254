#include "support/eventwait.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

void wait_until(const std::function<bool()> &condition)
{
    // The condition is tested first, so one that already holds returns without handling any event.
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void wait_until_exposed(QWidget &widget)
{
    wait_until([&widget] {
        // The handle is null until the native window has been created.
        const QWindow *window = widget.window()->windowHandle();
        return window && window->isExposed();
    });
}

void wait_until_active(QWidget &widget)
{
    wait_until([&widget] { return widget.isActiveWindow(); });
}
