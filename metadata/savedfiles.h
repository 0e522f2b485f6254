#pragma once

#include "metadata/filestamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

/// What this program last wrote into each file, or found it already held,
/// with the file's stamp right after. A file whose stamp is still the same
/// holds the same, so saving the same argument lines again needs no ExifTool
/// at all: a second Save with no edits touches and runs nothing.
class SavedFiles final
{
public:
    /// The file now holds what these argument lines write.
    void remember(const QString &path, const QStringList &lines);
    /// Whether the file was left holding what these lines write, and nothing
    /// has changed it since.
    bool holds(const QString &path, const QStringList &lines) const;
    void clear() { m_files.clear(); }

private:
    struct Saved {
        QStringList lines;
        FileStamp stamp;
    };
    QHash<QString, Saved> m_files;
};
