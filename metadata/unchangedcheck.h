#pragma once

#include "metadata/exifrecord.h"
#include "metadata/readfacts.h"
#include "metadata/saveargs.h"

#include <QHash>
#include <QSet>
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

    /// What the fields hold once Save wrote its values, worked out once for a
    /// row and compared with as many records as there are.
    struct Expected {
        /// False when no record can do: the file is unread, its legacy IPTC
        /// text needs the write that converts it, or one field is the source
        /// of both the title and a different description.
        bool possible = false;
        /// Each field's values by its key; a field left empty is absent.
        QHash<QString, QStringList> fields;
        /// The keys of those in IPTC, which ExifTool keeps none of in a WebP
        /// file: there what it is asked to write is dropped.
        QSet<QString> iptc;
        /// Of the IPTC fields with a size limit, the whole values and the
        /// limit: a file holds a value there when it holds the beginning
        /// that fits, be it cut as Save cuts it or as another program does
        /// (IptcLimits::is_cut_of).
        struct Whole {
            QStringList values;
            int max_bytes = 0;
        };
        QHash<QString, Whole> whole;
    };

    /// What a file holds after Save writes these values, with these facts.
    static Expected expected(const SaveArguments::Values &values, const ReadFacts &facts);

    /// What holds() says of the fields the reading found (ReadFacts::held);
    /// it stands while the file's stamp is still ReadFacts::stamp, which the
    /// caller compares. Nothing when only a new read can tell. A WebP file,
    /// where ExifTool keeps no IPTC, is left to the read, which learns its type.
    static std::optional<bool> as_read(const Expected &expected, const ReadFacts &facts,
                                       const QString &path);

    /// Reads the fields through the session and tells whether they hold
    /// exactly what is expected (see holds()).
    static bool file_holds(ExifToolSession &session, const Expected &expected,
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
    static bool holds(const ExifRecord &record, const Expected &expected);
};
