/*
 * Holds the rows of the image list and carries out the changes to them, keeping the path and id
 * lookups and the checked count in step and telling listeners by signal. Changes to texts,
 * removals, undo and redo are refused while the list is read-only. Typing is gathered into one
 * step, which ends before another recorded change begins, so that the history keeps its order.
 * Text steps find their rows by id and hold the text before and after; steps that remove rows hold
 * the rows themselves. Readings and saves make no steps, and a replay respects what they changed.
 */
#include "core/rowlist.h"

#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/outsidechange.h"
#include "core/rowlistcommand.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

/// What a change makes of each field of its row; none for a field it leaves as it is.
using Entries = std::array<std::optional<FieldLimits::Entry>, 3>;

// Fills `entries` with what the change makes of the row, and counts it into
// `outcome`; false when it changes no field of the row. A row never read
// takes none.
bool entries_of(const RowData &row, const RowList::TextChange &change, const Limits &limits,
                Entries &entries, RowList::TextsOutcome &outcome)
{
    if (row.facts.unread)
        return false;
    // Counted apart first, because a row with three changed fields adds one to the outcome's rows
    // and three to its fields.
    int fields = 0;
    int over = 0;
    for (const RowField field : ROW_FIELDS) {
        const std::size_t i = std::size_t(field);
        const std::optional<QString> &given = change.texts[i];
        if (!given)
            continue;
        entries[i] = FieldLimits::entry_of(row.text(field), *given, field, limits);
        if (!entries[i])
            continue;
        ++fields;
        over += entries[i]->over.over() ? 1 : 0;
    }
    if (fields == 0)
        return false;
    ++outcome.rows;
    outcome.fields += fields;
    outcome.over += over;
    return true;
}

} // namespace

RowList::RowList(QObject *parent)
    : QObject(parent)
{}

QString RowList::read_only_reason()
{
    return QStringLiteral("The rows cannot be changed while Save runs: they are what it writes.");
}

// Tells listeners why a change is refused. The changing methods ask this before anything else, so
// a refused call leaves the rows, the typing under way and the history as they were.
bool RowList::_refused()
{
    if (!m_read_only)
        return false;
    emit change_refused(read_only_reason());
    return true;
}

// Sets the limits without asking whether the list is read-only and without ending the typing;
// change_limits does both before it comes here.
void RowList::set_limits(const Limits &limits)
{
    if (limits == m_limits)
        return;
    // Nothing is cut: a value past the new limits is only marked, so raising
    // them again, or trying another agency's, never loses a word.
    m_limits = limits;
    emit limits_changed();
    // A new limit can mark or unmark any row, so all are reported; an empty list would give the
    // range 0 to -1.
    if (!m_rows.empty())
        emit rows_changed(0, size() - 1);
}

bool RowList::change_limits(const Limits &limits)
{
    if (_refused())
        return false;
    end_typing();
    set_limits(limits);
    return true;
}

// Puts each recorded field back to its earlier text, or forward again, but only where the row
// still shows the text the step expects. Fields that were passed over, because their row is gone
// or shows something else, are counted and reported at the end.
void RowList::_replay(const std::vector<FieldChange> &changes, bool undoing)
{
    int first = size();
    int last = -1;
    int left = 0;
    // Taken back last change first, so that a field a step changed twice
    // ends with what it showed before the step.
    const auto replay = [&](const FieldChange &change) {
        const int index = row_of_id(change.id);
        const QString &from = undoing ? change.after : change.before;
        const QString &to = undoing ? change.before : change.after;
        if (index < 0) {
            ++left;
            return;
        }
        QString &text = m_rows[std::size_t(index)].text(change.field);
        // A reading, a Save or a later edit changed the field since: what it
        // shows now is newer than the step, and stays.
        if (text != from) {
            ++left;
            return;
        }
        text = to;
        first = std::min(first, index);
        last = std::max(last, index);
    };
    // Suppose a step took a field from a to b and then to c. Backwards, c becomes b and b becomes
    // a; in recorded order the first change would look for b, find c and be passed over.
    if (undoing)
        std::for_each(changes.rbegin(), changes.rend(), replay);
    else
        std::for_each(changes.begin(), changes.end(), replay);
    // One range covers all the rows touched: changes in rows 2 and 9 are reported as 2 to 9, the
    // rows between included.
    if (last >= 0)
        emit rows_changed(first, last);
    if (left > 0)
        emit steps_left_fields(left, undoing);
}

