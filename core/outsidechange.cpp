#include "core/outsidechange.h"

#include "core/fieldtext.h"

OutsideChange merge_outside_change(const RowData &row, const RowData &fresh)
{
    OutsideChange change;
    change.row = fresh;
    change.row.checked = row.checked;
    for (const RowField field : ROW_FIELDS) {
        const std::size_t i = std::size_t(field);
        const QString now_in_file = FieldText::as_editor_text(fresh.text(field));
        const QString &was_in_file = row.in_file[i];
        const QString &shown = row.text(field);
        // The user's side: what the row shows where it differs from the file.
        const bool edited = shown != was_in_file;
        change.row.in_file[i] = now_in_file;
        change.row.conflicts[i].reset();
        if (!edited) {
            change.row.text(field) = now_in_file;
            continue;
        }
        change.row.text(field) = shown;
        // The file came to hold what the user wrote: nothing is left to save.
        if (now_in_file == shown)
            continue;
        change.edited = true;
        // A conflict stays until the user's text is written or dropped: a
        // reading that finds the field as the last one did settles nothing.
        if (now_in_file != was_in_file)
            change.row.conflicts[i] = now_in_file;
        else
            change.row.conflicts[i] = row.conflicts[i];
    }
    return change;
}
