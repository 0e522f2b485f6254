/*
 * Holds the rows together with two values derived from them: an index from path key to row number,
 * and a count of checked rows. Both append overloads go through _push, which keeps the two in
 * step. Rows are added at the end or all cleared together, so an indexed number stays right until
 * clear. Each change is stored before its signal goes out, so a slot that reads the list back sees
 * the new state.
 */
#include "widgets/rowlist.h"

#include "widgets/fieldtext.h"

namespace {

using FieldText::Count;

// The limit is applied to the converted text, so the order of the two calls matters.
QString entered(const QString &text, Count what, int limit)
{
    return FieldText::cut_to_limit(FieldText::as_editor_text(text), what, limit);
}

// Tags leaves the switch for the final return, which gives every path a value.
QString RowData::*member_of(RowList::Field field)
{
    switch (field) {
    case RowList::Field::Title:
        return &RowData::title;
    case RowList::Field::Description:
        return &RowData::description;
    case RowList::Field::Tags:
        break;
    }
    return &RowData::tags;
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
    m_limits = limits;
    for (RowData &row : m_rows) {
        row.title = FieldText::cut_to_limit(row.title, Count::Chars, limits.title);
        row.description =
            FieldText::cut_to_limit(row.description, Count::Chars, limits.description);
        row.tags = FieldText::cut_to_limit(row.tags, Count::Tags, limits.tags);
    }
    emit limits_changed();
    // An empty list would otherwise announce the range 0 to -1.
    if (!m_rows.empty())
        emit rows_changed(0, size() - 1);
}

void RowList::append(RowData row)
{
    const int first = size();
    _push(std::move(row));
    emit rows_appended(first, first);
}

void RowList::append(std::vector<RowData> rows)
{
    if (rows.empty())
        return;
    // Taken before the rows go in: three rows added to a list of five announce 5 to 7.
    const int first = size();
    m_rows.reserve(m_rows.size() + rows.size());
    for (RowData &row : rows)
        _push(std::move(row));
    emit rows_appended(first, size() - 1);
}

void RowList::_push(RowData row)
{
    row.title = entered(row.title, Count::Chars, m_limits.title);
    row.description = entered(row.description, Count::Chars, m_limits.description);
    row.tags = entered(row.tags, Count::Tags, m_limits.tags);
    if (row.checked)
        ++m_checked;
    // A path listed twice keeps the row it was first listed with.
    const QString key = path_key(row.path);
    // size() is the new row's number only until push_back. Paths a, b, a give three rows but two
    // keys, with a at row 0.
    if (!m_index.contains(key))
        m_index.insert(key, size());
    m_rows.push_back(std::move(row));
}

void RowList::clear()
{
    m_rows.clear();
    m_index.clear();
    m_checked = 0;
    emit cleared();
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
    // Without this check, setting the same state twice would count the row twice.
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
    QString &held = m_rows[std::size_t(row)].*member_of(field);
    if (held == text)
        return;
    held = text;
    emit rows_changed(row, row);
}

void RowList::set_all_checked(bool checked)
{
    // An empty list always returns here, as both sides are 0, so the range below is never 0 to -1.
    if (m_checked == (checked ? size() : 0))
        return;
    for (RowData &row : m_rows)
        row.checked = checked;
    m_checked = checked ? size() : 0;
    emit rows_changed(0, size() - 1);
    emit check_state_changed();
}

void RowList::set_on_checked(const QString &title, const QString &description, const QString &tags)
{
    // Made once: every row shares the same three strings.
    const QString new_title = entered(title, Count::Chars, m_limits.title);
    const QString new_description = entered(description, Count::Chars, m_limits.description);
    const QString new_tags = entered(tags, Count::Tags, m_limits.tags);
    int first = -1;
    int last = -1;
    for (int i = 0; i < size(); ++i) {
        RowData &row = m_rows[std::size_t(i)];
        if (!row.checked || row.facts.unread)
            continue;
        row.title = new_title;
        row.description = new_description;
        row.tags = new_tags;
        if (first < 0)
            first = i;
        last = i;
    }
    // The range may span rows left alone: changes to rows 1 and 4 announce 1 to 4.
    if (first >= 0)
        emit rows_changed(first, last);
}

void RowList::set_thumbnail(int row, const QPixmap &thumbnail)
{
    RowData &data = m_rows[std::size_t(row)];
    data.thumbnail = thumbnail;
    // Cleared for a null thumbnail too, so the row stops counting as still being decoded.
    data.thumbnail_pending = false;
    emit rows_changed(row, row);
}

void RowList::set_facts(int row, const ReadFacts &facts)
{
    // Replaces the facts whole; the new unread flag decides whether set_on_checked skips the row
    // from now on.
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
