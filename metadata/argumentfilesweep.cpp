#include "metadata/argumentfilesweep.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

bool is_argument_file_name(const QString &name)
{
    // QTemporaryFile fills the six X of write_file's "tessarin-XXXXXX.args"
    // with letters (Qt 6.4) or, in other versions, letters and digits.
    static const QRegularExpression pattern(QStringLiteral("^tessarin-[A-Za-z0-9]{6}\\.args$"));
    return pattern.match(name).hasMatch();
}

int remove_stale_argument_files(const QString &folder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Every kind of entry is listed; the checks below, which only look at the
    // entry (lstat), decide. A FIFO or device is never opened.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("tessarin-*.args")},
                                   QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    int removed = 0;
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || !is_argument_file_name(entry.fileName()))
            continue;
#ifdef Q_OS_UNIX
        // The temporary folder is shared: another user's files are theirs.
        if (entry.ownerId() != ::getuid())
            continue;
#endif
        // A time in the future (a clock set back) counts as fresh.
        if (entry.lastModified().msecsTo(now) <= STALE_ARGUMENT_FILE_AGE_MS)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
