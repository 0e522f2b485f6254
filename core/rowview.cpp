/*
 * Keeps the numbers of the list rows that pass the filter and search, in sorted order, together
 * with the reverse table from list row to place. A refresh tests the rows one by one through
 * _passes(), sorts those that pass through _before() and _compare(), rebuilds m_places and then
 * emits reordered(); appended rows are placed without testing the old ones again. Search texts,
 * collation keys and tag counts are cached by list row and filled on first use. These caches are
 * indexed without bounds checks, so they must be sized to the list before a row is tested or
 * compared.
 */
#include "core/rowview.h"

#include "core/fieldtext.h"
#include "core/rowlist.h"

#include <algorithm>

// The list is held by reference and must outlive the view.
RowView::RowView(const RowList &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    // The "C" locale compares bytes, whatever the options: no natural order,
    // capitals before small letters. A system set to it sorts as English.
    , m_collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale())
{
    // IMG_9 before IMG_10, and letter case no reason to part two names.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    connect(&rows, &RowList::rows_appended, this, &RowView::_rows_appended);
    connect(&rows, &RowList::rows_changed, this, &RowView::_rows_changed);
    // Cached values belong to row numbers, so they go before anything is tested again.
    // renumbered() comes ahead of the refresh, so that listeners drop their old row numbers before
    // reordered() reaches them.
    const auto renumber = [this] {
        _forget_all();
        emit renumbered();
        refresh();
    };
    connect(&rows, &RowList::cleared, this, renumber);
    connect(&rows, &RowList::rows_renumbered, this, renumber);
    _forget_all();
    refresh();
}

void RowView::set_sort(SortKey key, Qt::SortOrder order)
{
    if (key == m_key && order == m_order)
        return;
    // m_sort_keys holds folder, title or description keys depending on m_key, so another key makes
    // them void. Turning the direction round keeps them, and name keys and tag counts do not
    // depend on the key.
    if (key != m_key)
        std::fill(m_sort_keys.begin(), m_sort_keys.end(), std::nullopt);
    m_key = key;
    m_order = order;
    emit sort_changed();
    refresh();
}

