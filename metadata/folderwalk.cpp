/*
 * Sorts files by their lower-cased extension through two fixed sets while a recursive walk goes
 * down a folder tree. One shared state carries the results and the stop callback through each
 * level of the recursion. A stop comes back up as false, but the paths already recorded stay in
 * that state and are returned. A separate check tells regular files from entries such as folders
 * and FIFOs without opening them.
 */
#include "metadata/folderwalk.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

bool is_supported_extension(const QString &extension)
{
    // The lookup is exact, so ".JPG" is not found; path_extension() gives the lower-case form this
    // expects.
    static const QSet<QString> SUPPORTED_EXTENSIONS{
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
        QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".webp")};
    return SUPPORTED_EXTENSIONS.contains(extension);
}

bool is_unsupported_image_extension(const QString &extension)
{
    static const QSet<QString> OTHER_IMAGE_EXTENSIONS{
        // Other still-image formats, and JPEG under names the program does
        // not take.
        QStringLiteral(".heic"), QStringLiteral(".heif"), QStringLiteral(".hif"),
        QStringLiteral(".avif"), QStringLiteral(".gif"), QStringLiteral(".bmp"),
        QStringLiteral(".jxl"), QStringLiteral(".jp2"), QStringLiteral(".psd"),
        QStringLiteral(".jpe"), QStringLiteral(".jfif"),
        // Camera raw files.
        QStringLiteral(".cr2"), QStringLiteral(".cr3"), QStringLiteral(".crw"),
        QStringLiteral(".nef"), QStringLiteral(".nrw"), QStringLiteral(".arw"),
        QStringLiteral(".srf"), QStringLiteral(".sr2"), QStringLiteral(".dng"),
        QStringLiteral(".raf"), QStringLiteral(".orf"), QStringLiteral(".rw2"),
        QStringLiteral(".raw"), QStringLiteral(".pef"), QStringLiteral(".srw"),
        QStringLiteral(".x3f"), QStringLiteral(".3fr"), QStringLiteral(".iiq"),
        QStringLiteral(".rwl"), QStringLiteral(".erf"), QStringLiteral(".mrw"),
        QStringLiteral(".kdc"), QStringLiteral(".dcr"), QStringLiteral(".mos"),
        QStringLiteral(".mef")};
    return OTHER_IMAGE_EXTENSIONS.contains(extension);
}

QString path_extension(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    int start = 0;
    // Skipping the leading dots first makes "..a.jpg" give ".jpg", while in ".jpg" the last dot
    // (0) lies before start (1) and gives nothing. A name without a dot yields -1 and ends the
    // same way.
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < start)
        return QString();
    return name.mid(dot).toLower();
}

bool is_special_file(const QString &path)
{
    // Looks at the entry only (stat), never opens it.
    const QFileInfo info(path);
    // A dangling link does not exist to QFileInfo, so it is not special either.
    return info.exists() && !info.isFile();
}

namespace {
struct Walk {
    QStringList found;
    QStringList *other_images = nullptr;
    // A reference to the caller's callback, so a Walk must not outlive the call that made it.
    const std::function<bool()> &stopped;
};

// False once the walk was stopped.
bool walk(const QString &folder, Walk &walk_state)
{
    // Entry by entry, in the order the file system lists them, so that a
    // stop is seen between any two of them, however large the folder.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList subfolders;
    while (entries.hasNext()) {
        // Calling an empty std::function throws, hence the test before the call.
        if (walk_state.stopped && walk_state.stopped())
            return false;
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString path = QDir(folder).filePath(entry.fileName());
        if (entry.isDir()) {
            // isDir() follows links, so a link to a folder lands here and is dropped; entering it
            // could loop for ever on a link to a parent.
            if (!entry.isSymLink())
                subfolders << path;
        } else if (entry.isFile()) {
            const QString extension = path_extension(entry.fileName());
            if (is_supported_extension(extension))
                walk_state.found << QDir::toNativeSeparators(path);
            else if (walk_state.other_images && is_unsupported_image_extension(extension))
                *walk_state.other_images << QDir::toNativeSeparators(path);
        }
    }
    for (const QString &sub : subfolders) {
        // Passing false on at once keeps the outer levels from starting their remaining
        // subfolders.
        if (!walk(sub, walk_state))
            return false;
    }
    return true;
}
} // namespace

QStringList collect_supported_files(const QString &folder, QStringList *other_images,
                                    const std::function<bool()> &stopped)
{
    Walk walk_state{{}, other_images, stopped};
    walk(folder, walk_state);
    return walk_state.found;
}
