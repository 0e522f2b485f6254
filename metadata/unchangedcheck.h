#pragma once

#include "metadata/exifrecord.h"
#include "metadata/readfacts.h"

#include <QString>
#include <QStringList>

/// Tells whether a file already holds exactly what Save would write into it,
/// so that the file is left as it is: its bytes, its modification time and
/// its inode. Only a sure match counts; anything unexpected means a write.
class ExifToolSession;

class UnchangedCheck final
{
public:
    /// Time limit of the read; a read that runs past it means a write.
    static constexpr int READ_TIMEOUT_MS = 20000;

    /// Reads the fields through the session and tells whether they hold
    /// exactly what Save would write (see holds()).
    static bool file_holds(ExifToolSession &session, const QString &title_text,
                           const QString &description_text, const QString &tags_text,
                           const ReadFacts &facts, const QString &path);

    /// The arguments of the read that fetches exactly the fields Save writes
    /// for a row with these facts, the path last.
    static QStringList read_arguments(const ReadFacts &facts, const QString &path);

    /// Whether the record of that read holds exactly the values that
    /// SaveArguments::argument_lines writes for these texts (Windows fields
    /// included), and nothing else. A file with legacy IPTC text always needs
    /// its write, which converts the block.
    static bool holds(const ExifRecord &record, const QString &title_text,
                      const QString &description_text, const QString &tags_text,
                      const ReadFacts &facts);
};
