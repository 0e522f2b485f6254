#pragma once

#include <QString>
#include <QStringList>

/// The supported image extensions, lower case with their dot.
bool is_supported_extension(const QString &extension);

/// The extension of a path's last component: from its last dot, lower-cased.
/// Leading dots do not count, so ".jpg" alone has none.
QString path_extension(const QString &path);

/// Walks a folder tree top-down, each folder's own files in listing order
/// before its subfolders, and returns the files whose name has a supported
/// extension, as folder joined with name. Links to folders are not entered;
/// folders that cannot be listed are skipped.
QStringList collect_supported_files(const QString &folder);
