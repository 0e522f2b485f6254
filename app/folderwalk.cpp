/*
 * Finds the supported images under a folder and holds the rules that judge a single path. The
 * recursive walk appends to one shared list, so the result keeps the order of the visit.
 * Extensions match only in the lower-case, dotted form path_extension gives: "jpg" or ".JPG" is
 * not in the set.
 */
#include "app/folderwalk.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

bool is_supported_extension(const QString &extension)
{
    static const QSet<QString> SUPPORTED_EXTENSIONS{
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
        QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".webp")};
    return SUPPORTED_EXTENSIONS.contains(extension);
}

QString path_extension(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    int start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    // For "..a.JPG" start is 2 and the last dot 3, giving ".jpg"; for ".jpg" start is 1 and the
    // dot 0, giving nothing. A name without a dot has -1 here, which is below start too.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < start)
        return QString();
    return name.mid(dot).toLower();
}

bool is_special_file(const QString &path)
{
    // Looks at the entry only (stat), never opens it.
    const QFileInfo info(path);
    // A missing path gives false, a folder true.
    return info.exists() && !info.isFile();
}

namespace {
void walk(const QString &folder, QStringList &found)
{
    // Unsorted keeps the order in which the file system lists the entries.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList subfolders;
    for (const QFileInfo &entry : entries) {
        const QString path = QDir(folder).filePath(entry.fileName());
        if (entry.isDir()) {
            // A linked folder is dropped here, since a link to a folder above it would keep the
            // walk going round.
            if (!entry.isSymLink())
                subfolders << path;
        } else if (entry.isFile() && is_supported_extension(path_extension(entry.fileName()))) {
            found << QDir::toNativeSeparators(path);
        }
    }
    for (const QString &sub : subfolders)
        walk(sub, found);
}
} // namespace

QStringList collect_supported_files(const QString &folder)
{
    QStringList found;
    walk(folder, found);
    return found;
}
