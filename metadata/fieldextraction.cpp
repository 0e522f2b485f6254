#include "metadata/fieldextraction.h"

#include "metadata/fieldtable.h"
#include "metadata/iptclimits.h"
#include "metadata/windows1251.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using KeyEnding = FieldExtraction::KeyEnding;
using Value = FieldTable::Value;

const FieldExtraction::KeyEndings TITLE_ENDINGS = {
    {QStringLiteral("title")},
    {QStringLiteral("objectname")},
    {QStringLiteral("headline")},
};

// A plain "subject" ending would also take XMP-dc:Subject, which holds the
// keywords, and turn the first keyword into the description.
const FieldExtraction::KeyEndings DESCRIPTION_ENDINGS = {
    {QStringLiteral("description")},
    {QStringLiteral("XPSubject"), KeyEnding::WholeTagName},
    {QStringLiteral("caption-abstract")},
    {QStringLiteral("caption")},
};

// A plain "subject" ending would also take XPSubject, which holds the
// description, and turn it into a tag.
const FieldExtraction::KeyEndings TAG_ENDINGS = {
    {QStringLiteral("keywords")},
    {QStringLiteral("Subject"), KeyEnding::WholeTagName},
    {QStringLiteral("tags")},
};

// What UTF-8 Cyrillic capitals Er, Es, Gje, Dje, Dzhe and Latin capitals N
// with tilde and Eth look like when their bytes are read as Windows-1251.
// Other letters leave no pair this telling, so only these decide a repair.
const std::array<QStringView, 7> MOJIBAKE_MARKERS = {
    u"\u0420\u00A0", u"\u0420\u040E", u"\u0420\u0453", u"\u0420\u201A",
    u"\u0420\u040F", u"\u0413\u2018", u"\u0413\u0452",
};

int marker_count(const QString &text)
{
    int count = 0;
    for (const QStringView marker : MOJIBAKE_MARKERS) {
        for (qsizetype at = text.indexOf(marker); at >= 0;
             at = text.indexOf(marker, at + marker.size()))
            ++count;
    }
    return count;
}

bool key_matches(const QString &lower_key, const KeyEnding &ending)
{
    const QString text = ending.text.toLower();
    if (ending.kind == KeyEnding::WholeTagName)
        return lower_key.mid(lower_key.lastIndexOf(QLatin1Char(':')) + 1) == text;
    return lower_key.endsWith(text);
}

bool key_matches_any(const QString &key, const FieldExtraction::KeyEndings &endings)
{
    const QString lower_key = key.toLower();
    for (const KeyEnding &ending : endings) {
        if (key_matches(lower_key, ending))
            return true;
    }
    return false;
}

QString truth_text(const JsonValue &value)
{
    return value.bool_value() ? QStringLiteral("true") : QStringLiteral("false");
}

// The text a list element stands for as a tag; null, list and object elements
// stand for none.
QString element_tag_text(const JsonValue &element)
{
    switch (element.type()) {
    case JsonValue::Type::String:
    case JsonValue::Type::Number:
        return element.text();
    case JsonValue::Type::Bool:
        return truth_text(element);
    case JsonValue::Type::Null:
    case JsonValue::Type::Array:
    case JsonValue::Type::Object:
        break;
    }
    return {};
}

