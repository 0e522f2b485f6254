#pragma once

#include "core/rowfilter.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class RowList;

/// Which rows of the list are shown, and in what order: the rows that pass
/// the search and the quick filter, sorted by the chosen key. It only ever
/// orders what is shown; the list itself, and so what Save writes and its
/// report, keeps the order the files were added in.
///
/// The rows shown are chosen again when the search, the filter or the order
/// changes, and when rows come or go; an edit does not make its row vanish
/// or move under the user's hands (it is chosen again at the next of those).
class RowView final : public QObject
{
    Q_OBJECT

public:
    explicit RowView(const RowList &rows, QObject *parent = nullptr);

    void set_sort(SortKey key, Qt::SortOrder order = Qt::AscendingOrder);
    SortKey sort_key() const { return m_key; }
    Qt::SortOrder sort_order() const { return m_order; }
    /// Words to find in file names, titles, descriptions and tags, in any
    /// letter case and with or without accents.
    void set_search(const QString &text);
    const QString &search() const { return m_search; }
    void set_filter(QuickFilter filter);
    QuickFilter filter() const { return m_filter; }
    /// The number of the "fewer than N tags" filter.
    void set_fewer_than(int tags);
    int fewer_than() const { return m_fewer_than; }
    /// A search or a quick filter is on: some rows may be hidden.
    bool filtering() const { return m_filter != QuickFilter::None || !m_query.isEmpty(); }

    /// Chooses the rows shown again, by the search, filter and order in force.
    void refresh();

    /// Rows shown.
    int size() const { return int(m_shown.size()); }
    /// The list row shown at this place.
    int list_row(int place) const { return m_shown[std::size_t(place)]; }
    /// Where the list row is shown; -1 when it is hidden.
    int place_of(int list_row) const;
    /// The list rows shown, in the order shown.
    const std::vector<int> &shown() const { return m_shown; }
    /// The rows shown, in list order: what the select-all box, multi edit
    /// and removal work on while a filter is on.
    std::vector<int> shown_in_list_order() const;
    /// Every row shown is checked (and one is shown at least).
    bool all_shown_checked() const;
    /// Rows shown that are checked.
    int checked_shown() const;
    /// The checked rows shown, in list order.
    std::vector<int> checked_shown_rows() const;

signals:
    /// Rows were taken out of the list, put back or cleared: every list row
    /// number held until now is void. reordered() follows.
    void renumbered();
    /// The rows shown, or their order, changed; `only_appended`: rows were
    /// only added after those shown, which keep their places.
    void reordered(bool only_appended = false);
    /// Another key or direction was chosen.
    void sort_changed();

private:
    void _rows_appended(int first, int last);
    void _rows_changed(int first, int last);
    void _forget_all();
    bool _passes(int row);
    /// Rows a and b by the key alone: negative, zero or positive.
    int _compare(int a, int b);
    /// Whether list row a comes before list row b in the order chosen; rows
    /// alike by the key keep their list order.
    bool _before(int a, int b);
    void _sort(std::vector<int> &rows);
    void _index_places();
    const QCollatorSortKey &_name_key(int row);
    /// The key of the text the order compares: folder, title or description.
    const QCollatorSortKey &_text_key(int row);
    int _tag_count(int row);

    const RowList &m_rows;
    SortKey m_key = SortKey::ListOrder;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    QString m_search;
    QString m_query; ///< m_search folded and trimmed
    QuickFilter m_filter = QuickFilter::None;
    int m_fewer_than = 10;
    std::vector<int> m_shown;
    /// Place of each list row, -1 hidden.
    std::vector<int> m_places;
    /// Per list row, what a search looks in and what the order compares,
    /// made when first needed and dropped when the row changes.
    std::vector<std::optional<QString>> m_search_texts;
    std::vector<std::optional<QCollatorSortKey>> m_sort_keys;
    std::vector<std::optional<QCollatorSortKey>> m_name_keys;
    std::vector<int> m_tag_counts;
    QCollator m_collator;
};
