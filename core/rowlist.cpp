#include "core/rowlist.h"

#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/rowlistcommand.h"

#include <QLocale>

#include <algorithm>
#include <memory>

namespace {

using FieldLimits::count_of;
using FieldLimits::limit_of;

// Cuts the row's field to the limit; a cut is marked with the longest the
// value was since the user last edited it.
void cut_field(RowData &row, RowField field, int limit)
{
    QString &text = row.text(field);
    const QString cut = FieldText::cut_to_limit(text, count_of(field), limit);
    if (cut == text)
        return;
    FieldCut &mark = row.cuts[std::size_t(field)];
    mark.from = std::max(mark.from, FieldText::count(text, count_of(field)));
    mark.to = limit;
    text = cut;
}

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
    int fields = 0;
    int cut = 0;
    for (const RowField field : ROW_FIELDS) {
        const std::size_t i = std::size_t(field);
        const std::optional<QString> &given = change.texts[i];
        if (!given)
            continue;
        entries[i] = FieldLimits::entry_of(row.text(field), *given, field, limits);
        if (!entries[i])
            continue;
        ++fields;
        cut += entries[i]->cut.cut() ? 1 : 0;
    }
    if (fields == 0)
        return false;
    ++outcome.rows;
    outcome.fields += fields;
    outcome.cut += cut;
    return true;
}

} // namespace

RowList::RowList(QObject *parent)
    : QObject(parent)
{}

void RowList::set_limits(const Limits &limits)
{
    // Cutting is what costs here; limits that did not change cut nothing.
    if (limits == m_limits)
        return;
    _cut_to(limits);
    emit limits_changed();
    if (!m_rows.empty())
        emit rows_changed(0, size() - 1);
}

void RowList::change_limits(const Limits &limits)
{
    if (limits == m_limits)
        return;
    end_typing();
    const Limits old = m_limits;
    std::vector<std::pair<int, RowTexts>> before;
    for (int i = 0; i < size(); ++i) {
        const RowData &row = at(i);
        for (const Field field : ROW_FIELDS) {
            if (FieldText::count(row.text(field), count_of(field)) > limit_of(limits, field)) {
                before.emplace_back(i, row.texts());
                break;
            }
        }
    }
    set_limits(limits);
    _push_step(QStringLiteral("New limits"), std::move(before), old);
}

void RowList::_cut_to(const Limits &limits)
{
    m_limits = limits;
    for (RowData &row : m_rows) {
        for (const Field field : ROW_FIELDS)
            cut_field(row, field, limit_of(limits, field));
    }
}

void RowList::_restore_limits(const Limits &limits)
{
    m_limits = limits;
    emit limits_changed();
}

void RowList::_restore(const std::vector<std::pair<int, RowTexts>> &texts)
{
    if (texts.empty())
        return;
    int first = size();
    int last = -1;
    for (const auto &[index, state] : texts) {
        RowData &row = m_rows[std::size_t(index)];
        for (const Field field : ROW_FIELDS)
            row.text(field) = state.texts[std::size_t(field)];
        row.cuts = state.cuts;
        first = std::min(first, index);
        last = std::max(last, index);
    }
    emit rows_changed(first, last);
}

void RowList::_push_step(const QString &text, std::vector<std::pair<int, RowTexts>> before,
                         std::optional<Limits> old_limits)
{
    if (before.empty() && !old_limits)
        return;
    std::vector<std::pair<int, RowTexts>> after;
    after.reserve(before.size());
    for (const auto &entry : before)
        after.emplace_back(entry.first, at(entry.first).texts());
    const Limits new_limits = m_limits;
    m_undo.push(new RowListCommand(
        text,
        [this, before = std::move(before), old_limits] {
            if (old_limits)
                _restore_limits(*old_limits);
            _restore(before);
        },
        [this, after = std::move(after), old_limits, new_limits] {
            if (old_limits)
                _restore_limits(new_limits);
            _restore(after);
        }));
}

void RowList::append(RowData row)
{
    std::vector<RowData> rows;
    rows.push_back(std::move(row));
    append(std::move(rows));
}

void RowList::append(std::vector<RowData> rows)
{
    if (rows.empty())
        return;
    // Steps recorded before the list was emptied refer to rows no longer
    // listed, which new rows cannot stand in for; nor may the undo of a
    // removal list a file a second time.
    bool forget = m_rows.empty();
    for (std::size_t i = 0; i < rows.size() && !forget && !m_removed_keys.isEmpty(); ++i)
        forget = m_removed_keys.contains(path_key(rows[i].path));
    if (forget) {
        m_undo.clear();
        m_removed_keys.clear();
    }
    const int first = size();
    // Grown as push_back grows it: rows often come one at a time, and an
    // exact reservation would move every row for each.
    const std::size_t needed = m_rows.size() + rows.size();
    if (needed > m_rows.capacity())
        m_rows.reserve(std::max(needed, 2 * m_rows.capacity()));
    for (RowData &row : rows)
        _push(std::move(row));
    emit rows_appended(first, size() - 1);
}

