/*
 * Decides whether a photo's fields already hold what a save would put there, so that the write can
 * be skipped. expected() turns the texts and the facts of the reading into a map of field keys to
 * values, and holds() compares that map with an ExifTool record. The record comes either from the
 * reading itself, through held_fields() and then as_read(), or from a new read by file_holds().
 * checked_fields() picks the fields for both routes, so the two records cover the same ones. A
 * failed read or an unexpected field gives false, which leads to a write.
 */
#include "metadata/unchangedcheck.h"

#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/exifvalues.h"
#include "metadata/fieldtable.h"
#include "metadata/iptclimits.h"
#include "metadata/saveargs.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
using Field = FieldTable::Field;
using Value = FieldTable::Value;

// Serves both as a tag to ask for and as a key to look up. held_fields() does not keep it, because
// it is not among checked_fields().
const QString FILE_TYPE = QStringLiteral("File:FileType");

// The fields named as sources of a shown value that Save writes too.
std::vector<Field> source_fields(const QStringList &tags)
{
    // A tag that FieldTable does not know is dropped, so it is neither asked for nor expected.
    std::vector<Field> fields;
    for (const QString &tag : tags) {
        if (const std::optional<Field> field = FieldTable::source_field(tag))
            fields.push_back(*field);
    }
    return fields;
}

// Every field the check reads, in the order asked for: those Save always
// writes, with the character-set marker before the tags, then the sources the
// facts name. A field in several languages is asked for by its key, which
// gives the default-language entry alone.
std::vector<Field> checked_fields(const ReadFacts &facts)
{
    // A field may be listed twice when a source is also written anyway. held_fields() still keeps
    // its member once, and expected() stores one entry per key.
    std::vector<Field> fields;
    const auto add = [&fields](const std::vector<Field> &more) {
        fields.insert(fields.end(), more.begin(), more.end());
    };
    add(FieldTable::written(Value::Title));
    add(FieldTable::written(Value::Description));
    fields.push_back(FieldTable::charset_marker());
    add(FieldTable::written(Value::Tags));
    add(source_fields(facts.title_tags));
    add(source_fields(facts.description_tags));
    return fields;
}

// Whether a key of the read's record is the field. A Windows field is asked
// for without a group, so every copy of it counts.
bool is_read_as(const QString &key, const Field &field)
{
    // With a read_tag() of "XPTitle", both "IFD0:XPTitle" and "IFD1:XPTitle" count, but a bare
    // "XPTitle" does not. The extra copy has to be kept: holds() must see it to refuse a key that
    // expected() does not list.
    if (field.block == FieldTable::Block::Windows)
        return key.contains(QLatin1Char(':')) &&
               key.section(QLatin1Char(':'), -1) == field.read_tag();
    return key == field.key;
}

// Every value a field holds, a list's items one by one.
QStringList values_of(const JsonValue &value)
{
    // A single value becomes a list of one. An object, or a list with a list or object inside,
    // gives an empty list, which matches nothing because expected() stores no empty list.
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
// Whether the field holds what is expected of it; a field IPTC limits may
// hold each whole value's beginning as another program cut it.
bool held_as(const QStringList &held, const QStringList &wanted,
             const UnchangedCheck::Expected::Whole &whole)
{
    if (held == wanted)
        return true;
    // A field without a limit has no entry in Expected::whole, so it gets a default Whole with
    // max_bytes 0 and must match exactly. With a limit, the number of items and their order still
    // have to agree; only each item's length may differ.
    if (whole.max_bytes == 0 || held.size() != whole.values.size())
        return false;
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (!IptcLimits::is_cut_of(held.at(i), whole.values.at(i), whole.max_bytes))
            return false;
    }
    return true;
}

} // namespace

// -G1 puts the group into each key, which the comparison by key needs, and -a reports repeated
// tags instead of just one of them. The iptc charset applies to IPTC text whose block does not
// declare its own.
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
                     QLatin1Char('-') + FILE_TYPE};
    for (const Field &field : checked_fields(facts))
        args << QLatin1Char('-') + field.read_tag();
    args << path;
    return args;
}

ExifRecord UnchangedCheck::held_fields(const ExifRecord &first_run, const ReadFacts &facts)
{
    // Members keep their keys, values and order, undecoded, since holds() does the decoding. A
    // first run that is no object gives an empty object.
    const std::vector<Field> fields = checked_fields(facts);
    JsonValue::Object held;
    if (first_run.is_object()) {
        for (const JsonMember &member : first_run.members()) {
            if (std::any_of(fields.begin(), fields.end(), [&member](const Field &field) {
                    return is_read_as(member.key, field);
                }))
                held.push_back(member);
        }
    }
    return JsonValue::object(std::move(held));
}

