#pragma once

#include "core/limits.h"
#include "core/multiedit.h"
#include "core/rowdata.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUndoStack>

#include <optional>
#include <utility>
#include <vector>

/// The rows of the image list in list order, and the one place they change.
/// Every change is announced, so that whatever shows the rows follows without
/// being told. Each field knows what its file holds and what the user wants
/// (see RowData); nothing here ever cuts a text: a value over its limit stays
/// whole and marked, and Save writes it shortened when the user allows it.
///
/// The user's operations and finished typing are steps of one undo history,
/// recorded per field by row id: undo gives a field back its old value only
/// while it still shows what the step left in it, so a field that a reading,
/// a Save or a later edit changed since is left alone. Undo never touches a
/// file. While a job holds the rows (set_read_only) every change of the
/// user's is refused with a reason.
class RowList final : public QObject
{
    Q_OBJECT

public:
    using Field = RowField;

    /// What a multi edit did: the rows it changed, and the paths of the rows
    /// that could not take every added tag within the tag limit.
    struct MultiEditOutcome {
        int changed = 0;
        QStringList not_all_added;
    };

    explicit RowList(QObject *parent = nullptr);

    const Limits &limits() const { return m_limits; }
    /// New limits: no text changes, values past them are marked; emits
    /// limits_changed, then rows_changed over all rows. The same limits again
    /// change nothing.
    void set_limits(const Limits &limits);
    /// As set_limits, as the user's change; refused while a job holds the rows.
    bool change_limits(const Limits &limits);

    /// Appends the rows, their texts made editor texts (what their files
    /// hold, whole); each gets its id. One rows_appended for them all.
    void append(RowData row);
    void append(std::vector<RowData> rows);
    /// Appends rows brought back from the journal as they are given: their
    /// texts and file sides stay apart, so that the user's sides survive
    /// until their files are read again (see take_reading). Each gets its id;
    /// one rows_appended for them all.
    void restore(std::vector<RowData> rows);
    /// Empties the list; emits cleared(). A step of the undo history: undo
    /// brings every row back as it was, unless files were added since.
    /// False: refused (a job holds the rows).
    bool clear();
    /// Takes the rows out of the list (their files are untouched); emits
    /// rows_renumbered(). A step of the undo history: undo puts them back
    /// where they were, unless one of their files was added again since.
    /// False: refused (a job holds the rows).
    bool remove(std::vector<int> rows);

    const std::vector<RowData> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const RowData &at(int row) const { return m_rows[std::size_t(row)]; }

    /// The key a row's path is known by: the path itself, lower-cased where
    /// file names ignore letter case. Paths given are already absolute with
    /// links followed.
    static QString _path_key(const QString &resolved_path);
    /// Whether a row with this path key is listed.
    bool contains_key(const QString &key) const { return m_index.contains(key); }
    /// Every key listed, for a job that must skip listed files off the
    /// interface thread.
    QSet<QString> keys() const;
    /// The row with this key (the first, should a path be listed twice), or -1.
    int row_of_key(const QString &key) const { return m_index.value(key, -1); }
    /// The row with this id, or -1 when it is no longer listed.
    int row_of_id(quint64 id) const { return m_by_id.value(id, -1); }

    // Edits. Each emits rows_changed for the rows whose data changed.
    /// Also emits check_state_changed.
    void set_checked(int row, bool checked);
    /// The text as an editor holds it, stored as given (the editor keeps
    /// typing within the limit). Refused while the list is read-only.
    void set_text(int row, Field field, const QString &text);
    /// One rows_changed over all rows and one check_state_changed, or nothing
    /// when every row is so already.
    void set_all_checked(bool checked);
    /// As set_all_checked, over these rows only (in any order).
    void set_checked_rows(const std::vector<int> &rows, bool checked);
    /// True when there are rows and every one is checked.
    bool all_checked() const { return !m_rows.empty() && m_checked == size(); }
    bool any_checked() const { return m_checked > 0; }
    int checked_count() const { return m_checked; }
    /// The multi edit on every checked row that was read, as one undo step;
    /// with `scope`, on those of its rows only (ascending).
    MultiEditOutcome apply_multi_edit(const MultiEdit &edit,
                                      const std::vector<int> *scope = nullptr);
    /// The rows apply_multi_edit would change, for the dialog to say.
    int multi_edit_changes(const MultiEdit &edit, const std::vector<int> *scope = nullptr) const;

    /// New texts for one row; a field without one keeps the row's.
    struct TextChange {
        int row = -1;
        std::array<std::optional<QString>, 3> texts;
    };
    /// What set_texts did: rows and fields changed, and fields that now go
    /// past their limit.
    struct TextsOutcome {
        int rows = 0;
        int fields = 0;
        int over = 0;
    };
    /// Sets texts of many rows at once as one undo step named `step`, for
    /// operations that give each row its own texts. A text is made an editor
    /// text and kept whole, marked where it goes past its limit; rows never
    /// read take none. One rows_changed over the rows changed.
    TextsOutcome set_texts(const std::vector<TextChange> &changes, const QString &step);
    /// What set_texts would return for the changes, without changing a row,
    /// announcing anything or recording a step: for a preview of them.
    TextsOutcome preview_texts(const std::vector<TextChange> &changes) const;

