/*
 * Pairs each path's last argument lines with a stamp taken at that moment; different lines, a
 * changed stamp or a missing file make holds() answer false.
 */
#include "metadata/savedfiles.h"

void SavedFiles::remember(const QString &path, const QStringList &lines)
{
    m_files.insert(path, Saved{lines, file_stamp(path)});
}

bool SavedFiles::holds(const QString &path, const QStringList &lines) const
{
    const auto found = m_files.constFind(path);
    if (found == m_files.constEnd() || found->lines != lines)
        return false;
    const FileStamp now = file_stamp(path);
    return now.exists && now == found->stamp;
}
