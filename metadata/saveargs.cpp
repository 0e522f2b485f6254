#include "metadata/saveargs.h"

#include "metadata/exifvalues.h"
#include "metadata/fieldtable.h"
#include "metadata/iptclimits.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A line that ExifTool takes with a prefix of "#[CSTR]" is read as a C string.
const QString C_STRING_MARK = QStringLiteral("#[CSTR]");
// What separates the items of a list in its one value line; ExifTool is told
// it with "-sep".
const QString LIST_SEPARATOR = QStringLiteral(", ");

using Field = FieldTable::Field;
using Value = FieldTable::Value;

struct ValueLine {
    QString prefix;
    QString value;
};

bool is_control(QChar c)
{
    return c.category() == QChar::Other_Control;
}

bool has_control(const QString &text)
{
    return std::any_of(text.begin(), text.end(), is_control);
}

// ExifTool reads a plain argument-file line by dropping its leading white space
// and its line end, skips empty lines and lines that start with '#', and closes
// up "-TAG = VALUE" by dropping the white space before '=' and one space after
// it. A line reads back as itself only when none of that touches it. Control
// characters always take the escaped form, so no line break can ever split a
// value into further arguments.
bool reads_back_plain(const QString &line)
{
    static const QRegularExpression tag_assignment(
        QStringLiteral("^-[-:A-Za-z0-9_]+#?([ \\t\\n\\x0B\\f\\r]*)[-+<]?=( ?)"));
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(' ')) ||
        has_control(line))
        return false;
    const QRegularExpressionMatch match = tag_assignment.match(line);
    return !match.hasMatch() || (match.capturedLength(1) == 0 && match.capturedLength(2) == 0);
}

