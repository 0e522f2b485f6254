#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// The supported image extensions, lower case with their dot.
bool is_supported_extension(const QString &extension);

/// Extensions (lower case with their dot) of image formats the program does
/// not take, camera raw files among them: what a user may expect to see
/// listed from a folder, unlike the sidecars and other files beside photos.
bool is_unsupported_image_extension(const QString &extension);

/// The extension of a path's last component: from its last dot, lower-cased.
/// Leading dots do not count, so ".jpg" alone has none.
QString path_extension(const QString &path);

/// True when the path names something other than a regular file, directly or
/// through a link: a folder, FIFO, socket or device. Opening a FIFO blocks
/// until something writes to it, which may be never, so no read may be given
/// one. A path that names nothing is not special.
bool is_special_file(const QString &path);

/// Walks a folder tree top-down, each folder's own files in listing order
/// before its subfolders, and returns the regular files (and links to them)
/// whose name has a supported extension, as folder joined with name. Links to
/// folders are not entered; folders that cannot be listed are skipped.
/// With `other_images`, the files found whose name has the extension of an
/// image format the program does not take are put there, in the same order.
/// `stopped` is asked before each entry is looked at; once it says true the
/// walk returns what it found so far, so that a Stop does not wait for a
/// large or slow tree to be walked to its end.
QStringList collect_supported_files(const QString &folder, QStringList *other_images = nullptr,
                                    const std::function<bool()> &stopped = {});
