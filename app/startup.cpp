#include "app/startup.h"

#include "app/appidentity.h"
#include "app/appstyle.h"
#include "app/tessarinwindow.h"

#include <QApplication>

int run_tessarin(QApplication &app)
{
    app.setStyleSheet(QString::fromUtf8(APP_STYLE));
    const QIcon icon = get_app_icon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    TessarinWindow window;
    if (!window.ensure_disclaimer_accepted())
        return 0;
    window.show();
    return app.exec();
}