// Records changes the caller has already made to the rows. Without any there is no step, so an
// edit that alters nothing leaves the history alone.
void RowList::_push_step(const QString &text, std::vector<FieldChange> changes)
{
    if (changes.empty())
        return;
    // Shared by both functions of the step, so undo and redo replay one list that nothing can
    // alter.
    auto held = std::make_shared<const std::vector<FieldChange>>(std::move(changes));
    m_undo.push(new RowListCommand(
        text, [this, held] { _replay(*held, true); }, [this, held] { _replay(*held, false); }));
}

void RowList::append(RowData row)
{
    std::vector<RowData> rows;
    rows.push_back(std::move(row));
    append(std::move(rows));
}

void RowList::append(std::vector<RowData> rows)
{
    _append(std::move(rows), true);
}

// For rows that bring their own file sides, as restored_row makes them. Through append, the user's
// texts would be taken for what the file holds and no longer count as edits.
void RowList::restore(std::vector<RowData> rows)
{
    _append(std::move(rows), false);
}

void RowList::_append(std::vector<RowData> rows, bool as_read)
{
    if (rows.empty())
        return;
    // Steps recorded before the list was emptied refer to rows no longer
    // listed, which new rows cannot stand in for; nor may the undo of a
    // removal list a file a second time.
    bool forget = m_rows.empty();
    // Looks for a new row whose file a removal step still holds. If a file was removed and is now
    // added again, undoing the removal would list it twice, so the history goes.
    for (std::size_t i = 0; i < rows.size() && !forget && !m_removed_keys.isEmpty(); ++i)
        forget = m_removed_keys.contains(_path_key(rows[i].path));
    if (forget) {
        m_undo.clear();
        m_removed_keys.clear();
    }
    const int first = size();
    // Grown as push_back grows it: rows often come one at a time, and an
    // exact reservation would move every row for each.
    const std::size_t needed = m_rows.size() + rows.size();
    // With room for 100 rows, needing 101 asks for 200, while a batch that brings the need to 500
    // asks for 500.
    if (needed > m_rows.capacity())
        m_rows.reserve(std::max(needed, 2 * m_rows.capacity()));
    for (RowData &row : rows)
        _push(std::move(row), as_read);
    emit rows_appended(first, size() - 1);
}

// Gives both sides of each field the same editor text. RowData::edited compares the two literally,
// so a difference in form alone would pass for an edit of the user's.
void RowList::_take_texts(RowData &row)
{
    for (const Field field : ROW_FIELDS) {
        QString &text = row.text(field);
        text = FieldText::as_editor_text(text);
        row.in_file[std::size_t(field)] = text;
    }
}

// Puts a new reading of the file into a listed row. A row without edits takes its texts and facts
// whole; a row with edits is merged, so that the user's texts stay and conflicts are marked. `row`
// must be a valid position.
void RowList::take_reading(int row, RowData reading)
{
    RowData &data = m_rows[std::size_t(row)];
    if (data.holds_edits()) {
        if (reading.facts.unread) {
            // Nothing is known of the file still: the user's sides wait, as
            // they are, for a reading that can tell them from its values.
            data.facts = reading.facts;
            emit rows_changed(row, row);
            return;
        }
        take_outside_change(row, merge_outside_change(data, reading).row);
        return;
    }
    // The lookups and the checked count were built from the id, path and check mark, and undo
    // steps find the row by its id, so a reading must not replace them.
    reading.id = data.id;
    reading.path = data.path;
    reading.checked = data.checked;
    reading.thumbnail = data.thumbnail;
    reading.thumbnail_pending = data.thumbnail_pending;
    _take_texts(reading);
    data = std::move(reading);
    emit rows_changed(row, row);
}

