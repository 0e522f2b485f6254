#pragma once

class QApplication;

/// Everything start-up does once the application object exists: removing stale
/// argument files, the style sheet, the icon, the main window and the
/// first-start notice. Returns the process exit code: 0 when the notice is
/// declined, else the event loop's.
int run_tessarin(QApplication &app);
