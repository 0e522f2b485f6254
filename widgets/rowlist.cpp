#include "widgets/rowlist.h"

#include "widgets/fieldtext.h"

#include <algorithm>

namespace {

using FieldText::Count;

QString entered(const QString &text, Count what, int limit)
{
    return FieldText::cut_to_limit(FieldText::as_editor_text(text), what, limit);
}

} // namespace

void RowList::append(RowData row, const Limits &limits)
{
    row.title = entered(row.title, Count::Chars, limits.title);
    row.description = entered(row.description, Count::Chars, limits.description);
    row.tags = entered(row.tags, Count::Tags, limits.tags);
    m_rows.push_back(std::move(row));
}

void RowList::set_all_checked(bool checked)
{
    for (RowData &row : m_rows)
        row.checked = checked;
}

bool RowList::all_checked() const
{
    return !m_rows.empty() &&
           std::all_of(m_rows.cbegin(), m_rows.cend(), [](const RowData &r) { return r.checked; });
}

bool RowList::any_checked() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const RowData &r) { return r.checked; });
}

void RowList::apply_limits(const Limits &limits)
{
    for (RowData &row : m_rows) {
        row.title = FieldText::cut_to_limit(row.title, Count::Chars, limits.title);
        row.description =
            FieldText::cut_to_limit(row.description, Count::Chars, limits.description);
        row.tags = FieldText::cut_to_limit(row.tags, Count::Tags, limits.tags);
    }
}

void RowList::set_on_checked(const QString &title, const QString &description, const QString &tags,
                             const Limits &limits)
{
    // Made once: every row shares the same three strings.
    const QString new_title = entered(title, Count::Chars, limits.title);
    const QString new_description = entered(description, Count::Chars, limits.description);
    const QString new_tags = entered(tags, Count::Tags, limits.tags);
    for (RowData &row : m_rows) {
        if (!row.checked || row.facts.unread)
            continue;
        row.title = new_title;
        row.description = new_description;
        row.tags = new_tags;
    }
}
