/*
 * Sets the app id before creating QApplication, then runs Tessarin.
 */
#include "app/appidentity.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    set_windows_app_id();
    QApplication app(argc, argv);
    return run_tessarin(app);
}
