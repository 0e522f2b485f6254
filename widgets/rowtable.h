#pragma once

#include "widgets/limits.h"
#include "widgets/roundedtablewidget.h"
#include "widgets/rowwidgets.h"

#include <memory>
#include <utility>
#include <vector>

class RowList;

/// The image list on screen: one table row per row of the list, with widgets
/// only for the rows in view and a few around them. The sets of widgets are
/// kept and handed from row to row as the view scrolls; each shows its row's
/// data when it takes the row, and writes every edit back to it at once. The
/// table follows the list's signals: nothing needs to tell it that the rows
/// changed.
class RowTable final : public RoundedTableWidget
{
    Q_OBJECT

public:
    static constexpr int COLUMNS = RowWidgets::COLUMNS;
    /// Rows shown beyond each edge of the viewport, so that a short scroll
    /// finds its rows ready.
    static constexpr int NEARBY_ROWS = 2;

    explicit RowTable(RowList &rows, QWidget *parent = nullptr);

    /// The list's columns: the check box and the thumbnail at fixed widths,
    /// the three texts sharing the rest.
    static void lay_out_columns(QTableWidget *table);
    ~RowTable() override;

    /// The widgets showing the row, or null while it is out of view.
    const RowWidgets *widgets_of(int row) const;
    /// Whether a row that was not read offers "Retry reading" now (not
    /// while a job runs).
    void set_reread_enabled(bool enabled) { m_reread_enabled = enabled; }
    /// Scrolls the row into view and gives the widgets that show it.
    const RowWidgets &show_row(int row);

signals:
    /// The rows that have widgets now, those in view and a few around them
    /// (first > last: none).
    void shown_rows_changed(int first, int last);
    /// "Retry reading" was chosen in the context menu of a row that was not read.
    void reread_requested(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateEditorGeometries() override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    /// The rows whose widgets are shown: those in view and NEARBY_ROWS on
    /// either side. Empty (first > last) without rows.
    std::pair<int, int> _shown_range() const;
    /// Takes the number of rows of the list after rows were appended or cleared.
    void _follow_row_count();
    /// The sets showing rows first to last bring their widgets up to the data.
    void _refresh_rows(int first, int last);
    void _take_limits();
    void _take_read_only(bool read_only);
    void _bind_shown_rows();
    RowWidgets *_free_set();
    RowWidgets *_make_set();
    void _warm_up();
    RowWidgets *_set_of(int row) const;
    /// Opens the context menu of a row that was not read; false (nothing
    /// opened) for any other row, whose cells keep menus of their own.
    bool _open_row_menu(int row, const QPoint &global_pos);
    void _place(RowWidgets &set, QStyleOptionViewItem &option);

    RowList &m_rows;
    std::vector<std::unique_ptr<RowWidgets>> m_sets;
    /// Set while widgets take a row's data, so that it is not written back.
    bool m_binding = false;
    /// Placements done so far.
    unsigned m_placements = 0;
    std::pair<int, int> m_announced_range{0, -1};
    bool m_warmed_up = false;
    bool m_reread_enabled = true;
};
