#pragma once

#include "metadata/iptclimits.h"
#include "metadata/readfacts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The argument file that one ExifTool run reads (through "-@") to write a
/// row's title, description and tags into the Windows (XP) fields of EXIF,
/// into IPTC and into XMP Dublin Core, and to clear the old keywords first.
class SaveArguments final
{
public:
    /// The values written into a file: the title and description trimmed,
    /// the tags parsed. A row's are worked out once and serve every step of
    /// its save.
    struct Values {
        QString title;
        QString description;
        QStringList tags;
    };

    /// The values that the editors' texts give.
    static Values values(const QString &title_text, const QString &description_text,
                         const QString &tags_text);

    /// The tags of a tags text: pieces between line feeds, commas and
    /// semicolons, trimmed, empty ones dropped, order and duplicates kept.
    static QStringList _parse_tags(const QString &text);

    /// The value to save for an editor's text: the value as read when the
    /// editor shows it unchanged (an editor keeps no carriage returns), else the
    /// editor's text.
    static QString written_value(const QString &shown, const QString &read);

    /// The argument lines for one file: options, the value lines (title and
    /// description trimmed, tags parsed) and the path last. Each value reaches
    /// ExifTool as exactly one argument, exactly as given: no value can split
    /// into further arguments or options. A line that ExifTool would not read
    /// back as written (a control character in it, or a path that starts with
    /// white space or '#') is written as a C-string line ("#[CSTR]..."); when
    /// such a tag value also holds "$" or "@", which those lines cannot carry,
    /// the file adds "-ec" and escapes every tag value instead.
    ///
    /// What the reading learned adds to the lines: a legacy IPTC block is
    /// converted to UTF-8, and the title and description also go into the
    /// fields they were shown from. A legacy block holding datasets that the
    /// conversion cannot carry stays in its code page, without the UTF-8
    /// marker, when the new values fit that code page; otherwise it is rebuilt
    /// in UTF-8 without those datasets (see save_warning). Photoshop's digest
    /// of the block, when it was current, is renewed. A value longer than its
    /// IPTC field allows goes into IPTC cut to fit (IptcLimits::cut) and
    /// whole into the other places. Without `windows_fields`
    /// the Windows (XP) fields are cleared instead of written.
    static QStringList argument_lines(const QString &title_text, const QString &description_text,
                                      const QString &tags_text, const QString &path,
                                      const ReadFacts &facts = {}, bool windows_fields = true);
    /// The same lines for values already worked out.
    static QStringList argument_lines(const Values &values, const QString &path,
                                      const ReadFacts &facts = {}, bool windows_fields = true);

    /// How the IPTC block is written with these values: in UTF-8, or kept
    /// in its legacy code page. IPTC's limits count bytes in it.
    static IptcLimits::Encoding iptc_encoding(const Values &values, const ReadFacts &facts);

    /// What saving these values into the file does that the user must be
    /// told beyond what ExifTool says: the datasets of a legacy IPTC block
    /// that a conversion to UTF-8 removes. Empty when there is nothing to tell.
    static QString save_warning(const QString &title_text, const QString &description_text,
                                const QString &tags_text, const ReadFacts &facts);
    static QString save_warning(const Values &values, const ReadFacts &facts);

    /// The line that ExifTool reads back as exactly this one argument: the
    /// argument itself, or its C-string form when a plain line would not do.
    static QString argument_line(const QString &argument);

    /// The file's content: each line ended by the platform's line ending, in
    /// UTF-8 without a byte-order mark; in the Windows field lines a character
    /// outside the Basic Multilingual Plane is written as its two UTF-16 halves.
    static QByteArray argument_file_bytes(const QStringList &lines);
};