// The line in ExifTool's C-string form. Only these escapes are understood;
// other control characters stay as they are, which is safe since only line
// feeds end a line. ExifTool escapes "$" and "@" in these lines and never
// unescapes them, so they come back with a backslash before them whatever is
// written: tag values holding them take the "-ec" form instead. A path cannot;
// one with a control character and "$" or "@" is then not found, and the run
// fails rather than writing anything wrong.
QString c_string_line(const QString &line)
{
    QString out = C_STRING_MARK;
    for (const QChar c : line) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\a':
            out += QStringLiteral("\\a");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString written_line(const QString &line)
{
    return reads_back_plain(line) ? line : c_string_line(line);
}

// A tag value escaped for ExifTool's "-ec" option, which undoes C escapes in
// every tag value it writes (a backslash before any other character stands for
// that character). Control characters are written as the hex codes of their
// UTF-8 bytes, so the line is a plain one.
QString ec_escaped(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (is_control(c)) {
            for (const char byte : QString(c).toUtf8())
                out += QStringLiteral("\\x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

bool needs_ec(const ValueLine &line)
{
    return !reads_back_plain(line.prefix + line.value) &&
           (line.value.contains(QLatin1Char('$')) || line.value.contains(QLatin1Char('@')));
}

bool is_windows_field_line(const QString &line)
{
    const QString plain = line.startsWith(C_STRING_MARK) ? line.mid(C_STRING_MARK.size()) : line;
    return plain.startsWith(QLatin1String("-XP"));
}

// ExifTool stores the Windows fields in UCS-2 and cuts a character outside
// the Basic Multilingual Plane to 16 bits; given the character's two UTF-16
// halves, each in its own three-byte form, it stores the surrogate pair that
// Windows itself writes.
QByteArray cesu8(const QString &line)
{
    QByteArray bytes;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (c.isSurrogate()) {
            bytes += char(0xE0 | (u >> 12));
            bytes += char(0x80 | ((u >> 6) & 0x3F));
            bytes += char(0x80 | (u & 0x3F));
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    return bytes;
}

// How a save writes the file's IPTC block.
enum class IptcBlock {
    Utf8,      // in UTF-8 under the UTF-8 marker, as it was or as it starts
    Converted, // a legacy block, every dataset of it converted to UTF-8
    // A legacy block with datasets that ExifTool can neither convert nor copy:
    Kept,   // the new values fit its code page, so it stays there, unmarked
    Rebuilt // they do not: rebuilt in UTF-8 without those datasets
};

IptcBlock iptc_block(const SaveArguments::Values &values, const ReadFacts &facts)
{
    if (!facts.legacy_iptc)
        return IptcBlock::Utf8;
    if (facts.unconvertible_iptc.isEmpty())
        return IptcBlock::Converted;
    const bool fits =
        ExifValues::fits_windows1252(values.title) &&
        ExifValues::fits_windows1252(values.description) &&
        std::all_of(values.tags.begin(), values.tags.end(), &ExifValues::fits_windows1252);
    return fits ? IptcBlock::Kept : IptcBlock::Rebuilt;
}

} // namespace

QStringList SaveArguments::_parse_tags(const QString &text)
{
    QString separated = text;
    separated.replace(QLatin1Char('\n'), QLatin1Char(','))
        .replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList tags;
    for (const QString &piece : separated.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QString SaveArguments::written_value(const QString &shown, const QString &read)
{
    QString as_shown = read;
    as_shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return !read.isEmpty() && shown.trimmed() == as_shown.trimmed() ? read : shown;
}

SaveArguments::Values SaveArguments::values(const QString &title_text,
                                            const QString &description_text,
                                            const QString &tags_text)
{
    return {title_text.trimmed(), description_text.trimmed(), _parse_tags(tags_text)};
}

QStringList SaveArguments::argument_lines(const QString &title_text,
                                          const QString &description_text, const QString &tags_text,
                                          const QString &path, const ReadFacts &facts,
                                          bool windows_fields)
{
    return argument_lines(values(title_text, description_text, tags_text), path, facts,
                          windows_fields);
}

QStringList SaveArguments::argument_lines(const Values &values, const QString &path,
                                          const ReadFacts &facts, bool windows_fields)
{
    const QStringList &tags = values.tags;
    const auto assignment = [](const QString &tag) {
        return QLatin1Char('-') + tag + QLatin1Char('=');
    };

    const IptcBlock block = iptc_block(values, facts);
    // IPTC gets the beginning of a value too long for its field; the other
    // places take it whole.
    const IptcLimits::Encoding encoding = iptc_encoding(values, facts);
    const auto in_field = [encoding](const Field &field, const QString &text) {
        return field.max_bytes > 0 ? IptcLimits::cut(text, field.max_bytes, encoding) : text;
    };

    std::vector<ValueLine> value_lines;
    const auto add_text = [&](Value value, const QString &text, const QStringList &source_tags) {
        for (const Field &field : FieldTable::written(value)) {
            // When the Windows fields cannot be written they are cleared, so
            // that no stale value there outlives the one the row shows.
            const bool cleared = !windows_fields && field.block == FieldTable::Block::Windows;
            value_lines.push_back(
                {assignment(field.tag), cleared ? QString() : in_field(field, text)});
        }
        for (const QString &tag : source_tags) {
            if (const std::optional<Field> source = FieldTable::source_field(tag))
                value_lines.push_back({assignment(source->tag), in_field(*source, text)});
        }
    };
    add_text(Value::Title, values.title, facts.title_tags);
    add_text(Value::Description, values.description, facts.description_tags);
    std::vector<ValueLine> tag_lines;
    if (!tags.isEmpty()) {
        for (const Field &field : FieldTable::written(Value::Tags)) {
            // Left out, a Windows field stays as its clearing line below leaves it.
            if (!windows_fields && field.block == FieldTable::Block::Windows)
                continue;
            QStringList written_tags;
            for (const QString &tag : tags)
                written_tags << in_field(field, tag);
            const QString joined =
                written_tags.join(field.joined_with.isEmpty() ? LIST_SEPARATOR : field.joined_with);
            tag_lines.push_back({assignment(field.tag), joined});
        }
    }

    // "-ec" makes ExifTool unescape every tag value, so either all of them are
    // escaped for it or none: it is used only when a C-string line would not do.
    const bool use_ec = std::any_of(value_lines.begin(), value_lines.end(), needs_ec) ||
                        std::any_of(tag_lines.begin(), tag_lines.end(), needs_ec);
    const auto written = [use_ec](const ValueLine &line) {
        return use_ec ? line.prefix + ec_escaped(line.value)
                      : written_line(line.prefix + line.value);
    };

    QStringList lines = {
        // The names in this file are UTF-8 whatever the system's code page, so
        // this overrides the file-name charset given on the command line, which
        // still serves to find this file itself.
        QStringLiteral("-charset"),
        QStringLiteral("filename=UTF8"),
        QStringLiteral("-overwrite_original"),
        QStringLiteral("-m"),
        QStringLiteral("-P"),
        // An EXIF block that grows past one JPEG segment is split in a way that
        // other programs cannot read; ExifTool then fails the write instead.
        QStringLiteral("-api"),
        QStringLiteral("NoMultiExif=1"),
        QStringLiteral("-charset"),
        QStringLiteral("exiftool=UTF8"),
        QStringLiteral("-charset"),
        // ExifTool reads, and in a kept block writes, legacy IPTC in this code page.
        facts.legacy_iptc ? QStringLiteral("iptc=Latin") : QStringLiteral("iptc=UTF8"),
    };
    // ExifTool does not copy the datasets it does not know, and leaves them
    // as they were in the block: under the UTF-8 marker their legacy bytes
    // would read as garbage. Deleting the block first removes them with it.
    if (block == IptcBlock::Rebuilt)
        lines << QStringLiteral("-IPTC:all=");
    if (block == IptcBlock::Converted || block == IptcBlock::Rebuilt) {
        // Setting the UTF-8 marker below would relabel the legacy bytes of the
        // fields this file does not write. Copying the block onto itself, read
        // in its legacy code page, rewrites each of them in UTF-8 instead.
        lines << QStringLiteral("-tagsfromfile") << QStringLiteral("@")
              << QStringLiteral("-IPTC:all");
        for (const Value value : FieldTable::VALUES) {
            for (const Field &field : FieldTable::written(value)) {
                if (field.block == FieldTable::Block::Iptc)
                    lines << QStringLiteral("--") + field.tag;
            }
        }
        for (const QString &tag : facts.title_tags + facts.description_tags) {
            const std::optional<Field> source = FieldTable::source_field(tag);
            if (source && source->block == FieldTable::Block::Iptc)
                lines << QStringLiteral("--") + source->tag;
        }
    }
    if (use_ec)
        lines.append(QStringLiteral("-ec"));
    for (const ValueLine &line : value_lines)
        lines.append(written(line));
    // A block kept in its code page keeps no marker: readers take an
    // unmarked block to be in a legacy code page.
    if (block != IptcBlock::Kept) {
        const Field &marker = FieldTable::charset_marker();
        lines.append(assignment(marker.tag) + FieldTable::CHARSET_UTF8);
    }
    // Each keyword field is emptied before its tags are added, so that a row
    // without tags leaves none. ExifTool applies each tag's lines in order and
    // those of different tags apart, so the order among these lines is free:
    // the IPTC field comes last, as it always has, so that the lines stay the
    // same from one version to the next.
    const std::vector<Field> &tag_fields = FieldTable::written(Value::Tags);
    for (const bool iptc : {false, true}) {
        for (const Field &field : tag_fields) {
            if ((field.block == FieldTable::Block::Iptc) == iptc)
                lines.append(assignment(field.tag));
        }
    }
    if (!tag_lines.empty()) {
        lines.append(QStringLiteral("-sep"));
        lines.append(LIST_SEPARATOR);
        for (const ValueLine &line : tag_lines)
            lines.append(written(line));
    }
    // ExifTool leaves the digest as it was unless asked; one that no longer
    // matches the block tells readers to distrust the XMP. A digest that was
    // stale already says so of fields this save does not touch, and stays.
    if (facts.iptc_digest_current)
        lines.append(QStringLiteral("-Photoshop:IPTCDigest=new"));
    lines.append(written_line(path));
    return lines;
}

IptcLimits::Encoding SaveArguments::iptc_encoding(const Values &values, const ReadFacts &facts)
{
    return iptc_block(values, facts) == IptcBlock::Kept ? IptcLimits::Encoding::SingleByte
                                                        : IptcLimits::Encoding::Utf8;
}

QString SaveArguments::save_warning(const QString &title_text, const QString &description_text,
                                    const QString &tags_text, const ReadFacts &facts)
{
    return save_warning(values(title_text, description_text, tags_text), facts);
}

QString SaveArguments::save_warning(const Values &values, const ReadFacts &facts)
{
    if (iptc_block(values, facts) != IptcBlock::Rebuilt)
        return {};
    QStringList names = facts.unconvertible_iptc;
    names.replaceInStrings(QRegularExpression(QStringLiteral("^IPTC:")), QString());
    return QStringLiteral("Its IPTC block was in a legacy code page and held data that cannot be "
                          "converted to UTF-8 (%1). The new text does not fit that code page, so "
                          "the block was converted to UTF-8 and that data was removed.")
        .arg(names.join(QStringLiteral(", ")));
}

QString SaveArguments::argument_line(const QString &argument)
{
    return written_line(argument);
}

QByteArray SaveArguments::argument_file_bytes(const QStringList &lines)
{
#ifdef Q_OS_WIN
    const QByteArray line_end = "\r\n";
#else
    const QByteArray line_end = "\n";
#endif
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += (is_windows_field_line(line) ? cesu8(line) : line.toUtf8()) + line_end;
    return bytes;
}
