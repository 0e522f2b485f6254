#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

/// What this program last wrote into each file, or found it already held,
/// with the file's state right after. A file whose state is still the same
/// holds the same, so saving the same argument lines again needs no ExifTool
/// at all: a second Save with no edits touches and runs nothing.
class SavedFiles final
{
public:
    /// The file now holds what these argument lines write.
    void remember(const QString &path, const QStringList &lines);
    /// Whether the file was left holding what these lines write, and nothing
    /// has changed it since: neither its content nor its inode.
    bool holds(const QString &path, const QStringList &lines) const;
    void clear() { m_files.clear(); }

private:
    /// What tells one version of a file from another. The status change time
    /// moves with any write, and unlike the modification time no program
    /// can set it back.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modified_ns = 0;
        qint64 changed_ns = 0;
        qint64 inode = 0;
        bool operator==(const Stamp &o) const
        {
            return exists == o.exists && size == o.size && modified_ns == o.modified_ns &&
                   changed_ns == o.changed_ns && inode == o.inode;
        }
    };
    struct Saved {
        QStringList lines;
        Stamp stamp;
    };
    static Stamp stamp_of(const QString &path);

    QHash<QString, Saved> m_files;
};
