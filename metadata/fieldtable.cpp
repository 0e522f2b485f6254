#include "metadata/fieldtable.h"

#include <QRegularExpression>

namespace {

using Block = FieldTable::Block;
using Field = FieldTable::Field;
using Value = FieldTable::Value;

// A Windows field under its family-0 group name, as a read with "-G" gives it:
// "EXIF:XPTitle".
QString in_exif_group(const Field &field)
{
    return QStringLiteral("EXIF:") + field.tag;
}

// Every name the table holds. It is made on first use, so no start-up code
// elsewhere can meet it half made; members refer only to those above them.
struct Table {
    // What Save writes, value by value, in the order of its lines.
    Field xp_title{QStringLiteral("XPTitle"), QStringLiteral("IFD0:XPTitle"), Block::Windows};
    Field iptc_title{QStringLiteral("IPTC:ObjectName"), QStringLiteral("IPTC:ObjectName"),
                     Block::Iptc, QString(), 64};
    // The default-language entry only: the title in other languages stays.
    Field xmp_title{QStringLiteral("XMP-dc:Title-x-default"), QStringLiteral("XMP-dc:Title"),
                    Block::Xmp};
    Field xp_description{QStringLiteral("XPSubject"), QStringLiteral("IFD0:XPSubject"),
                         Block::Windows};
    Field iptc_description{QStringLiteral("IPTC:Caption-Abstract"),
                           QStringLiteral("IPTC:Caption-Abstract"), Block::Iptc, QString(), 2000};
    Field xmp_description{QStringLiteral("XMP-dc:Description-x-default"),
                          QStringLiteral("XMP-dc:Description"), Block::Xmp};
    Field xmp_tags{QStringLiteral("XMP-dc:Subject"), QStringLiteral("XMP-dc:Subject"), Block::Xmp};
    Field iptc_tags{QStringLiteral("IPTC:Keywords"), QStringLiteral("IPTC:Keywords"), Block::Iptc,
                    QString(), 64};
    Field xp_tags{QStringLiteral("XPKeywords"), QStringLiteral("IFD0:XPKeywords"), Block::Windows,
                  QStringLiteral("; ")};
    Field charset_marker{QStringLiteral("IPTC:CodedCharacterSet"),
                         QStringLiteral("IPTC:CodedCharacterSet"), Block::Iptc};

    std::vector<Field> title{xp_title, iptc_title, xmp_title};
    std::vector<Field> description{xp_description, iptc_description, xmp_description};
    std::vector<Field> tags{xmp_tags, iptc_tags, xp_tags};

    // What is read besides. The headlines are written only as the source of
    // a shown title; the rest never: names other programs keep a value under,
    // in any group or in any XMP namespace.
    Field xmp_headline{QStringLiteral("XMP-photoshop:Headline"),
                       QStringLiteral("XMP-photoshop:Headline"), Block::Xmp};
    Field iptc_headline{QStringLiteral("IPTC:Headline"), QStringLiteral("IPTC:Headline"),
                        Block::Iptc, QString(), 256};
    std::vector<Field> headlines{xmp_headline, iptc_headline};

    QString any_title = QStringLiteral("Title");
    QString any_subject = QStringLiteral("Subject");
    QString any_keywords = QStringLiteral("Keywords");
    QString any_object_name = QStringLiteral("ObjectName");
    QString any_xmp_title = QStringLiteral("XMP:Title");
    QString any_xmp_description = QStringLiteral("XMP:Description");
    QString any_xmp_subject = QStringLiteral("XMP:Subject");
    QStringList any_group{any_title, any_subject, any_keywords};
    QStringList any_xmp{any_xmp_title, any_xmp_description, any_xmp_subject};

    QStringList title_picks{xmp_title.key,  any_xmp_title,           xmp_headline.key,
                            iptc_title.key, iptc_headline.key,       any_object_name,
                            xp_title.tag,   in_exif_group(xp_title), any_title};
    QStringList description_picks{xmp_description.key, any_xmp_description, iptc_description.key,
                                  xp_description.tag, in_exif_group(xp_description)};
    QStringList tag_picks{xp_tags.tag,   in_exif_group(xp_tags), any_keywords,
                          iptc_tags.key, any_xmp_subject,        xmp_tags.key};
};

const Table &table()
{
    static const Table instance;
    return instance;
}

// The field whose other languages the key is one of, or null.
const Field *language_field(const QString &key, Value value)
{
    static const QRegularExpression language(
        QStringLiteral("^-[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$"));
    for (const Field &field : FieldTable::written(value)) {
        if (field.has_languages() && key.startsWith(field.key) &&
            language.match(key.mid(field.key.size())).hasMatch())
            return &field;
    }
    return nullptr;
}

} // namespace

QString FieldTable::Field::read_tag() const
{
    return block == Block::Windows ? tag : key;
}

bool FieldTable::Field::has_languages() const
{
    return tag == key + QLatin1String("-x-default");
}

const std::vector<FieldTable::Field> &FieldTable::written(Value value)
{
    switch (value) {
    case Value::Title:
        return table().title;
    case Value::Description:
        return table().description;
    case Value::Tags:
        break;
    }
    return table().tags;
}

const FieldTable::Field &FieldTable::iptc_field(Value value)
{
    switch (value) {
    case Value::Title:
        return table().iptc_title;
    case Value::Description:
        return table().iptc_description;
    case Value::Tags:
        break;
    }
    return table().iptc_tags;
}

const FieldTable::Field &FieldTable::charset_marker()
{
    return table().charset_marker;
}

const QStringList &FieldTable::pick_keys(Value value)
{
    switch (value) {
    case Value::Title:
        return table().title_picks;
    case Value::Description:
        return table().description_picks;
    case Value::Tags:
        break;
    }
    return table().tag_picks;
}

const std::vector<FieldTable::Field> &FieldTable::headlines()
{
    return table().headlines;
}

bool FieldTable::is_language_entry(const QString &key, Value value)
{
    return language_field(key, value) != nullptr;
}

std::optional<FieldTable::Field> FieldTable::source_field(const QString &tag)
{
    for (const Field &headline : headlines()) {
        if (headline.tag == tag)
            return headline;
    }
    for (const Value value : VALUES) {
        if (const Field *field = language_field(tag, value))
            return Field{tag, tag, field->block};
    }
    return std::nullopt;
}

const QStringList &FieldTable::first_run_tags()
{
    static const QStringList tags = [] {
        QStringList asked;
        // Block by block, each value's fields, the headlines beside the title
        // field of their block.
        const auto ask_block = [&asked](Block block) {
            for (const Value value : VALUES) {
                std::vector<Field> fields = written(value);
                if (value == Value::Title)
                    fields.insert(fields.end(), headlines().begin(), headlines().end());
                for (const Field &field : fields) {
                    if (field.block == block)
                        asked << field.read_tag();
                }
            }
        };
        ask_block(Block::Windows);
        asked << table().any_group;
        ask_block(Block::Iptc);
        ask_block(Block::Xmp);
        asked << table().any_xmp;
        // Titles and descriptions in other languages than the default one,
        // for files that have no default entry.
        for (const Value value : VALUES) {
            for (const Field &field : written(value)) {
                if (field.has_languages())
                    asked << field.key + QStringLiteral("-*");
            }
        }
        return asked;
    }();
    return tags;
}