// The id, path, check mark and thumbnail are the list's own, whatever `merged` brings. Its texts
// and file sides are taken as they are, so it has to be worked out from the row as it stands now.
void RowList::take_outside_change(int row, RowData merged)
{
    RowData &data = m_rows[std::size_t(row)];
    merged.id = data.id;
    merged.path = data.path;
    merged.checked = data.checked;
    // The thumbnail may have come while the file was read again.
    merged.thumbnail = data.thumbnail;
    merged.thumbnail_pending = data.thumbnail_pending;
    data = std::move(merged);
    emit rows_changed(row, row);
}

// Lists one row at the end. The lookups take size() as its position, so they must be filled before
// push_back raises it.
void RowList::_push(RowData row, bool as_read)
{
    if (as_read)
        _take_texts(row);
    // Replaces the id the row came with, such as one from a reading, so that no two listed rows
    // share one.
    row.id = m_next_id++;
    m_by_id.insert(row.id, size());
    if (row.checked)
        ++m_checked;
    // A path listed twice keeps the row it was first listed with.
    const QString key = _path_key(row.path);
    if (!m_index.contains(key))
        m_index.insert(key, size());
    m_rows.push_back(std::move(row));
}

// Empties the list and leaves a step that holds the rows with their ids, so that earlier steps
// find them again once the clearing is undone. False means refused; a list already empty counts as
// done.
bool RowList::clear()
{
    if (_refused())
        return false;
    end_typing();
    if (m_rows.empty())
        return true;
    std::vector<RowData> gone;
    gone.swap(m_rows);
    // The lookups and the count are emptied before the signal, so that a listener that asks the
    // list finds them in agreement with its rows.
    m_index.clear();
    m_by_id.clear();
    m_checked = 0;
    emit cleared();
    // The rows come back only into the empty list they left: adding files
    // to it clears the history (see append).
    auto rows = std::make_shared<std::vector<RowData>>(std::move(gone));
    m_undo.push(new RowListCommand(
        QStringLiteral("Clear List"),
        [this, rows] {
            std::vector<RowData> back = *rows;
            const int first = size();
            for (RowData &row : back) {
                if (row.checked)
                    ++m_checked;
                m_index.insert(_path_key(row.path), size());
                m_by_id.insert(row.id, size());
                m_rows.push_back(std::move(row));
            }
            emit rows_appended(first, size() - 1);
            emit check_state_changed();
        },
        [this, rows] {
            // The rows as they are by then go out again (a thumbnail may
            // have come meanwhile).
            *rows = std::move(m_rows);
            m_rows.clear();
            m_index.clear();
            m_by_id.clear();
            m_checked = 0;
            emit cleared();
        }));
    return true;
}

// Parts the rows into those taken out, each with the position it had, and those kept. `rows` must
// be sorted, without repeats and within the list: the walk looks only at the next position wanted,
// so one out of order would be missed, and more positions than rows would make the reserved size
// wrap around.
std::vector<std::pair<int, RowData>> RowList::_take_out(const std::vector<int> &rows)
{
    std::vector<std::pair<int, RowData>> taken;
    taken.reserve(rows.size());
    std::vector<RowData> kept;
    kept.reserve(m_rows.size() - rows.size());
    std::size_t next = 0;
    for (int i = 0; i < size(); ++i) {
        RowData &row = m_rows[std::size_t(i)];
        if (next < rows.size() && rows[next] == i) {
            taken.emplace_back(i, std::move(row));
            ++next;
        } else {
            kept.push_back(std::move(row));
        }
    }
    m_rows.swap(kept);
    _reindex();
    return taken;
}