QStringList split_tag_text(QString text)
{
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList tags;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

bool gives_tags(const JsonValue &value)
{
    return !FieldExtraction::_normalize_tags(&value).isEmpty();
}

bool has_plane_bits(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// Runs of question marks as one, and each character outside the Basic
// Multilingual Plane as one question mark: the shape ExifTool leaves of a
// Windows keyword field written with surrogate pairs when it reads that field
// without its raw bytes (each half becomes a few "?").
QStringList question_marked(const QStringList &tags)
{
    static const QRegularExpression marks(QStringLiteral("\\?+"));
    QStringList shapes;
    for (const QString &tag : tags) {
        QString shape;
        for (const char32_t code_point : tag.toUcs4())
            shape += code_point > 0xFFFF ? QStringLiteral("?") : QString::fromUcs4(&code_point, 1);
        shapes << shape.replace(marks, QStringLiteral("?"));
    }
    return shapes;
}

// Whether each of the picked keywords is the beginning of the other field's
// that fits in an IPTC keyword, the rest of it left to XMP.
bool iptc_cut_copy(const QStringList &picked, const QStringList &other)
{
    const int max_bytes = FieldTable::iptc_field(Value::Tags).max_bytes;
    if (picked.size() != other.size())
        return false;
    for (qsizetype i = 0; i < picked.size(); ++i) {
        if (!IptcLimits::is_cut_of_any(picked.at(i), other.at(i), max_bytes))
            return false;
    }
    return true;
}

// Whether the picked keywords are a damaged copy of the other field's: in the
// Windows field, cut to 16 bits by a UCS-2 writer or turned into question
// marks by the reading; in IPTC, cut to its size limit.
bool damaged_copy(const QStringList &picked, const QStringList &other)
{
    if (other == picked)
        return false;
    if (FieldExtraction::_cut_to_ucs2(other) == picked || iptc_cut_copy(picked, other))
        return true;
    return has_plane_bits(other.join(QString())) &&
           question_marked(other) == question_marked(picked);
}

// The size limit IPTC gives the field the key names; 0 for a field without.
int iptc_limit(const QString &key, Value value)
{
    for (const FieldTable::Field &field : FieldTable::written(value)) {
        if (field.key == key)
            return field.max_bytes;
    }
    for (const FieldTable::Field &field : FieldTable::headlines()) {
        if (field.key == key && value == Value::Title)
            return field.max_bytes;
    }
    return 0;
}

// A value found under a key, with the key as the record spells it.
struct Found {
    QString key;
    const JsonValue *value = nullptr;
};

Found lookup(const ExifRecord &record, const QString &wanted_key)
{
    if (const JsonValue *exact = record.find(wanted_key))
        return {wanted_key, exact->is_null() ? nullptr : exact};
    const QString wanted = wanted_key.toLower();
    for (const JsonMember &member : record.members()) {
        const QString lower_key = member.key.toLower();
        const qsizetype colon = lower_key.indexOf(QLatin1Char(':'));
        if (lower_key == wanted || (colon >= 0 && lower_key.mid(colon + 1) == wanted))
            return {member.key, member.value.is_null() ? nullptr : &member.value};
    }
    return {};
}

// A picked text and the key that gave it (empty when it came from the shell).
struct Pick {
    QString text;
    QString key;
};

Pick pick_text(const ExifRecord &record, Value value, const FieldExtraction::KeyEndings &endings,
               const QString &shell_text)
{
    const QStringList &keys = FieldTable::pick_keys(value);
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        const Found found = lookup(record, *key);
        const QString text = FieldExtraction::_first_text(found.value).trimmed();
        if (text.isEmpty())
            continue;
        // IPTC holds only the beginning of a value too long for it; a later
        // field that holds the whole of it gives the value.
        if (const int max_bytes = iptc_limit(found.key, value); max_bytes > 0) {
            for (auto later = std::next(key); later != keys.end(); ++later) {
                const Found whole = lookup(record, *later);
                const QString whole_text = FieldExtraction::_first_text(whole.value).trimmed();
                if (whole_text != text && IptcLimits::is_cut_of_any(text, whole_text, max_bytes))
                    return {whole_text, whole.key};
            }
        }
        return {text, found.key};
    }
    // The first key in record order that passes the test and holds a text.
    const auto first_member = [&record](const auto &matches) -> std::optional<Pick> {
        for (const JsonMember &member : record.members()) {
            const QString text = FieldExtraction::_first_text(&member.value).trimmed();
            if (matches(member.key) && !text.isEmpty())
                return Pick{text, member.key};
        }
        return std::nullopt;
    };
    // A file without a default-language entry shows the first other language
    // it holds rather than nothing, before fields found only by their endings.
    // ExifTool names those as it is asked for "XMP-dc:Title-*": "XMP-dc:Title-de".
    if (const auto pick = first_member(
            [&](const QString &key) { return FieldTable::is_language_entry(key, value); }))
        return *pick;
    if (const auto pick =
            first_member([&](const QString &key) { return key_matches_any(key, endings); }))
        return *pick;
    return {FieldExtraction::_repair_mojibake(shell_text), QString()};
}

Pick picked_title(const ExifRecord &record, const ShellRecord &shell)
{
    return pick_text(record, Value::Title, TITLE_ENDINGS, shell.title);
}

Pick picked_description(const ExifRecord &record, const ShellRecord &shell)
{
    return pick_text(record, Value::Description, DESCRIPTION_ENDINGS, shell.description);
}

} // namespace

QString FieldExtraction::pick_title(const ExifRecord &record, const ShellRecord &shell)
{
    return picked_title(record, shell).text;
}

QString FieldExtraction::pick_description(const ExifRecord &record, const ShellRecord &shell)
{
    return picked_description(record, shell).text;
}