void RowList::_take_texts(RowData &row) const
{
    for (const Field field : ROW_FIELDS) {
        QString &text = row.text(field);
        text = FieldText::as_editor_text(text);
        row.in_file[std::size_t(field)] = text;
        cut_field(row, field, limit_of(m_limits, field));
    }
}

void RowList::take_reading(int row, RowData reading)
{
    RowData &data = m_rows[std::size_t(row)];
    reading.path = data.path;
    reading.checked = data.checked;
    reading.thumbnail = data.thumbnail;
    reading.thumbnail_pending = data.thumbnail_pending;
    _take_texts(reading);
    data = std::move(reading);
    emit rows_changed(row, row);
}

void RowList::take_outside_change(int row, RowData merged)
{
    RowData &data = m_rows[std::size_t(row)];
    merged.path = data.path;
    merged.checked = data.checked;
    // The thumbnail may have come while the file was read again.
    merged.thumbnail = data.thumbnail;
    merged.thumbnail_pending = data.thumbnail_pending;
    for (const Field field : ROW_FIELDS) {
        if (merged.text(field) == merged.in_file[std::size_t(field)])
            cut_field(merged, field, limit_of(m_limits, field));
    }
    data = std::move(merged);
    emit rows_changed(row, row);
}

void RowList::_push(RowData row)
{
    _take_texts(row);
    if (row.checked)
        ++m_checked;
    // A path listed twice keeps the row it was first listed with.
    const QString key = path_key(row.path);
    if (!m_index.contains(key))
        m_index.insert(key, size());
    m_rows.push_back(std::move(row));
}

void RowList::clear()
{
    end_typing();
    if (m_rows.empty())
        return;
    std::vector<RowData> gone;
    gone.swap(m_rows);
    m_index.clear();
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
                m_index.insert(path_key(row.path), size());
                m_rows.push_back(std::move(row));
            }
            emit rows_appended(first, size() - 1);
            emit check_state_changed();
        },
        [this] {
            m_rows.clear();
            m_index.clear();
            m_checked = 0;
            emit cleared();
        }));
}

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

void RowList::_reindex()
{
    m_index.clear();
    m_index.reserve(size());
    m_checked = 0;
    for (int i = 0; i < size(); ++i) {
        const RowData &row = at(i);
        m_checked += row.checked ? 1 : 0;
        const QString key = path_key(row.path);
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

void RowList::remove(std::vector<int> rows)
{
    end_typing();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= size(); }),
               rows.end());
    if (rows.empty())
        return;
    // The rows taken out, kept by the step: its redo takes them out again as
    // they are by then (a thumbnail may have come), its undo puts them back.
    auto held = std::make_shared<std::vector<std::pair<int, RowData>>>(_take_out(rows));
    for (const auto &entry : *held)
        m_removed_keys.insert(path_key(entry.second.path));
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
            for (int i = 0; i < size(); ++i) {
                while (next < held->size() && (*held)[next].first == int(merged.size()))
                    merged.push_back(std::move((*held)[next++].second));
                merged.push_back(std::move(m_rows[std::size_t(i)]));
            }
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
}

QString RowList::path_key(const QString &resolved_path)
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

void RowList::set_text(int row, Field field, const QString &text)
{
    if (m_read_only)
        return;
    RowData &data = m_rows[std::size_t(row)];
    QString &held = data.text(field);
    if (held == text)
        return;
    if (m_typing.row != row || m_typing.field != field) {
        end_typing();
        m_typing = {row, field, data.texts()};
    }
    held = text;
    // The user has seen and edited the value: it is theirs now, not a cut.
    data.cuts[std::size_t(field)] = {};
    emit rows_changed(row, row);
}

void RowList::end_typing()
{
    if (m_typing.row < 0)
        return;
    const int row = m_typing.row;
    RowTexts before = m_typing.before;
    m_typing.row = -1;
    if (row < size() && at(row).texts().texts != before.texts)
        _push_step(QStringLiteral("Typing"), {{row, std::move(before)}});
}

void RowList::undo()
{
    end_typing();
    m_undo.undo();
}

void RowList::redo()
{
    end_typing();
    m_undo.redo();
}