// Rebuilds both lookups and the checked count after positions have shifted. As in _push, a path
// listed twice leads to its first row.
void RowList::_reindex()
{
    m_index.clear();
    m_index.reserve(size());
    m_by_id.clear();
    m_by_id.reserve(size());
    m_checked = 0;
    for (int i = 0; i < size(); ++i) {
        const RowData &row = at(i);
        m_checked += row.checked ? 1 : 0;
        m_by_id.insert(row.id, i);
        const QString key = _path_key(row.path);
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

bool RowList::remove(std::vector<int> rows)
{
    if (_refused())
        return false;
    end_typing();
    // The caller's positions may be in any order, repeated or outside the list, which _take_out
    // cannot handle. In a list of 10 rows, 5, 2, 5 and -1 become 2 and 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= size(); }),
               rows.end());
    if (rows.empty())
        return true;
    // The rows taken out, kept by the step: its redo takes them out again as
    // they are by then (a thumbnail may have come), its undo puts them back.
    auto held = std::make_shared<std::vector<std::pair<int, RowData>>>(_take_out(rows));
    // Remembered so that _append notices when one of these files is added again while an undo
    // could still bring its row back.
    for (const auto &entry : *held)
        m_removed_keys.insert(_path_key(entry.second.path));
    emit rows_renumbered();
    emit check_state_changed();
    m_undo.push(new RowListCommand(
        rows.size() == 1 ? QStringLiteral("Remove 1 row")
                         : QStringLiteral("Remove %1 rows").arg(rows.size()),
        [this, held] {
            // Rows added since sit at the end, after every row that was
            // listed then, so each goes back to the position it had.
            std::vector<RowData> merged;
            merged.reserve(m_rows.size() + held->size());
            std::size_t next = 0;
            // Rebuilds the old order by the length of the merged list. Take a, b, c, d with b and
            // d removed from positions 1 and 3: a goes in, the length is now 1 and b follows, then
            // c.
            for (int i = 0; i < size(); ++i) {
                while (next < held->size() && (*held)[next].first == int(merged.size()))
                    merged.push_back(std::move((*held)[next++].second));
                merged.push_back(std::move(m_rows[std::size_t(i)]));
            }
            // Rows that stood after the last one still listed, like d, have no row behind them to
            // bring them in above.
            while (next < held->size())
                merged.push_back(std::move((*held)[next++].second));
            m_rows.swap(merged);
            _reindex();
            emit rows_renumbered();
            emit check_state_changed();
        },
        [this, held, rows] {
            *held = _take_out(rows);
            emit rows_renumbered();
            emit check_state_changed();
        }));
    return true;
}

// The form in which paths are compared: in lower case on Windows, so that letter case makes no
// second file; elsewhere the path as it is.
QString RowList::_path_key(const QString &resolved_path)
{
#ifdef Q_OS_WIN
    return resolved_path.toLower();
#else
    return resolved_path;
#endif
}

QSet<QString> RowList::keys() const
{
    return QSet<QString>(m_index.keyBegin(), m_index.keyEnd());
}

// Checking is not refused while the list is read-only and makes no undo step, here as in the two
// bulk methods below. The count moves only when the mark really changes.
void RowList::set_checked(int row, bool checked)
{
    RowData &data = m_rows[std::size_t(row)];
    if (data.checked == checked)
        return;
    data.checked = checked;
    m_checked += checked ? 1 : -1;
    emit rows_changed(row, row);
    emit check_state_changed();
}

// Takes typing as it comes: the row gets each new text at once, while m_typing keeps the text from
// before the first of them. Going to another field or row closes that run, so a run of typing is
// undone in one step.
void RowList::set_text(int row, Field field, const QString &text)
{
    if (_refused())
        return;
    RowData &data = m_rows[std::size_t(row)];
    QString &held = data.text(field);
    if (held == text)
        return;
    if (m_typing.id != data.id || m_typing.field != field) {
        end_typing();
        // `held` refers to the row's own text, so the old value must be kept before the assignment
        // below overwrites it.
        m_typing = {data.id, field, held};
    }
    held = text;
    emit rows_changed(row, row);
}

// Makes one step of the typing under way, if there is any. Methods that record or replay steps
// call it first, since a step pushed late would stand after changes that came later.
void RowList::end_typing()
{
    // Id 0 stands for no typing, so no listed row may have it.
    if (m_typing.id == 0)
        return;
    // Emptied before the step is pushed, so that a call coming back here meanwhile finds nothing
    // to record twice.
    const Typing typing = std::exchange(m_typing, Typing());
    const int row = row_of_id(typing.id);
    if (row < 0)
        return;
    const QString &now = at(row).text(typing.field);
    // Typing that was taken back by hand ends where it began and needs no step.
    if (now != typing.before)
        _push_step(QStringLiteral("Typing"), {{typing.id, typing.field, typing.before, now}});
}

bool RowList::undo()
{
    if (_refused())
        return false;
    // Typing not yet recorded becomes the newest step, so an undo in the middle of it takes back
    // the typing and not the step before.
    end_typing();
    if (!m_undo.canUndo())
        return false;
    m_undo.undo();
    return true;
}

bool RowList::redo()
{
    if (_refused())
        return false;
    // Pushing a step drops those waiting to be redone, so after fresh typing there is nothing left
    // to redo.
    end_typing();
    if (!m_undo.canRedo())
        return false;
    m_undo.redo();
    return true;
}

int RowList::unsaved_count() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const RowData &row) { return row.unsaved(); }));
}

