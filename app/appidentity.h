#pragma once

#include <QIcon>
#include <QString>

#include <optional>

/// Shown when version.txt gives no version.
inline constexpr char DEFAULT_APP_VERSION[] = "v 0.0.1";

/// Gives the process the application user model id "varnel.tessarin", so Windows
/// groups its windows and shows its own icon on the task bar. Failures are
/// ignored; on other systems it does nothing.
void set_windows_app_id();

/// icon.png, then icon.ico in the application folder, then the icon Qt makes from
/// the executable itself; a file that does not load as an image is passed over.
/// Empty when none of them gives an icon.
QIcon get_app_icon();

/// The trimmed UTF-8 text of version.txt in the application folder; nothing when
/// the file is missing, unreadable, not UTF-8 or blank.
std::optional<QString> _read_version_file();

/// The version text for the footer, never empty.
QString get_app_version();
