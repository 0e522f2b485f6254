/*
 * Turns list rows into the records the journal keeps, and back. Only a field that differs from its
 * file side gets a record; the others come back empty and wait for the next reading of the file.
 * The row's id is recorded but not restored, as RowList gives each row it lists a new one.
 */
#include "core/journalrecord.h"

#include <algorithm>
#include <numeric>

int JournalRow::edits() const
{
    return int(std::count_if(sides.begin(), sides.end(),
                             [](const std::optional<JournalSide> &side) { return bool(side); }));
}

int JournalSnapshot::edits() const
{
    return std::accumulate(rows.begin(), rows.end(), 0,
                           [](int sum, const JournalRow &row) { return sum + row.edits(); });
}

JournalRow journal_row(const RowData &row)
{
    JournalRow kept;
    kept.id = row.id;
    kept.path = row.path;
    kept.checked = row.checked;
    for (const RowField field : ROW_FIELDS) {
        const std::size_t i = std::size_t(field);
        if (row.edited(field))
            kept.sides[i] = JournalSide{row.text(field), row.in_file[i], bool(row.conflicts[i])};
    }
    return kept;
}

RowData restored_row(const JournalRow &row, bool with_sides)
{
    RowData data;
    data.path = row.path;
    data.checked = row.checked;
    // Until its file is read again the row knows nothing of what the file
    // holds, so nothing may be typed into it nor written from it.
    data.facts.unread = true;
    data.thumbnail_pending = true;
    if (!with_sides)
        return data;
    for (const RowField field : ROW_FIELDS) {
        const std::size_t i = std::size_t(field);
        const std::optional<JournalSide> &side = row.sides[i];
        if (!side)
            continue;
        data.text(field) = side->shown;
        data.in_file[i] = side->in_file;
        // The flag is enough to rebuild the conflict, since a merge puts the file's new value on
        // the file side as well.
        if (side->conflict)
            data.conflicts[i] = side->in_file;
    }
    return data;
}
