#pragma once

#include "metadata/exifrecord.h"
#include "metadata/readfacts.h"

#include <QString>
#include <QStringList>

#include <optional>

/// Tells whether a file already holds exactly what Save would write into it,
/// so that the file is left as it is: its bytes, its modification time and
/// its inode. Only a sure match counts; anything unexpected means a write.
class ExifToolSession;

class UnchangedCheck final
{
public:
    /// Time limit of the read; a read that runs past it means a write.
    static constexpr int READ_TIMEOUT_MS = 20000;

    /// Of the record of the reading's first run, which is made with the same
    /// options, the fields that read_arguments() asks for, as that read gives
    /// them (the file type aside).
    static ExifRecord held_fields(const ExifRecord &first_run, const ReadFacts &facts);

    /// What holds() says of the fields the reading found (ReadFacts::held),
    /// when the file's stamp shows it unchanged since; nothing when only a
    /// new read can tell. A WebP file, where ExifTool keeps no IPTC, is left
    /// to the read, which learns its type.
    static std::optional<bool> holds_as_read(const QString &title_text,
                                             const QString &description_text,
                                             const QString &tags_text, const ReadFacts &facts,
                                             const QString &path);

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
