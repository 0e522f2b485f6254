/*
 * Turns one image file into a row of the list in two steps joined by FileReading. read_file_now
 * asks ExifTool and keeps the stamp and the first run's record; row_from_reading then derives the
 * row's texts and facts from these and the shell's details. A reading that gave no members still
 * makes a row, marked unread.
 */
#include "app/filereading.h"

#include "metadata/exiftoolreader.h"
#include "metadata/exifvalues.h"
#include "metadata/fieldextraction.h"
#include "metadata/paths.h"
#include "metadata/placevalues.h"
#include "metadata/sessionworkers.h"
#include "metadata/shellrecord.h"
#include "metadata/unchangedcheck.h"
#include "metadata/writefailure.h"

RowData row_from_reading(const QString &path, const FileReading &reading,
                         const ShellRecord &shell_record)
{
    RowData row;
    row.path = path;
    row.thumbnail_pending = true;
    const bool found = reading.record.is_object() && !reading.record.members().empty();
    // With no record an empty object stands in, so the picks below can draw only on the shell's
    // details. The IPTC facts use the raw record instead, since this one is already filtered and
    // decoded.
    const ExifRecord record =
        found ? ExifValues::decoded_record(ExifValues::without_extra_iptc(reading.record))
              : JsonValue::object();
    ReadFacts &facts = row.facts;
    facts.unread = !found;
    facts.legacy_iptc = found && ExifValues::has_legacy_iptc(reading.record);
    if (found)
        facts.unconvertible_iptc = ExifValues::unconvertible_iptc(reading.record);
    facts.iptc_digest_current = found && ExifValues::has_current_iptc_digest(reading.record);
    facts.title_tags = FieldExtraction::title_sources(record, shell_record);
    facts.description_tags = FieldExtraction::description_sources(record, shell_record);
    facts.title = FieldExtraction::pick_title(record, shell_record);
    facts.description = FieldExtraction::pick_description(record, shell_record);
    facts.disagreeing_places = PlaceValues::disagreements(record);
    facts.leftover = leftover_file(path);
    facts.leftover_in_use = !facts.leftover.isEmpty() && file_in_use(facts.leftover);
    // held_fields is handed the facts filled so far, so this stays after the picks. Without a
    // first run, the stamp and the held facts keep their defaults.
    if (found && reading.has_first_run) {
        facts.held_known = true;
        facts.held = UnchangedCheck::held_fields(reading.first_run, facts);
        facts.stamp = reading.stamp;
    }
    row.title = facts.title;
    row.description = facts.description;
    row.tags = FieldExtraction::pick_tags(record, shell_record).join(QStringLiteral(", "));
    return row;
}

FileReading read_file_now(const QString &path, const WorkerContext &context)
{
    FileReading reading;
    // Taken before the reading: a change during it moves the stamp too.
    reading.stamp = file_stamp(path);
    // Only the stamp is set then, and row_from_reading marks such a row unread.
    if (!context.exiftool)
        return reading;
    ReadContext read_context;
    read_context.session = context.session;
    read_context.timeout_ms = context.limits->read_ms;
    // Writes into the local `reading`, so it must not be called after this function returns.
    read_context.first_run_read = [&reading](const QString &, const ExifRecord &record) {
        reading.first_run = record;
        reading.has_first_run = true;
    };
    reading.record = ExifToolReader::_read_single_metadata(*context.exiftool, path, &read_context);
    return reading;
}