// Takes in unread rows too, which unsaved_count leaves out: edits from the journal wait there
// until the file is read again.
int RowList::edited_count() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const RowData &row) { return row.holds_edits(); }));
}

std::vector<int> RowList::over_limit_rows() const
{
    std::vector<int> rows;
    for (int row = 0; row < size(); ++row) {
        const RowData &data = at(row);
        if (!data.facts.unread && FieldLimits::any_over(data, m_limits))
            rows.push_back(row);
    }
    return rows;
}

// Brings the row in line with the file after a Save. The written text is worked out anew from the
// shown one and the limits, so neither may have changed since the writing; the read-only state
// holds back the user's changes to both.
void RowList::mark_saved(int row)
{
    RowData &data = m_rows[std::size_t(row)];
    for (const Field field : ROW_FIELDS) {
        // Save wrote the shown value within the limits; that is the file's
        // now, and the row shows what its file holds.
        QString written = FieldLimits::written_text(data.text(field), field, m_limits);
        data.in_file[std::size_t(field)] = written;
        data.text(field) = std::move(written);
    }
    // The file now holds the user's text, which settles any conflict.
    data.conflicts = {};
    emit rows_changed(row, row);
}

void RowList::set_all_checked(bool checked)
{
    // An empty list always ends here, as both sides are 0, so no range 0 to -1 is reported below.
    if (m_checked == (checked ? size() : 0))
        return;
    for (RowData &row : m_rows)
        row.checked = checked;
    m_checked = checked ? size() : 0;
    emit rows_changed(0, size() - 1);
    emit check_state_changed();
}

// Positions must be valid but may repeat: the second visit finds the mark already set and does not
// count it again.
void RowList::set_checked_rows(const std::vector<int> &rows, bool checked)
{
    int first = size();
    int last = -1;
    for (const int row : rows) {
        RowData &data = m_rows[std::size_t(row)];
        if (data.checked == checked)
            continue;
        data.checked = checked;
        m_checked += checked ? 1 : -1;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last < 0)
        return;
    emit rows_changed(first, last);
    emit check_state_changed();
}

// Applies the edit to the checked rows that have been read, as one undo step. `scope` holds the
// positions to look at, null meaning the whole list; being in it does not make up for a missing
// check mark.
RowList::MultiEditOutcome RowList::apply_multi_edit(const MultiEdit &edit,
                                                    const std::vector<int> *scope)
{
    MultiEditOutcome outcome;
    if (_refused())
        return outcome;
    end_typing();
    std::vector<FieldChange> changes;
    int first = -1;
    int last = -1;
    const int count = scope ? int(scope->size()) : size();
    for (int n = 0; n < count; ++n) {
        const int i = scope ? (*scope)[std::size_t(n)] : n;
        RowData &row = m_rows[std::size_t(i)];
        if (!row.checked || row.facts.unread)
            continue;
        // The leading colons pick the free function that works on one row's texts, not this
        // method.
        const MultiEditResult result =
            ::apply_multi_edit(edit, row.title, row.description, row.tags, m_limits);
        // Noted before the test for changes, so a row already full is named even though it stays
        // as it is.
        if (result.tags_left_out > 0)
            outcome.not_all_added << row.path;
        const std::array<QString, 3> texts{result.title, result.description, result.tags};
        bool changed = false;
        for (const Field field : ROW_FIELDS) {
            QString &text = row.text(field);
            const QString &given = texts[std::size_t(field)];
            if (text == given)
                continue;
            // Recorded before the assignment, while `text` still reads the old value.
            changes.push_back({row.id, field, text, given});
            text = given;
            changed = true;
        }
        if (!changed)
            continue;
        ++outcome.changed;
        first = first < 0 ? i : std::min(first, i);
        last = std::max(last, i);
    }
    if (first >= 0)
        emit rows_changed(first, last);
    _push_step(QStringLiteral("Multi Edit"), std::move(changes));
    return outcome;
}

