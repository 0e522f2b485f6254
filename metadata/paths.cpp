#include "metadata/paths.h"

#include <QDir>
#include <QFileInfo>

QString resolved_absolute_path(const QString &path)
{
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty())
        resolved = QDir::cleanPath(info.absoluteFilePath());
    return QDir::toNativeSeparators(resolved);
}

bool is_regular_file(const QString &path)
{
    // QFileInfo counts only regular files as files; FIFOs, sockets and
    // devices are neither files nor folders to it.
    return QFileInfo(path).isFile();
}
