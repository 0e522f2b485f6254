#pragma once

#include "widgets/limits.h"

#include <QRect>

#include <array>

class CounterPlainTextEdit;
class QCheckBox;
class QLabel;
class QWidget;
struct RowData;

/// The five widgets that show one row of the list: check box, thumbnail and
/// the three editors. A set is made once and handed from row to row as the
/// view scrolls; the viewport it is made in owns its widgets.
class RowWidgets final
{
public:
    explicit RowWidgets(QWidget *viewport);

    RowWidgets(const RowWidgets &) = delete;
    RowWidgets &operator=(const RowWidgets &) = delete;

    static constexpr int COLUMNS = 5;
    /// The widget of the column, 0 to COLUMNS - 1.
    QWidget *cell(int column) const;

    /// Shows the row as a set made for it would: every setting, text, counter
    /// and check state comes from the data, nothing from the row shown before.
    void bind(int row, const RowData &data, const Limits &limits);
    /// Brings the widgets of the row shown up to its data after the data
    /// changed under them; an editor whose text is unchanged keeps its cursor.
    void refresh(const RowData &data, const Limits &limits);
    /// Hides the widgets and leaves the set free for another row.
    void release();

    /// The row shown; -1 while the set is free.
    int row() const { return m_row; }
    /// One of the widgets holds the keyboard focus.
    bool holds_focus() const;

    /// The cell rectangle the column's widget was last fitted to; null
    /// while the set is free.
    QRect placed_in(int column) const { return m_placed[std::size_t(column)]; }
    void set_placed_in(int column, const QRect &cell) { m_placed[std::size_t(column)] = cell; }
    /// The viewport scrolled, moving the widgets along with their cells.
    void moved_by(int dx, int dy);

    QCheckBox *const selected;
    QLabel *const thumbnail;
    CounterPlainTextEdit *const title;
    CounterPlainTextEdit *const description;
    CounterPlainTextEdit *const tags;

private:
    int m_row = -1;
    std::array<QRect, COLUMNS> m_placed;
};