int RowList::unsaved_count() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const RowData &row) { return row.unsaved(); }));
}

int RowList::cut_count() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const RowData &row) {
        return !row.facts.unread && row.any_cut();
    }));
}

void RowList::mark_saved(int row)
{
    RowData &data = m_rows[std::size_t(row)];
    for (const Field field : ROW_FIELDS)
        data.in_file[std::size_t(field)] = data.text(field);
    data.cuts = {};
    data.conflicts = {};
    emit rows_changed(row, row);
}

QString RowList::cut_note(Field field, const FieldCut &cut)
{
    const QLocale locale(QLocale::English);
    return QStringLiteral("cut from %1 %2 to %3")
        .arg(locale.toString(cut.from),
             field == Field::Tags ? QStringLiteral("tags") : QStringLiteral("characters"),
             locale.toString(cut.to));
}

void RowList::set_all_checked(bool checked)
{
    if (m_checked == (checked ? size() : 0))
        return;
    for (RowData &row : m_rows)
        row.checked = checked;
    m_checked = checked ? size() : 0;
    emit rows_changed(0, size() - 1);
    emit check_state_changed();
}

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

void RowList::set_on_checked(const QString &title, const QString &description, const QString &tags)
{
    MultiEdit edit;
    edit.title = title;
    edit.description = description;
    edit.tags = tags;
    apply_multi_edit(edit);
}

RowList::MultiEditOutcome RowList::apply_multi_edit(const MultiEdit &edit,
                                                    const std::vector<int> *scope)
{
    end_typing();
    MultiEditOutcome outcome;
    std::vector<std::pair<int, RowTexts>> before;
    int first = -1;
    int last = -1;
    const int count = scope ? int(scope->size()) : size();
    for (int n = 0; n < count; ++n) {
        const int i = scope ? (*scope)[std::size_t(n)] : n;
        RowData &row = m_rows[std::size_t(i)];
        if (!row.checked || row.facts.unread)
            continue;
        const MultiEditResult result =
            ::apply_multi_edit(edit, row.title, row.description, row.tags, m_limits);
        if (result.tags_left_out > 0)
            outcome.not_all_added << row.path;
        if (result.title == row.title && result.description == row.description &&
            result.tags == row.tags)
            continue;
        before.emplace_back(i, row.texts());
        // A value replaced is the user's own now; one added to or taken from
        // still holds what was cut of it.
        const std::array<QString, 3> texts{result.title, result.description, result.tags};
        for (const Field field : ROW_FIELDS) {
            QString &text = row.text(field);
            if (text == texts[std::size_t(field)])
                continue;
            text = texts[std::size_t(field)];
            if (field != Field::Tags || edit.tags_mode == MultiEdit::Mode::Replace)
                row.cuts[std::size_t(field)] = {};
        }
        ++outcome.changed;
        first = first < 0 ? i : std::min(first, i);
        last = std::max(last, i);
    }
    if (first >= 0)
        emit rows_changed(first, last);
    _push_step(QStringLiteral("Multi Edit"), std::move(before));
    return outcome;
}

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

RowList::TextsOutcome RowList::set_texts(const std::vector<TextChange> &changes,
                                         const QString &step)
{
    end_typing();
    TextsOutcome outcome;
    if (m_read_only)
        return outcome;
    std::vector<std::pair<int, RowTexts>> before;
    int first = -1;
    int last = -1;
    for (const TextChange &change : changes) {
        RowData &row = m_rows[std::size_t(change.row)];
        Entries entries;
        if (!entries_of(row, change, m_limits, entries, outcome))
            continue;
        before.emplace_back(change.row, row.texts());
        for (const Field field : ROW_FIELDS) {
            const std::size_t i = std::size_t(field);
            if (!entries[i])
                continue;
            // The value is new: what was cut of the old one goes with it.
            row.text(field) = entries[i]->text;
            row.cuts[i] = entries[i]->cut;
        }
        first = first < 0 ? change.row : std::min(first, change.row);
        last = std::max(last, change.row);
    }
    if (first >= 0)
        emit rows_changed(first, last);
    _push_step(step, std::move(before));
    return outcome;
}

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
    data.thumbnail_pending = false;
    emit rows_changed(row, row);
}

void RowList::set_facts(int row, const ReadFacts &facts)
{
    m_rows[std::size_t(row)].facts = facts;
    emit rows_changed(row, row);
}

void RowList::set_read_only(bool read_only)
{
    if (read_only == m_read_only)
        return;
    m_read_only = read_only;
    emit read_only_changed(read_only);
}
