#include "metadata/exifvalues.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

const QChar MARK(0x0001);
const QLatin1String RAW_PREFIX("base64:");
const QLatin1String IPTC_GROUP("IPTC:");
// How a read with "-u" names an IPTC dataset that ExifTool does not know.
const QLatin1String UNKNOWN_IPTC("IPTC:IPTC_");

// Code points of bytes 0x80 to 0x9F; every other byte is the Latin-1
// character of the same number. Bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) keep their own number.
constexpr std::array<char16_t, 32> CP1252_80_9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

// The IPTC fields the title, description and tags are picked from; the
// reading asks for these by name, and for the rest of the block only to judge
// its character set.
const QStringList PICKED_IPTC = {
    QStringLiteral("IPTC:ObjectName"),
    QStringLiteral("IPTC:Headline"),
    QStringLiteral("IPTC:Caption-Abstract"),
    QStringLiteral("IPTC:Keywords"),
};

bool is_raw(const QString &printed)
{
    return printed.startsWith(RAW_PREFIX);
}

// The bytes behind a "base64:" value; nothing when the rest is not base64.
std::optional<QByteArray> raw_bytes(const QString &printed)
{
    const auto result = QByteArray::fromBase64Encoding(printed.mid(RAW_PREFIX.size()).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// Windows writes its XP fields as UTF-16 with surrogate pairs, and ExifTool
// hands such a pair over as two three-byte sequences, one per half (the form
// known as CESU-8), which strict UTF-8 refuses. Each such pair becomes the
// four-byte sequence of its character; a lone half is left for the check to
// refuse.
QByteArray joined_surrogate_pairs(const QByteArray &bytes)
{
    const auto at = [&bytes](qsizetype i) { return uchar(bytes.at(i)); };
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i + 5 < bytes.size() && at(i) == 0xED && (at(i + 1) & 0xF0) == 0xA0 &&
            (at(i + 2) & 0xC0) == 0x80 && at(i + 3) == 0xED && (at(i + 4) & 0xF0) == 0xB0 &&
            (at(i + 5) & 0xC0) == 0x80) {
            const char32_t high = 0xD000 | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
            const char32_t low = 0xD000 | ((at(i + 4) & 0x3F) << 6) | (at(i + 5) & 0x3F);
            const char32_t code_point = QChar::surrogateToUcs4(char16_t(high), char16_t(low));
            out += QString::fromUcs4(&code_point, 1).toUtf8();
            i += 5;
        } else {
            out += bytes.at(i);
        }
    }
    return out;
}

std::optional<QString> utf8_text(const QByteArray &raw)
{
    const QByteArray bytes = raw.contains('\xED') ? joined_surrogate_pairs(raw) : raw;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString without_mark(QString text)
{
    if (text.startsWith(MARK))
        text.remove(0, 1);
    return text;
}

// Whether a string value, or any string inside a list value, arrived as raw
// bytes that are not UTF-8.
bool holds_legacy_bytes(const JsonValue &value)
{
    if (value.is_array()) {
        for (const JsonValue &item : value.items()) {
            if (holds_legacy_bytes(item))
                return true;
        }
        return false;
    }
    if (!value.is_string() || !is_raw(value.text()))
        return false;
    const std::optional<QByteArray> bytes = raw_bytes(value.text());
    return bytes && !utf8_text(*bytes);
}

} // namespace

const QString ExifValues::OUTPUT_FILTER =
    QStringLiteral("Filter=s/^(?=\\x01|base64:|(?:true|false)$)/\\x01/i");

QString ExifValues::decoded_text(const QString &printed)
{
    if (!is_raw(printed))
        return without_mark(printed);
    const std::optional<QByteArray> bytes = raw_bytes(printed);
    if (!bytes)
        return printed;
    const std::optional<QString> utf8 = utf8_text(*bytes);
    return without_mark(utf8 ? *utf8 : decode_windows1252(*bytes));
}

ExifRecord ExifValues::decoded_record(const ExifRecord &printed)
{
    switch (printed.type()) {
    case JsonValue::Type::String:
        return JsonValue::string(decoded_text(printed.text()));
    case JsonValue::Type::Array: {
        JsonValue::Array items;
        items.reserve(printed.items().size());
        for (const JsonValue &item : printed.items())
            items.push_back(decoded_record(item));
        return JsonValue::array(std::move(items));
    }
    case JsonValue::Type::Object: {
        JsonValue::Object members;
        members.reserve(printed.members().size());
        for (const JsonMember &member : printed.members())
            members.push_back(JsonMember{member.key, decoded_record(member.value)});
        return JsonValue::object(std::move(members));
    }
    default:
        return printed;
    }
}

bool ExifValues::has_legacy_iptc(const ExifRecord &printed)
{
    bool legacy = false;
    for (const JsonMember &member : printed.members()) {
        if (!member.key.startsWith(IPTC_GROUP))
            continue;
        if (member.key == QLatin1String("IPTC:CodedCharacterSet") && member.value.is_string() &&
            decoded_text(member.value.text()) == QLatin1String("UTF8"))
            return false;
        legacy = legacy || holds_legacy_bytes(member.value);
    }
    return legacy;
}

QStringList ExifValues::unconvertible_iptc(const ExifRecord &printed)
{
    if (!has_legacy_iptc(printed))
        return {};
    QStringList unknown;
    bool legacy_bytes = false;
    for (const JsonMember &member : printed.members()) {
        if (member.key.startsWith(UNKNOWN_IPTC)) {
            unknown << member.key;
            legacy_bytes = legacy_bytes || holds_legacy_bytes(member.value);
        }
    }
    if (!legacy_bytes)
        return {};
    // Records ExifTool does not know at all it does not even list, only warns
    // of; a block rebuilt without the unknown datasets loses them too.
    static const QRegularExpression unknown_record(
        QStringLiteral("^Unrecognized IPTC record (\\d+)"));
    for (const JsonMember &member : printed.members()) {
        if (member.key != QLatin1String("ExifTool:Warning") || !member.value.is_string())
            continue;
        const QRegularExpressionMatch match = unknown_record.match(member.value.text());
        if (match.hasMatch())
            unknown << QStringLiteral("IPTC:record ") + match.captured(1);
    }
    return unknown;
}

bool ExifValues::has_current_iptc_digest(const ExifRecord &printed)
{
    const JsonValue *digest = printed.find(QStringLiteral("Photoshop:IPTCDigest"));
    if (!digest || !digest->is_string())
        return false;
    // ExifTool gives the digest of the block only when there is a block.
    const JsonValue *current = printed.find(QStringLiteral("File:CurrentIPTCDigest"));
    return !current || (current->is_string() && current->text() == digest->text());
}

bool ExifValues::fits_windows1252(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF) ||
               std::find(CP1252_80_9F.begin(), CP1252_80_9F.end(), u) != CP1252_80_9F.end();
    });
}

ExifRecord ExifValues::without_extra_iptc(const ExifRecord &record)
{
    JsonValue::Object kept;
    for (const JsonMember &member : record.members()) {
        if (!member.key.startsWith(IPTC_GROUP) || PICKED_IPTC.contains(member.key))
            kept.push_back(member);
    }
    return JsonValue::object(std::move(kept));
}

QString ExifValues::decode_windows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = uchar(byte);
        text += (b >= 0x80 && b <= 0x9F) ? QChar(CP1252_80_9F[b - 0x80]) : QChar(b);
    }
    return text;
}
