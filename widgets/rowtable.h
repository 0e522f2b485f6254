#pragma once

#include "core/limits.h"
#include "widgets/roundedtablewidget.h"
#include "widgets/rowwidgets.h"

#include <memory>
#include <utility>
#include <vector>

class QAction;
class RowList;
class RowView;
class SpellChecker;
class TagIndex;

/// The image list on screen: one table row per row the view shows, with widgets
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

    /// Rows that are shown, and in which order, is the view's to say.
    RowTable(RowList &rows, RowView &view, QWidget *parent = nullptr);

    /// The list's columns: the check box and the thumbnail at fixed widths,
    /// the three texts sharing the rest.
    static void lay_out_columns(QTableWidget *table);
    ~RowTable() override;

    /// The widgets showing the list row, or null while it is out of view.
    const RowWidgets *widgets_of(int row) const;
    /// The list row of the current cell; -1 without one.
    int current_row() const;
    /// The list rows selected (clicked), in list order.
    std::vector<int> selected_rows() const;
    /// "Remove from list", on the Delete key while the table has the focus
    /// and no editor takes the key; remove_requested() says it was given.
    QAction *remove_action() const { return m_remove_action; }
    /// The height of every row, which the user chooses.
    void set_row_height(int height);
    int row_height() const;
    /// Files are dragged over the table: it says what a drop does.
    void set_drop_hint(bool shown);
    /// Whether a row that was not read offers "Retry reading" now (not
    /// while a job runs).
    void set_reread_enabled(bool enabled) { m_reread_enabled = enabled; }
    /// The tags editors complete tags from `source`, which outlives the table.
    void set_tag_source(const TagIndex *source);
    /// The editors check their spelling with `checker`, which outlives the table.
    void set_spell_checker(SpellChecker *checker);
    /// The fewest tags the chosen agency takes, for the tags counters; 0: none.
    void set_min_tags(int min_tags);
    /// Scrolls the row into view and gives the widgets that show it.
    const RowWidgets &show_row(int row);

signals:
    /// The rows that have widgets now, those in view and a few around them
    /// (first > last: none).
    void shown_rows_changed(int first, int last);
    /// "Retry reading" was chosen in the context menu of a row that was not read.
    void reread_requested(int row);
    /// "Remove from list" was chosen: the checked rows shown go, or the
    /// current one when none is checked.
    void remove_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateEditorGeometries() override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    /// The rows whose widgets are shown: those in view and NEARBY_ROWS on
    /// either side. Empty (first > last) without rows.
    std::pair<int, int> _shown_range() const;
    /// Takes the rows the view shows after they changed.
    void _follow_view(bool only_appended);
    /// Tells which list rows are in view, for their thumbnails to go first.
    void _announce_shown(int first, int last);
    /// The set showing the row at this table place, or null.
    RowWidgets *_set_at(int place) const;
    /// A box clicked: with Shift, every row shown between it and the box
    /// clicked before takes its state.
    void _box_toggled(const RowWidgets &set, bool checked);
    /// The row of a focused editor grows to show its whole text; the row
    /// that grew before shrinks back.
    void _grow_for(const RowWidgets *set);
    void _shrink_grown_row();
    /// The sets showing rows first to last bring their widgets up to the data.
    void _refresh_rows(int first, int last);
    void _take_limits();
    void _take_read_only(bool read_only);
    void _bind_shown_rows();
    RowWidgets *_free_set();
    RowWidgets *_make_set();
    void _warm_up();
    RowWidgets *_set_of(int row) const;
    /// Opens the context menu of the row. `from_editor`: an editor was
    /// clicked, which keeps its own text menu unless its row was not read
    /// (false: nothing opened).
    bool _open_row_menu(int row, const QPoint &global_pos, bool from_editor);
    /// Puts the set's widgets in the cells of the row shown at `place`: those
    /// in view shown there, the others hidden.
    void _place_at(RowWidgets &set, int place, QStyleOptionViewItem &option);
    /// The same for the row the set is bound to.
    void _place(RowWidgets &set, QStyleOptionViewItem &option);

    RowList &m_rows;
    RowView &m_view;
    QAction *m_remove_action;
    /// The box clicked last (its list row), where a Shift-click range starts.
    int m_range_anchor = -1;
    /// Shift was held as a box was clicked.
    bool m_shift_click = false;
    /// The list row grown to show a focused editor's whole text; -1 none.
    int m_grown_row = -1;
    /// The table row that grew for it, as the header knows it.
    int m_grown_place = -1;
    bool m_drop_hint = false;
    std::vector<std::unique_ptr<RowWidgets>> m_sets;
    /// Set while widgets take a row's data, so that it is not written back.
    bool m_binding = false;
    /// Placements done so far.
    unsigned m_placements = 0;
    std::pair<int, int> m_announced_range{0, -1};
    bool m_warmed_up = false;
    bool m_reread_enabled = true;
    const TagIndex *m_tag_source = nullptr;
    int m_min_tags = 0;
    SpellChecker *m_spell_checker = nullptr;
};