QStringList FieldExtraction::title_sources(const ExifRecord &record, const ShellRecord &shell)
{
    const Pick pick = picked_title(record, shell);
    if (FieldTable::is_language_entry(pick.key, Value::Title))
        return {pick.key};
    if (!pick.key.toLower().endsWith(QLatin1String("headline")))
        return {};
    // Both headline fields usually hold the same text; each that does is a
    // source, or clearing the title would bring it back from the other.
    QStringList sources;
    for (const FieldTable::Field &headline : FieldTable::headlines()) {
        const JsonValue *value = record.find(headline.key);
        if (value && _first_text(value).trimmed() == pick.text)
            sources << headline.tag;
    }
    return sources;
}

QStringList FieldExtraction::description_sources(const ExifRecord &record, const ShellRecord &shell)
{
    const Pick pick = picked_description(record, shell);
    if (FieldTable::is_language_entry(pick.key, Value::Description))
        return {pick.key};
    return {};
}

QStringList FieldExtraction::pick_tags(const ExifRecord &record, const ShellRecord &shell)
{
    // A key that is present but holds no tags (an empty text, an empty list)
    // must not hide the keywords another field still holds.
    const QStringList &keys = FieldTable::pick_keys(Value::Tags);
    QStringList tags = _normalize_tags(_pick_first_value(record, keys, gives_tags));
    // ExifTool keeps the Windows keyword field in UCS-2, cutting every
    // character outside the Basic Multilingual Plane (an emoji) to 16 bits,
    // and IPTC holds a keyword only up to its size limit. When a later field
    // holds exactly the keywords of which the picked ones are such a cut
    // copy, the later field is the true value.
    for (const QString &key : keys) {
        const QStringList other = _normalize_tags(_lookup_value(record, key));
        if (damaged_copy(tags, other))
            return other;
    }
    if (tags.isEmpty())
        tags = _normalize_tags(_pick_first_value_by_suffix(record, TAG_ENDINGS, gives_tags));
    return tags.isEmpty() ? split_tag_text(shell.tags) : tags;
}

const JsonValue *FieldExtraction::_lookup_value(const ExifRecord &record, const QString &key)
{
    return lookup(record, key).value;
}

const JsonValue *FieldExtraction::_pick_first_value(const ExifRecord &record,
                                                    const QStringList &keys,
                                                    const ValueTest &wanted)
{
    for (const QString &key : keys) {
        const JsonValue *value = _lookup_value(record, key);
        if (value && wanted(*value))
            return value;
    }
    return nullptr;
}

const JsonValue *FieldExtraction::_pick_first_value_by_suffix(const ExifRecord &record,
                                                              const KeyEndings &endings,
                                                              const ValueTest &wanted)
{
    for (const JsonMember &member : record.members()) {
        if (key_matches_any(member.key, endings) && wanted(member.value))
            return &member.value;
    }
    return nullptr;
}

QString FieldExtraction::_first_text(const JsonValue *value)
{
    if (!value)
        return {};
    switch (value->type()) {
    case JsonValue::Type::Array:
        return value->items().empty() ? QString() : _first_text(&value->items().front());
    case JsonValue::Type::String:
    case JsonValue::Type::Number:
        // A number keeps the text ExifTool printed: read as a double, 1.50 would
        // become 1.5 and a long serial number would lose its last digits.
        return _repair_mojibake(value->text());
    case JsonValue::Type::Bool:
        return truth_text(*value);
    case JsonValue::Type::Null:
    case JsonValue::Type::Object:
        break;
    }
    return {};
}

QString FieldExtraction::_repair_mojibake(const QString &text)
{
    if (text.isEmpty())
        return text;
    const std::optional<QByteArray> bytes = encode_windows1251(text);
    if (!bytes)
        return text;
    // Strict: any invalid sequence means the text was not garbled UTF-8, and
    // a leading byte-order mark is a character like any other.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    const QString converted = utf8.decode(*bytes);
    if (utf8.hasError())
        return text;
    return marker_count(converted) < marker_count(text) ? converted : text;
}

QStringList FieldExtraction::_cut_to_ucs2(const QStringList &texts)
{
    QStringList cut;
    for (const QString &text : texts) {
        QString units;
        for (const char32_t code_point : text.toUcs4())
            units += QChar(char16_t(code_point & 0xFFFF));
        cut << units;
    }
    return cut;
}

QStringList FieldExtraction::_normalize_tags(const JsonValue *value)
{
    if (!value)
        return {};
    switch (value->type()) {
    case JsonValue::Type::Array: {
        QStringList tags;
        for (const JsonValue &element : value->items()) {
            const QString tag = element_tag_text(element).trimmed();
            if (!tag.isEmpty())
                tags.append(tag);
        }
        return tags;
    }
    case JsonValue::Type::String:
        return split_tag_text(value->text());
    case JsonValue::Type::Number:
        return {value->text()};
    case JsonValue::Type::Bool:
    case JsonValue::Type::Null:
    case JsonValue::Type::Object:
        break;
    }
    return {};
}
