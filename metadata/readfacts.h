#pragma once

#include "metadata/exifrecord.h"
#include "metadata/filestamp.h"
#include <QString>

#include <QStringList>

/// What reading a file learned that saving it must respect.
struct ReadFacts {
    /// ExifTool gave no record for the file: its metadata was never seen, so
    /// nothing may be written over it.
    bool unread = false;
    /// Its IPTC text is in a legacy code page: saving converts the whole block
    /// to UTF-8, or the fields it does not write would turn to garbage under
    /// the UTF-8 marker that it sets.
    bool legacy_iptc = false;
    /// Fields besides the usual title fields that the shown title came from (a
    /// headline, a title in another language); saving writes them too, so a
    /// title the user changed or cleared does not come back from them.
    QStringList title_tags;
    /// The same for the description (a description in another language).
    QStringList description_tags;
    /// The title and description as read. An editor turns a carriage return
    /// into a line break of its own; a value the user left as it was is saved
    /// as read, carriage returns included.
    QString title;
    QString description;
    /// The fields Save writes, as the reading found them, and the file's
    /// stamp from before it was read: while the stamp holds, Save can tell
    /// without asking ExifTool whether the file already holds its values.
    bool held_known = false;
    ExifRecord held;
    FileStamp stamp;
    /// The argument lines the last Save wrote into the file (or found it
    /// already held), and the file's stamp right after: while the stamp
    /// holds, saving the same lines again needs no ExifTool at all.
    QStringList saved_lines;
    FileStamp saved_stamp;
};

/// Why a file that was never read is not written; its row says it too.
inline const QString UNREAD_REASON =
    QStringLiteral("Its metadata could not be read when it was added, so Tessarin does not "
                   "write to it. Clear the list and add it again to retry.");
