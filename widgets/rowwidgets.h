#pragma once

#include "core/limits.h"

#include <QRect>

#include <array>

class CounterPlainTextEdit;
class QCheckBox;
class QWidget;
class ThumbnailCell;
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
    /// With `read_only` the editors take no edits, whatever the row.
    void bind(int row, const RowData &data, const Limits &limits, bool read_only);
    /// Brings the widgets of the row shown up to its data after the data
    /// changed under them; an editor whose text is unchanged keeps its cursor.
    void refresh(const RowData &data, const Limits &limits);
    /// The editors count against the new limits, cutting as any editor would.
    void take_limits(const Limits &limits);
    /// Makes the editors read-only, or editable again unless the row was
    /// never read.
    void set_read_only(bool read_only);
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
    ThumbnailCell *const thumbnail;
    CounterPlainTextEdit *const title;
    CounterPlainTextEdit *const description;
    CounterPlainTextEdit *const tags;

private:
    /// Gives the editors the row's read state: placeholder, tool tip and
    /// whether they take edits.
    void _show_read_state(const RowData &data);
    /// Gives the editors the marks only the row knows (places that disagree,
    /// a conflict, a leftover file) and marks the row whose texts differ
    /// from its file.
    void _show_marks(const RowData &data);
    void _apply_read_only();

    int m_row = -1;
    /// The list is read-only (a save runs).
    bool m_read_only = false;
    /// The row shown was never read.
    bool m_unread = false;
    /// Its file was not found.
    bool m_gone = false;
    /// The limits the row is shown against: Save writes a value cut to them,
    /// and the tooltip tells what of it IPTC can hold.
    Limits m_limits = DEFAULT_LIMITS;
    std::array<QRect, COLUMNS> m_placed;
};
