#pragma once

#include "metadata/exifrecord.h"
#include "metadata/filestamp.h"
#include "metadata/placevalues.h"
#include <QString>

#include <QStringList>

/// What reading a file learned that saving it must respect.
struct ReadFacts {
    /// ExifTool gave no record for the file, or one saying it could not read
    /// it: its metadata was never seen, so nothing may be written over it.
    bool unread = false;
    /// No file was found at the path when it was read (it was moved or
    /// deleted); such a row is also unread.
    bool gone = false;
    /// Its IPTC text is in a legacy code page: saving converts the whole block
    /// to UTF-8, or the fields it does not write would turn to garbage under
    /// the UTF-8 marker that it sets.
    bool legacy_iptc = false;
    /// The datasets of that legacy block that a conversion to UTF-8 cannot
    /// carry over (see ExifValues::unconvertible_iptc). With any, saving leaves
    /// the block in its code page when the new values fit it; otherwise it
    /// converts the block without them and says so.
    QStringList unconvertible_iptc;
    /// Photoshop's digest of the IPTC block was current: saving renews it, or
    /// readers would take the XMP for out of step with the changed block.
    bool iptc_digest_current = false;
    /// Fields besides the usual title fields that the shown title came from (a
    /// headline, a title in another language); saving writes them too, so a
    /// title the user changed or cleared does not come back from them.
    QStringList title_tags;
    /// The same for the description (a description in another language).
    QStringList description_tags;
    /// A temporary file an unfinished write left beside the photo when it was
    /// read (see leftover_file); ExifTool writes nothing while it is there.
    QString leftover;
    /// That file was open in another program when the file was read: the
    /// program was writing the photo then, and the file is no leftover.
    bool leftover_in_use = false;
    /// The title and description as read. An editor turns a carriage return
    /// into a line break of its own; a value the user left as it was is saved
    /// as read, carriage returns included.
    QString title;
    QString description;
    /// For each field whose places in the file (XMP, IPTC, the Windows
    /// fields) hold different values, what each of them holds; no entry for a
    /// field whose places agree. Save replaces them all with the shown value.
    PlaceValues::Disagreements disagreeing_places;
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
                   "write to it. \"Retry reading\" in its context menu reads it again.");

/// Why a row whose file is gone is listed still; its row says it too.
inline const QString GONE_REASON =
    QStringLiteral("The file is no longer there: it was moved or deleted. The row keeps your "
                   "edits until you remove it; \"Retry reading\" in its context menu reads the "
                   "file again once it is back.");
