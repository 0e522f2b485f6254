#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The argument file that one ExifTool run reads (through "-@") to write a
/// row's title, description and tags into the Windows (XP) fields of EXIF,
/// into IPTC and into XMP Dublin Core, and to clear the old keywords first.
class SaveArguments final {
public:
    /// The tags of a tags text: pieces between line feeds, commas and
    /// semicolons, trimmed, empty ones dropped, order and duplicates kept.
    static QStringList _parse_tags(const QString &text);

    /// The argument lines for one file: options, the value lines (title and
    /// description trimmed, tags parsed) and the path last. Each value reaches
    /// ExifTool as exactly one argument, exactly as given, whatever characters
    /// it holds: no value can split into further arguments or options.
    static QStringList argument_lines(const QString &title_text, const QString &description_text,
                                      const QString &tags_text, const QString &path);

    /// The file's content: each line ended by the platform's line ending, in
    /// UTF-8 without a byte-order mark.
    static QByteArray argument_file_bytes(const QStringList &lines);
};
