#include "metadata/filestamp.h"

#ifdef Q_OS_WIN
#include <QDateTime>
#include <QFileInfo>
#else
#include <QFile>

#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN

FileStamp file_stamp(const QString &path, bool *link)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (link)
        *link = info.isSymLink();
    if (!info.isFile())
        return stamp;
    stamp.size = info.size();
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changed_ns = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    stamp.exists = true;
    return stamp;
}

#else

FileStamp file_stamp(const QString &path, bool *link)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (link) {
        // The path's own entry answers both questions unless it is a link;
        // only then is the file it points at asked for its stamp.
        if (::lstat(name.constData(), &status) != 0) {
            *link = false;
            return {};
        }
        *link = S_ISLNK(status.st_mode);
        if (*link && ::stat(name.constData(), &status) != 0)
            return {};
    } else if (::stat(name.constData(), &status) != 0) {
        return {};
    }
    return file_stamp_of(status);
}

FileStamp file_stamp_of(const struct stat &status)
{
    // A folder, a FIFO, a socket or a device is no file to stamp: nothing
    // that blocks when opened may pass for one.
    FileStamp stamp;
    if (!S_ISREG(status.st_mode))
        return stamp;
    stamp.size = qint64(status.st_size);
    stamp.modified_ns = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed_ns = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.inode = qint64(status.st_ino);
    stamp.exists = true;
    return stamp;
}

#endif
