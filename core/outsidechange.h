#pragma once

#include "core/rowdata.h"

/// A row whose file another program changed since it was read, brought
/// together with a new reading of that file: the fields the user did not
/// edit take the file's new values; the fields the user edited keep the
/// user's text. A field that both the user and the other program changed,
/// to different values, is a conflict: the user's text stays, and the file's
/// new value is kept beside it for the row to show (RowData::conflicts).
struct OutsideChange {
    /// The row to list: the new reading's facts and file values, the merged texts.
    RowData row;
    /// Some field keeps an edit of the user's, which only a write puts into the file.
    bool edited = false;

    /// Some field is in conflict (see RowData::conflicts).
    bool any_conflict() const { return row.any_conflict(); }
};

/// Merges `row` with `fresh`, the row that a new reading of its file gives
/// (texts as read); the list keeps the row's thumbnail. A field counts as
/// edited when its text differs from what the file held; an edit that the
/// file now holds too is no edit any more.
OutsideChange merge_outside_change(const RowData &row, const RowData &fresh);
