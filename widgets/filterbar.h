#pragma once

#include "core/rowfilter.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;
class RowView;

/// The row above the list that finds the rows needing work: a search field,
/// a quick filter (with its number for "Fewer than N tags"), the order of
/// the list and the height of its rows. It drives the view, and follows it
/// when the order is chosen elsewhere (a click on a column's header).
class FilterBar final : public QWidget
{
    Q_OBJECT

public:
    /// The row heights offered, in pixels, and their names.
    static constexpr int ROW_HEIGHTS[] = {76, 110, 160};

    explicit FilterBar(RowView &view, QWidget *parent = nullptr);

    /// Takes the remembered number and row height without announcing them.
    void restore(int fewer_tags, int row_height);
    /// Puts the keyboard focus in the search field, its text selected.
    void focus_search();

    QLineEdit *const search;
    QComboBox *const quick_filter;
    QSpinBox *const fewer_tags;
    QComboBox *const sort;
    QComboBox *const row_height;

signals:
    void fewer_tags_changed(int tags);
    void row_height_chosen(int height);

private:
    void _follow_sort();

    RowView &m_view;
};
