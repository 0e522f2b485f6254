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
/// Texts keep to the limits by the rules the editors follow: a text is cut as
/// it enters, and new limits cut every row at once. Every change is announced,
/// so that whatever shows the rows follows without being told. A value cut
/// when read or by new limits is marked until the user edits it, and each row
/// knows whether its texts differ from what its file holds. Whole-list
/// operations and finished typing are steps of one undo history; undo never
/// touches a file.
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
    /// New limits cut every row at once; emits limits_changed, then
    /// rows_changed over all rows. The same limits again change nothing.
    /// Not a step of the undo history: for the limits a list starts with.
    void set_limits(const Limits &limits);
    /// As set_limits, as the user's step: what it cuts is marked, and undo
    /// brings back the old limits and every text they cut.
    void change_limits(const Limits &limits);

    /// Appends the rows, their texts made editor texts and cut to limits();
    /// one rows_appended for them all.
    void append(RowData row);
    void append(std::vector<RowData> rows);
    /// Empties the list; emits cleared(). A step of the undo history: undo
    /// brings every row back as it was, unless files were added since.
    void clear();
    /// Takes the rows out of the list (their files are untouched); emits
    /// rows_renumbered(). A step of the undo history: undo puts them back
    /// where they were, unless one of their files was added again since.
    void remove(std::vector<int> rows);

    const std::vector<RowData> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const RowData &at(int row) const { return m_rows[std::size_t(row)]; }

    /// The key a row's path is known by: the path itself, lower-cased where
    /// file names ignore letter case. Paths given are already absolute with
    /// links followed.
    static QString path_key(const QString &resolved_path);
    /// Whether a row with this path key is listed.
    bool contains_key(const QString &key) const { return m_index.contains(key); }
    /// Every key listed, for a job that must skip listed files off the
    /// interface thread.
    QSet<QString> keys() const;
    /// The row with this key (the first, should a path be listed twice), or -1.
    int row_of_key(const QString &key) const { return m_index.value(key, -1); }

    // Edits. Each emits rows_changed for the rows whose data changed.
    /// Also emits check_state_changed.
    void set_checked(int row, bool checked);
    /// The text as an editor holds it, stored as given: the editor has cut it
    /// already. Refused while the list is read-only.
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
    /// Sets the three texts, made editor texts and cut to limits(), on every
    /// checked row that was read; rows never read take no edits. A multi
    /// edit that replaces all three fields.
    void set_on_checked(const QString &title, const QString &description, const QString &tags);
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
    /// What set_texts did: rows and fields changed, and fields cut to their
    /// limit on the way in.
    struct TextsOutcome {
        int rows = 0;
        int fields = 0;
        int cut = 0;
    };
    /// Sets texts of many rows at once as one undo step named `step`, for
    /// operations that give each row its own texts. A text is made an editor
    /// text and cut to limits(), the cut marked as one made when reading;
    /// rows never read take none. One rows_changed over the rows changed.
    TextsOutcome set_texts(const std::vector<TextChange> &changes, const QString &step);
    /// What set_texts would return for the changes, without changing a row,
    /// announcing anything or recording a step: for a preview of them.
    TextsOutcome preview_texts(const std::vector<TextChange> &changes) const;

    // The undo history. Typing in one field is one step once the user moves
    // on: to another field, or to anything the history records.
    QUndoStack &undo_stack() { return m_undo; }
    /// Closes the typing in progress as one step.
    void end_typing();
    void undo();
    void redo();

    /// Rows whose texts differ from what their files hold.
    int unsaved_count() const;
    /// Rows holding a value cut to its limit that the user has not edited since.
    int cut_count() const;
    /// The row's file now holds its texts (Save wrote them, or found them
    /// there): it has no unsaved changes and no cut value left.
    void mark_saved(int row);
    /// "cut from 61 tags to 50", "cut from 2,134 characters to 250".
    static QString cut_note(Field field, const FieldCut &cut);
    /// The row's thumbnail, decoded; a null one: the file has none to show.
    void set_thumbnail(int row, const QPixmap &thumbnail);
    /// What reading or saving learned of the row's file; an unread row takes
    /// no edits and shows why.
    void set_facts(int row, const ReadFacts &facts);
    /// The row's file was read again (it was not read before): the row takes
    /// the reading's texts and facts as an appended row would, and keeps its
    /// check state and thumbnail. Not a step of the undo history: it changes
    /// what the file is known to hold, not what the user wrote.
    void take_reading(int row, RowData reading);
    /// Another program changed the row's file since it was read, and the row
    /// was merged with a new reading of it (see merge_outside_change): the
    /// row takes it whole; fields that keep no edit are cut to the limits.
    /// Not a step of the undo history either.
    void take_outside_change(int row, RowData merged);

    /// While a save runs every row is read-only, so that no edit can be made
    /// that the save does not write. Check boxes stay live: Save writes every
    /// row, checked or not.
    void set_read_only(bool read_only);
    bool read_only() const { return m_read_only; }

signals:
    void rows_appended(int first, int last);
    void rows_changed(int first, int last);
    void cleared();
    /// Rows were taken out of the list or put back: row numbers changed.
    void rows_renumbered();
    void limits_changed();
    void check_state_changed();
    void read_only_changed(bool read_only);

private:
    /// Adds the row without announcing it.
    void _push(RowData row);
    /// Takes out the rows at these ascending positions; they are returned,
    /// with their positions. No announcement.
    std::vector<std::pair<int, RowData>> _take_out(const std::vector<int> &rows);
    /// The row index and the checked count, after rows moved.
    void _reindex();
    /// Makes a new reading's texts editor texts, known as what the file
    /// holds, and cuts them to the limits.
    void _take_texts(RowData &row) const;
    /// Puts the rows' texts back as they were and announces them.
    void _restore(const std::vector<std::pair<int, RowTexts>> &texts);
    /// Cuts every row to `limits`, marking what is cut; no announcement.
    void _cut_to(const Limits &limits);
    void _restore_limits(const Limits &limits);
    /// Records a done operation as a step: `before` and the rows' texts now.
    void _push_step(const QString &text, std::vector<std::pair<int, RowTexts>> before,
                    std::optional<Limits> old_limits = std::nullopt);

    std::vector<RowData> m_rows;
    /// Row of each path key, so that a file already listed is found at once
    /// among thousands.
    QHash<QString, int> m_index;
    /// Kept as rows change, so that the header's state costs nothing to ask.
    int m_checked = 0;
    Limits m_limits = DEFAULT_LIMITS;
    bool m_read_only = false;
    QUndoStack m_undo;
    /// Keys of rows that a removal in the history would put back: adding one
    /// of those files again ends that history, so that no file is listed twice.
    QSet<QString> m_removed_keys;
    /// The field being typed in and its row's texts before the typing.
    struct Typing {
        int row = -1;
        Field field = Field::Title;
        RowTexts before;
    } m_typing;
};
