#include "metadata/savedfiles.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QDateTime>
#else
#include <sys/stat.h>
#endif

SavedFiles::Stamp SavedFiles::stamp_of(const QString &path)
{
    Stamp stamp;
    const QFileInfo info(path);
    stamp.exists = info.isFile();
    if (!stamp.exists)
        return stamp;
    stamp.size = info.size();
#ifdef Q_OS_WIN
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changed_ns = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#else
    // To the nanosecond, and with the inode, which tells a file put in place
    // of the other one.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Stamp();
    stamp.modified_ns = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed_ns = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.inode = qint64(status.st_ino);
#endif
    return stamp;
}

void SavedFiles::remember(const QString &path, const QStringList &lines)
{
    m_files.insert(path, Saved{lines, stamp_of(path)});
}

bool SavedFiles::holds(const QString &path, const QStringList &lines) const
{
    const auto found = m_files.constFind(path);
    if (found == m_files.constEnd() || found->lines != lines)
        return false;
    const Stamp now = stamp_of(path);
    return now.exists && now == found->stamp;
}