// Counts the rows apply_multi_edit would change, without changing them. It picks and compares rows
// in the same way, and the two must stay alike for the number to hold.
int RowList::multi_edit_changes(const MultiEdit &edit, const std::vector<int> *scope) const
{
    int changed = 0;
    const int count = scope ? int(scope->size()) : size();
    for (int n = 0; n < count; ++n) {
        const RowData &row = at(scope ? (*scope)[std::size_t(n)] : n);
        if (!row.checked || row.facts.unread)
            continue;
        const MultiEditResult result =
            ::apply_multi_edit(edit, row.title, row.description, row.tags, m_limits);
        if (result.title != row.title || result.description != row.description ||
            result.tags != row.tags)
            ++changed;
    }
    return changed;
}

// Enters texts worked out beforehand, such as those of a ReplacePlan, as one undo step named
// `step`. Check marks play no part. Each change must name a valid position; a second change to the
// same row builds on the first, and undo takes both back in reverse.
RowList::TextsOutcome RowList::set_texts(const std::vector<TextChange> &changes,
                                         const QString &step)
{
    TextsOutcome outcome;
    if (_refused())
        return outcome;
    end_typing();
    std::vector<FieldChange> done;
    int first = -1;
    int last = -1;
    for (const TextChange &change : changes) {
        RowData &row = m_rows[std::size_t(change.row)];
        // New for each change, because entries_of does not touch the fields it is given no text
        // for; entries left from the row before would be written into this one.
        Entries entries;
        if (!entries_of(row, change, m_limits, entries, outcome))
            continue;
        for (const Field field : ROW_FIELDS) {
            const std::size_t i = std::size_t(field);
            if (!entries[i])
                continue;
            QString &text = row.text(field);
            done.push_back({row.id, field, text, entries[i]->text});
            text = entries[i]->text;
        }
        first = first < 0 ? change.row : std::min(first, change.row);
        last = std::max(last, change.row);
    }
    if (first >= 0)
        emit rows_changed(first, last);
    _push_step(step, std::move(done));
    return outcome;
}

// Counts what set_texts would do by the same rules, with the rows left alone. While the list is
// read-only it gives zeros without change_refused.
RowList::TextsOutcome RowList::preview_texts(const std::vector<TextChange> &changes) const
{
    TextsOutcome outcome;
    if (m_read_only)
        return outcome;
    for (const TextChange &change : changes) {
        Entries entries;
        entries_of(at(change.row), change, m_limits, entries, outcome);
    }
    return outcome;
}

void RowList::set_thumbnail(int row, const QPixmap &thumbnail)
{
    RowData &data = m_rows[std::size_t(row)];
    data.thumbnail = thumbnail;
    // Cleared for a null pixmap too, so that the cell stops waiting and shows that there is no
    // preview.
    data.thumbnail_pending = false;
    emit rows_changed(row, row);
}

// Replaces what is known of the file and leaves both sides of the texts alone.
void RowList::set_facts(int row, const ReadFacts &facts)
{
    m_rows[std::size_t(row)].facts = facts;
    emit rows_changed(row, row);
}

// Switches the refusals on or off; setting the state it already has tells no one.
void RowList::set_read_only(bool read_only)
{
    if (read_only == m_read_only)
        return;
    m_read_only = read_only;
    emit read_only_changed(read_only);
}