UnchangedCheck::Expected UnchangedCheck::expected(const SaveArguments::Values &values,
                                                  const ReadFacts &facts)
{
    Expected expected;
    const std::vector<Field> title_sources = source_fields(facts.title_tags);
    const std::vector<Field> description_sources = source_fields(facts.description_tags);
    // A field that is both a title and a description source cannot hold both.
    const bool both_sources =
        std::any_of(title_sources.begin(), title_sources.end(), [&](const Field &field) {
            // Equal texts are no conflict, as one field can hold both. When they differ, the
            // description's insert below would replace the title's under the same key and the
            // title would go unchecked.
            return values.title != values.description &&
                   std::any_of(description_sources.begin(), description_sources.end(),
                               [&field](const Field &source) { return source.key == field.key; });
        });
    // When this is false the maps stay empty, so holds() must test it before comparing: an empty
    // record would otherwise match an empty map.
    expected.possible = !facts.unread && !facts.legacy_iptc && !both_sources;
    if (!expected.possible)
        return expected;

    // An empty value is no field.
    const auto expect = [&expected](const Field &field, const QStringList &values) {
        // With no tags, a list field gets an empty list and a joined field gets one empty string;
        // both mean the field must be absent.
        if (values.isEmpty() || (values.size() == 1 && values.front().isEmpty()))
            return;
        if (field.max_bytes > 0) {
            QStringList cut;
            for (const QString &value : values)
                cut << IptcLimits::cut(value, field.max_bytes);
            // insert() replaces an earlier entry with the same key, so a source that repeats a
            // written field counts once. holds() relies on the map's size being the number of
            // different keys.
            expected.fields.insert(field.key, cut);
            expected.whole.insert(field.key, {values, field.max_bytes});
        } else {
            expected.fields.insert(field.key, values);
        }
        if (field.block == FieldTable::Block::Iptc)
            expected.iptc.insert(field.key);
    };
    for (const Field &field : FieldTable::written(Value::Title))
        expect(field, {values.title});
    for (const Field &field : title_sources)
        expect(field, {values.title});
    for (const Field &field : FieldTable::written(Value::Description))
        expect(field, {values.description});
    for (const Field &field : description_sources)
        expect(field, {values.description});
    expect(FieldTable::charset_marker(), {FieldTable::CHARSET_UTF8});
    // The tags "sea" and "boat" are two values in a list field, but the single value "sea;boat" in
    // a field joined with ";".
    for (const Field &field : FieldTable::written(Value::Tags))
        expect(field, field.joined_with.isEmpty()
                          ? values.tags
                          : QStringList{values.tags.join(field.joined_with)});
    return expected;
}

std::optional<bool> UnchangedCheck::as_read(const Expected &expected, const ReadFacts &facts,
                                            const QString &path)
{
    // The kept fields lack the file type, so holds() would expect IPTC back from a WebP file too.
    // An empty result is not a "no": it asks the caller to run file_holds().
    if (!facts.held_known || path.endsWith(QLatin1String(".webp"), Qt::CaseInsensitive))
        return std::nullopt;
    return holds(facts.held, expected);
}

bool UnchangedCheck::holds(const ExifRecord &record, const QString &title_text,
                           const QString &description_text, const QString &tags_text,
                           const ReadFacts &facts)
{
    return holds(record,
                 expected(SaveArguments::values(title_text, description_text, tags_text), facts));
}

bool UnchangedCheck::holds(const ExifRecord &record, const Expected &expected)
{
    if (!expected.possible || !record.is_object())
        return false;
    const ExifRecord decoded = ExifValues::decoded_record(record);
    // ExifTool keeps no IPTC in a WebP file: what it is asked to write there
    // is dropped, so none is expected back.
    bool holds_iptc = true;
    // The type is looked up in a pass of its own, because the comparison below needs it whatever
    // its place in the record. The test is for a part of the text, so "Extended WEBP" counts too;
    // a record without a type is taken to hold IPTC.
    for (const JsonMember &member : decoded.members()) {
        if (member.key == FILE_TYPE)
            holds_iptc = !member.value.text().contains(QLatin1String("WEBP"));
    }
    int matched = 0;
    for (const JsonMember &member : decoded.members()) {
        if (member.key == QLatin1String("SourceFile") || member.key == FILE_TYPE)
            continue;
        // A field the file has but the save would leave empty is missing from the map, so it fails
        // here: the write has to remove it.
        const auto wanted = expected.fields.constFind(member.key);
        if (wanted == expected.fields.constEnd() ||
            (!holds_iptc && expected.iptc.contains(member.key)) ||
            !held_as(values_of(member.value), *wanted, expected.whole.value(member.key)))
            return false;
        ++matched;
    }
    // The loop finds wrong or surplus fields, the count finds missing ones. With 9 expected
    // fields, 4 of them IPTC, a JPEG must match 9 and a WebP file 5.
    return matched == expected.fields.size() - (holds_iptc ? 0 : expected.iptc.size());
}

bool UnchangedCheck::file_holds(ExifToolSession &session, const Expected &expected,
                                const ReadFacts &facts, const QString &path)
{
    // Both cases need the write whatever the file holds, so no time is spent on a read.
    if (facts.unread || facts.legacy_iptc)
        return false;
    QStringList lines;
    for (const QString &argument : read_arguments(facts, path))
        lines << SaveArguments::argument_line(argument);
    const ProcessResult result = session.execute(lines, READ_TIMEOUT_MS);
    // A timeout or an error exit proves nothing about the file, so it counts as different.
    if (!result.finished() || result.exit_code != 0)
        return false;
    return holds(ExifToolReader::_parse_exiftool_json(result.standard_output), expected);
}
