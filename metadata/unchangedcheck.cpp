#include "metadata/unchangedcheck.h"

#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/exifvalues.h"
#include "metadata/saveargs.h"

#include <QHash>

namespace {
// The fields in the order read, as ExifTool names them with "-G1". The
// default-language XMP entry is read as the plain tag, which gives only it.
QStringList source_fields(const QStringList &tags)
{
    QStringList fields;
    for (const QString &tag : tags) {
        if (SaveArguments::_is_source_tag(tag))
            fields << tag;
    }
    return fields;
}

const QString FILE_TYPE = QStringLiteral("File:FileType");
const QString XP_TITLE = QStringLiteral("IFD0:XPTitle");
const QString XP_SUBJECT = QStringLiteral("IFD0:XPSubject");
const QString XP_KEYWORDS = QStringLiteral("IFD0:XPKeywords");

// Every value a field holds, a list's items one by one.
QStringList values_of(const JsonValue &value)
{
    QStringList values;
    if (value.is_array()) {
        for (const JsonValue &item : value.items()) {
            if (item.is_array() || item.is_object())
                return {};
            values << item.text();
        }
    } else if (!value.is_object()) {
        values << value.text();
    }
    return values;
}
} // namespace

QStringList UnchangedCheck::read_arguments(const ReadFacts &facts, const QString &path)
{
    QStringList args{QStringLiteral("-j"),
                     QStringLiteral("-m"),
                     QStringLiteral("-P"),
                     QStringLiteral("-charset"),
                     QStringLiteral("exiftool=UTF8"),
                     QStringLiteral("-charset"),
                     QStringLiteral("iptc=UTF8"),
                     QStringLiteral("-b"),
                     QStringLiteral("-api"),
                     ExifValues::OUTPUT_FILTER,
                     QStringLiteral("-G1"),
                     QStringLiteral("-a"),
                     QStringLiteral("-File:FileType"),
                     QStringLiteral("-XPTitle"),
                     QStringLiteral("-IPTC:ObjectName"),
                     QStringLiteral("-XMP-dc:Title"),
                     QStringLiteral("-XPSubject"),
                     QStringLiteral("-IPTC:Caption-Abstract"),
                     QStringLiteral("-XMP-dc:Description"),
                     QStringLiteral("-IPTC:CodedCharacterSet"),
                     QStringLiteral("-XMP-dc:Subject"),
                     QStringLiteral("-IPTC:Keywords"),
                     QStringLiteral("-XPKeywords")};
    for (const QString &field :
         source_fields(facts.title_tags) + source_fields(facts.description_tags))
        args << QLatin1Char('-') + field;
    args << path;
    return args;
}

ExifRecord UnchangedCheck::held_fields(const ExifRecord &first_run, const ReadFacts &facts)
{
    static const QStringList fields{
        QStringLiteral("IPTC:ObjectName"),        QStringLiteral("XMP-dc:Title"),
        QStringLiteral("IPTC:Caption-Abstract"),  QStringLiteral("XMP-dc:Description"),
        QStringLiteral("IPTC:CodedCharacterSet"), QStringLiteral("XMP-dc:Subject"),
        QStringLiteral("IPTC:Keywords")};
    // The Windows fields are asked for without a group: every copy counts.
    static const QStringList windows_fields{QStringLiteral("XPTitle"), QStringLiteral("XPSubject"),
                                            QStringLiteral("XPKeywords")};
    const QStringList sources =
        source_fields(facts.title_tags) + source_fields(facts.description_tags);
    JsonValue::Object held;
    if (first_run.is_object()) {
        for (const JsonMember &member : first_run.members()) {
            const QString tag = member.key.section(QLatin1Char(':'), -1);
            if (fields.contains(member.key) || sources.contains(member.key) ||
                (member.key.contains(QLatin1Char(':')) && windows_fields.contains(tag)))
                held.push_back(member);
        }
    }
    return JsonValue::object(std::move(held));
}