void RowView::set_search(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    const QString query = RowFilter::fold(text.simplified());
    // A space typed after "cat" changes m_search but not the folded query, so the rows are not
    // chosen again.
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

void RowView::set_filter(QuickFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

void RowView::set_fewer_than(int tags)
{
    if (tags == m_fewer_than)
        return;
    m_fewer_than = tags;
    // Under another filter the number is just remembered; set_filter() refreshes when FewTags is
    // chosen later.
    if (m_filter == QuickFilter::FewTags)
        refresh();
}

void RowView::refresh()
{
    std::vector<int> shown;
    shown.reserve(std::size_t(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        if (_passes(row))
            shown.push_back(row);
    }
    _sort(shown);
    m_shown.swap(shown);
    // Places are rebuilt before the signal, so that a listener finds place_of() and list_row() in
    // agreement.
    _index_places();
    emit reordered();
}

int RowView::place_of(int list_row) const
{
    if (list_row < 0 || list_row >= int(m_places.size()))
        return -1;
    return m_places[std::size_t(list_row)];
}

std::vector<int> RowView::shown_in_list_order() const
{
    std::vector<int> rows = m_shown;
    if (m_key != SortKey::ListOrder)
        std::sort(rows.begin(), rows.end());
    return rows;
}

bool RowView::all_shown_checked() const
{
    if (!filtering())
        return m_rows.all_checked();
    // With nothing shown, 0 checked would equal a size of 0; the test for empty makes that false.
    return !m_shown.empty() && checked_shown() == size();
}

int RowView::checked_shown() const
{
    // With no filter or search on, no row is held back, so the list's own count serves without a
    // scan.
    if (!filtering())
        return m_rows.checked_count();
    return int(std::count_if(m_shown.begin(), m_shown.end(),
                             [this](int row) { return m_rows.at(row).checked; }));
}

std::vector<int> RowView::checked_shown_rows() const
{
    std::vector<int> rows;
    for (const int row : shown_in_list_order()) {
        if (m_rows.at(row).checked)
            rows.push_back(row);
    }
    return rows;
}

void RowView::_rows_appended(int first, int last)
{
    // The tables grow first because _passes() and the key functions index them by the new row
    // numbers.
    m_places.resize(std::size_t(m_rows.size()), -1);
    m_search_texts.resize(std::size_t(m_rows.size()));
    m_sort_keys.resize(std::size_t(m_rows.size()));
    m_name_keys.resize(std::size_t(m_rows.size()));
    m_tag_counts.resize(std::size_t(m_rows.size()), -1);
    std::vector<int> added;
    for (int row = first; row <= last; ++row) {
        if (_passes(row))
            added.push_back(row);
    }
    // The resize above already marked the new rows hidden with -1, and what is shown has not
    // changed.
    if (added.empty())
        return;
    if (m_key == SortKey::ListOrder && m_order == Qt::AscendingOrder) {
        // New rows come after every row listed: the common case costs nothing.
        for (const int row : added) {
            // The size before the push is the new place: with 5 rows shown, the next one gets
            // place 5.
            m_places[std::size_t(row)] = int(m_shown.size());
            m_shown.push_back(row);
        }
        emit reordered(true);
        return;
    }
    _sort(added);
    std::vector<int> merged;
    merged.reserve(m_shown.size() + added.size());
    std::merge(m_shown.begin(), m_shown.end(), added.begin(), added.end(),
               std::back_inserter(merged), [this](int a, int b) { return _before(a, b); });
    m_shown.swap(merged);
    _index_places();
    emit reordered();
}

void RowView::_rows_changed(int first, int last)
{
    for (int row = first; row <= last && row < int(m_search_texts.size()); ++row) {
        m_search_texts[std::size_t(row)].reset();
        m_sort_keys[std::size_t(row)].reset();
        // -1 means not counted yet, since 0 is a real count for a row without tags.
        m_tag_counts[std::size_t(row)] = -1;
    }
}

void RowView::_forget_all()
{
    const std::size_t count = std::size_t(m_rows.size());
    m_search_texts.assign(count, std::nullopt);
    m_sort_keys.assign(count, std::nullopt);
    m_name_keys.assign(count, std::nullopt);
    m_tag_counts.assign(count, -1);
    m_places.assign(count, -1);
}

bool RowView::_passes(int row)
{
    const RowData &data = m_rows.at(row);
    // The quick filter goes first, so a row it rejects never has its search text built.
    if (!RowFilter::passes(data, m_filter, m_fewer_than, m_rows.limits()))
        return false;
    if (m_query.isEmpty())
        return true;
    std::optional<QString> &text = m_search_texts[std::size_t(row)];
    if (!text)
        text = RowFilter::search_text(data);
    return RowFilter::found(*text, m_query);
}

const QCollatorSortKey &RowView::_name_key(int row)
{
    std::optional<QCollatorSortKey> &key = m_name_keys[std::size_t(row)];
    if (!key)
        key = m_collator.sortKey(RowFilter::file_name(m_rows.at(row).path));
    return *key;
}

const QCollatorSortKey &RowView::_text_key(int row)
{
    std::optional<QCollatorSortKey> &key = m_sort_keys[std::size_t(row)];
    if (!key) {
        const RowData &data = m_rows.at(row);
        const QString text = m_key == SortKey::Folder  ? RowFilter::folder_of(data.path)
                             : m_key == SortKey::Title ? data.title
                                                       : data.description;
        key = m_collator.sortKey(text);
    }
    return *key;
}

int RowView::_tag_count(int row)
{
    int &count = m_tag_counts[std::size_t(row)];
    if (count < 0)
        count = FieldText::count(m_rows.at(row).tags, FieldText::Count::Tags);
    return count;
}

int RowView::_compare(int a, int b)
{
    switch (m_key) {
    case SortKey::ListOrder:
        return a - b;
    case SortKey::FileName:
        // Both references stay good during the comparison: filling a key changes an element in
        // place and does not resize the vector.
        if (const int name = _name_key(a).compare(_name_key(b)); name != 0)
            return name;
        // The same name in two folders: the folders decide, so that the
        // order does not hang on which was added first.
        return m_collator.compare(m_rows.at(a).path, m_rows.at(b).path);
    case SortKey::Folder:
        if (const int folder = _text_key(a).compare(_text_key(b)); folder != 0)
            return folder;
        return _name_key(a).compare(_name_key(b));
    case SortKey::Title:
    case SortKey::Description:
        return _text_key(a).compare(_text_key(b));
    case SortKey::TagCount:
        return _tag_count(a) - _tag_count(b);
    case SortKey::UnsavedFirst:
        // Unsaved gives 0 and saved 1, so an unsaved row against a saved one yields -1 and comes
        // first in ascending order.
        return int(!m_rows.at(a).unsaved()) - int(!m_rows.at(b).unsaved());
    }
    return 0;
}

bool RowView::_before(int a, int b)
{
    // The direction turns the key's result only: two rows 3 and 7 with equal tag counts stay 3, 7
    // when descending. The tie on row number also gives std::sort, which is not stable, one
    // definite result.
    const int by_key = _compare(a, b);
    if (by_key != 0)
        return m_order == Qt::AscendingOrder ? by_key < 0 : by_key > 0;
    // Rows alike by the key keep their list order, either way round.
    return a < b;
}

void RowView::_sort(std::vector<int> &rows)
{
    // Both callers gather rows by counting upwards, so they are in this order already.
    if (m_key == SortKey::ListOrder && m_order == Qt::AscendingOrder)
        return;
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return _before(a, b); });
}

void RowView::_index_places()
{
    // Old places are wiped first, or rows now hidden would keep them. With m_shown {4, 1}, row 4
    // gets place 0, row 1 gets place 1 and the others stay -1.
    std::fill(m_places.begin(), m_places.end(), -1);
    m_places.resize(std::size_t(m_rows.size()), -1);
    for (std::size_t place = 0; place < m_shown.size(); ++place)
        m_places[std::size_t(m_shown[place])] = int(place);
}