    // The undo history. Typing in one field is one step once the user moves
    // on: to another field, or to anything the history records.
    QUndoStack &undo_stack() { return m_undo; }
    /// Closes the typing in progress as one step.
    void end_typing();
    /// False: refused (a job holds the rows) or nothing to undo.
    bool undo();
    bool redo();

    /// Rows whose texts differ from what their files hold.
    int unsaved_count() const;
    /// Rows holding a value of the user's, those whose files could not be
    /// read again included (see RowData::holds_edits).
    int edited_count() const;
    /// Rows (read) holding a value longer than its limit.
    int over_limit_count() const { return int(over_limit_rows().size()); }
    /// Those rows, in list order.
    std::vector<int> over_limit_rows() const;
    /// The row's file now holds what Save wrote: each field's file side
    /// becomes the shown text within the limits, and the user's values are
    /// dropped; its conflicts are settled.
    void mark_saved(int row);
    /// The row's thumbnail, decoded; a null one: the file has none to show.
    void set_thumbnail(int row, const QPixmap &thumbnail);
    /// What reading or saving learned of the row's file; an unread row takes
    /// no edits and shows why.
    void set_facts(int row, const ReadFacts &facts);
    /// The row's file was read again (it was not read before): the row takes
    /// the reading's texts and facts as an appended row would, and keeps its
    /// check state and thumbnail. A row brought back from the journal holds
    /// the user's sides: they are merged with the reading as
    /// merge_outside_change does, and kept as they are while the file still
    /// cannot be read. Not a step of the undo history: it changes what the
    /// file is known to hold, not what the user wrote.
    void take_reading(int row, RowData reading);
    /// Another program changed the row's file since it was read, and the row
    /// was merged with a new reading of it (see merge_outside_change): the
    /// row takes it whole. Not a step of the undo history either.
    void take_outside_change(int row, RowData merged);

    /// While a save runs every row is read-only, so that no edit can be made
    /// that the save does not write: typing, removal, Clear List, undo and
    /// redo, Multi Edit, new limits, an import and Find and Replace are all
    /// refused, each with change_refused. Check boxes stay live: Save writes
    /// every row, checked or not.
    void set_read_only(bool read_only);
    bool read_only() const { return m_read_only; }
    /// What the user is told when a change is refused while read-only.
    static QString read_only_reason();

signals:
    void rows_appended(int first, int last);
    void rows_changed(int first, int last);
    void cleared();
    /// Rows were taken out of the list or put back: row numbers changed.
    void rows_renumbered();
    void limits_changed();
    void check_state_changed();
    void read_only_changed(bool read_only);
    /// A change of the user's was refused; `why` says why, in plain words.
    void change_refused(const QString &why);
    /// An undo or redo left fields alone that changed since the step (a
    /// reading, a Save or a later edit): how many, for the status line.
    void steps_left_fields(int left, bool undoing);

private:
    /// One field's change within a step: the row it was made on, by id, and
    /// what the field showed before and after.
    struct FieldChange {
        quint64 id = 0;
        Field field = Field::Title;
        QString before;
        QString after;
    };

    /// Refuses (and says so) while a job holds the rows.
    bool _refused();
    /// Adds the row without announcing it; with `as_read`, its texts are
    /// taken as what its file holds.
    void _push(RowData row, bool as_read);
    /// Appends the rows, announced once.
    void _append(std::vector<RowData> rows, bool as_read);
    /// Takes out the rows at these ascending positions; they are returned,
    /// with their positions. No announcement.
    std::vector<std::pair<int, RowData>> _take_out(const std::vector<int> &rows);
    /// The row indexes and the checked count, after rows moved.
    void _reindex();
    /// Makes a new reading's texts editor texts, known as what the file holds.
    static void _take_texts(RowData &row);
    /// Gives each field its `from` value's counterpart where it still shows
    /// `from`; announces the rows changed and says how many were left.
    void _replay(const std::vector<FieldChange> &changes, bool undoing);
    /// Records a done operation's field changes as one step.
    void _push_step(const QString &text, std::vector<FieldChange> changes);

    std::vector<RowData> m_rows;
    /// Row of each path key, so that a file already listed is found at once
    /// among thousands.
    QHash<QString, int> m_index;
    /// Row of each id.
    QHash<quint64, int> m_by_id;
    quint64 m_next_id = 1;
    /// Kept as rows change, so that the header's state costs nothing to ask.
    int m_checked = 0;
    Limits m_limits = DEFAULT_LIMITS;
    bool m_read_only = false;
    QUndoStack m_undo;
    /// Keys of rows that a removal in the history would put back: adding one
    /// of those files again ends that history, so that no file is listed twice.
    QSet<QString> m_removed_keys;
    /// The field being typed in and what it showed before the typing.
    struct Typing {
        quint64 id = 0;
        Field field = Field::Title;
        QString before;
    } m_typing;
};
