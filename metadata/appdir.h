#pragma once

#include <QString>

/// The application folder: the folder that holds the running executable, with
/// symbolic links followed. Icons, version.txt, the settings file, the debug log
/// and the ExifTool search all start here, never in the working folder.
QString APP_DIR();

/// The running executable's path with symbolic links followed.
QString app_executable_path();

/// Points APP_DIR at another folder (tests use a temporary one); an empty text
/// goes back to the executable's folder.
void set_app_dir_override(const QString &dir);