std::optional<bool> UnchangedCheck::holds_as_read(const QString &title_text,
                                                  const QString &description_text,
                                                  const QString &tags_text, const ReadFacts &facts,
                                                  const QString &path)
{
    if (!facts.held_known || path.endsWith(QLatin1String(".webp"), Qt::CaseInsensitive))
        return std::nullopt;
    const FileStamp now = file_stamp(path);
    if (!now.exists || now != facts.stamp)
        return std::nullopt;
    return holds(facts.held, title_text, description_text, tags_text, facts);
}

bool UnchangedCheck::holds(const ExifRecord &record, const QString &title_text,
                           const QString &description_text, const QString &tags_text,
                           const ReadFacts &facts)
{
    if (facts.unread || facts.legacy_iptc || !record.is_object())
        return false;
    const ExifRecord decoded = ExifValues::decoded_record(record);
    // ExifTool keeps no IPTC in a WebP file: what it is asked to write there
    // is dropped, so none is expected back.
    bool holds_iptc = true;
    for (const JsonMember &member : decoded.members()) {
        if (member.key == FILE_TYPE)
            holds_iptc = !member.value.text().contains(QLatin1String("WEBP"));
    }
    const QString title = title_text.trimmed();
    const QString description = description_text.trimmed();
    const QStringList tags = SaveArguments::_parse_tags(tags_text);

    // What each field holds after the write; an empty value is no field.
    QHash<QString, QStringList> expected;
    const auto expect = [&expected, holds_iptc](const QString &field, const QStringList &values) {
        if (!holds_iptc && field.startsWith(QLatin1String("IPTC:")))
            return;
        if (!values.isEmpty() && !(values.size() == 1 && values.front().isEmpty()))
            expected.insert(field, values);
    };
    for (const QString &field :
         {XP_TITLE, QStringLiteral("IPTC:ObjectName"), QStringLiteral("XMP-dc:Title")})
        expect(field, {title});
    for (const QString &field : source_fields(facts.title_tags))
        expect(field, {title});
    for (const QString &field : {XP_SUBJECT, QStringLiteral("IPTC:Caption-Abstract"),
                                 QStringLiteral("XMP-dc:Description")})
        expect(field, {description});
    for (const QString &field : source_fields(facts.description_tags))
        expect(field, {description});
    // A field that is both a title and a description source cannot hold both.
    for (const QString &field : source_fields(facts.title_tags)) {
        if (title != description && source_fields(facts.description_tags).contains(field))
            return false;
    }
    expect(QStringLiteral("IPTC:CodedCharacterSet"), {QStringLiteral("UTF8")});
    expect(QStringLiteral("XMP-dc:Subject"), tags);
    expect(QStringLiteral("IPTC:Keywords"), tags);
    expect(XP_KEYWORDS, {tags.join(QStringLiteral("; "))});

    int matched = 0;
    for (const JsonMember &member : decoded.members()) {
        if (member.key == QLatin1String("SourceFile") || member.key == FILE_TYPE)
            continue;
        const auto wanted = expected.constFind(member.key);
        if (wanted == expected.constEnd() || values_of(member.value) != *wanted)
            return false;
        ++matched;
    }
    return matched == expected.size();
}

bool UnchangedCheck::file_holds(ExifToolSession &session, const QString &title_text,
                                const QString &description_text, const QString &tags_text,
                                const ReadFacts &facts, const QString &path)
{
    if (facts.unread || facts.legacy_iptc)
        return false;
    QStringList lines;
    for (const QString &argument : read_arguments(facts, path))
        lines << SaveArguments::argument_line(argument);
    const ProcessResult result = session.execute(lines, READ_TIMEOUT_MS);
    if (!result.finished() || result.exit_code != 0)
        return false;
    return holds(ExifToolReader::_parse_exiftool_json(result.standard_output), title_text,
                 description_text, tags_text, facts);
}
