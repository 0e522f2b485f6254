#pragma once

#include "core/rowdata.h"
#include "core/rowfilter.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

/// What the journal keeps of a field the user edited: the text the row
/// shows, and what the file held when the user edited over it, so that a
/// later reading can tell whether another program changed the file since.
struct JournalSide {
    QString shown;
    QString in_file;
    /// The row marked the field as a conflict (see RowData::conflicts); the
    /// file's value is then `in_file`.
    bool conflict = false;

    bool operator==(const JournalSide &o) const
    {
        return shown == o.shown && in_file == o.in_file && conflict == o.conflict;
    }
};

/// One row as the journal keeps it: its file, its check box and the user's
/// sides of its fields. Nothing of what the file holds beyond those sides:
/// the file itself is read again when the row comes back.
struct JournalRow {
    /// The row's id in the session that wrote it.
    quint64 id = 0;
    QString path;
    bool checked = false;
    /// Per field (RowField order), the user's side; none where the field
    /// shows what its file holds.
    std::array<std::optional<JournalSide>, 3> sides;

    /// Fields holding a side of the user's.
    int edits() const;
    bool operator==(const JournalRow &o) const
    {
        return id == o.id && path == o.path && checked == o.checked && sides == o.sides;
    }
};

/// The choices of the list's view that come back with it.
struct JournalView {
    SortKey sort = SortKey::ListOrder;
    Qt::SortOrder order = Qt::AscendingOrder;
    QuickFilter filter = QuickFilter::None;
    QString search;

    bool operator==(const JournalView &o) const
    {
        return sort == o.sort && order == o.order && filter == o.filter && search == o.search;
    }
    bool operator!=(const JournalView &o) const { return !(*this == o); }
};

/// How the session that wrote the journal ended.
enum class SessionEnd {
    /// It did not end: it was killed, crashed or lost its power.
    Open,
    /// It was closed; the journal holds its list but no edits.
    Closed,
    /// It was closed with "Keep for next time": list and edits come back.
    Kept,
};

/// What the journal holds: the list in its order, the view and how the
/// session ended.
struct JournalSnapshot {
    SessionEnd end = SessionEnd::Closed;
    std::vector<JournalRow> rows;
    JournalView view;

    /// Fields holding a side of the user's, over all rows.
    int edits() const;
};

/// What the interface thread hands the journal's writer: the rows that
/// changed since the last hand-over, as they are now, and what else changed.
struct JournalBatch {
    /// The changes noted on the interface thread up to this hand-over: once
    /// the batch is written, every one of them is on the disk.
    quint64 noted = 0;
    /// `rows` are all the rows listed, in list order: any other row the
    /// journal holds is gone.
    bool whole = false;
    /// Rows as they are now, each with its place in the list.
    std::vector<std::pair<int, JournalRow>> rows;
    std::optional<JournalView> view;
    /// The session's end, once it ended; a session that writes is open.
    std::optional<SessionEnd> end;
};

/// The row as the journal keeps it.
JournalRow journal_row(const RowData &row);

/// The row to list for a journal row: its file still to be read again (so
/// it takes no edits until then), and the user's sides, with `with_sides`.
RowData restored_row(const JournalRow &row, bool with_sides);
