#pragma once

#include <QString>
#include <QtGlobal>

/// What tells one version of a file from another without reading it: its
/// size, its times to the nanosecond where the system keeps them, and its
/// inode, which tells a file put in place of the other one. The status change
/// time moves with any write, and unlike the modification time no program
/// can set it back.
struct FileStamp {
    bool exists = false; ///< a regular file was there
    qint64 size = 0;
    qint64 modified_ns = 0;
    qint64 changed_ns = 0;
    qint64 inode = 0;

    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && size == o.size && modified_ns == o.modified_ns &&
               changed_ns == o.changed_ns && inode == o.inode;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};

/// The stamp of the file now; `exists` false when no regular file is there
/// (a link to one counts: the stamp is then the file's). On POSIX systems
/// one system call. With `link`, it also tells whether the path itself is a
/// symbolic link (on Windows, a shortcut Qt follows too), which takes a
/// second call only when it is one.
FileStamp file_stamp(const QString &path, bool *link = nullptr);

#ifndef Q_OS_WIN
struct stat;
/// The stamp that a status the caller has already taken tells.
FileStamp file_stamp_of(const struct stat &status);
#endif
