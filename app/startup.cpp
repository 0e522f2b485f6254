#include "app/startup.h"

#include "app/appidentity.h"
#include "app/appstyle.h"
#include "app/journal.h"
#include "app/tessarinwindow.h"
#include "metadata/argumentfilesweep.h"

#include <QApplication>
#include <QDir>

int run_tessarin(QApplication &app)
{
    // Argument files left by a run that was killed hold the user's titles and
    // paths; they go first thing, even if the notice is declined below.
    remove_stale_argument_files(QDir::tempPath());

    app.setStyleSheet(QString::fromUtf8(APP_STYLE));
    const QIcon icon = get_app_icon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    TessarinWindow window;
    if (!window.ensure_disclaimer_accepted())
        return 0;
    window.show();
    window.start_journal(Journal::DEFAULT_DELAY_MS);
    return app.exec();
}
