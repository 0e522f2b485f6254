#pragma once

#include <QTableWidget>

#include <utility>
#include <vector>

/// A table widget whose header, viewport and scroll bars are clipped to the
/// inside of its rounded border, so that the frame the style sheet draws shows
/// whole and smooth at every corner.
///
/// It also stays quick with thousands of rows of cell widgets. Qt's own item
/// view moves and shows every cell widget of every row on each layout, and
/// repaints the whole viewport after each inserted row; so each new row would
/// cost more than the last, and every row would cost a repaint of the rows in
/// view. Here only the rows in view and a few around them have their widgets
/// placed and shown; the others are hidden as soon as they are set in their
/// cells and wait until they are scrolled into view. A layout that follows
/// nothing but rows appended out of view leaves the unchanged viewport
/// unpainted.
class RoundedTableWidget final : public QTableWidget
{
    Q_OBJECT

public:
    RoundedTableWidget(int rows, int columns, QWidget *parent = nullptr);
    ~RoundedTableWidget() override;

    /// Rows placed beyond each edge of the viewport, so that a short scroll
    /// finds its rows ready.
    static constexpr int NEARBY_ROWS = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void doItemsLayout() override;
    void updateEditorGeometries() override;
    void dataChanged(const QModelIndex &top_left, const QModelIndex &bottom_right,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    /// Clips every part laid over the frame to the inside of the rounded border.
    void _apply_round_mask();
    void _watch_part(QObject *child);
    QRegion _inside_frame() const;
    void _fit_to_outline(QWidget *part);
    bool _starts_below_view(int row) const;
    void _note_change(bool out_of_view);
    void _rows_moved();
    /// The rows, by visual index, whose widgets are placed and shown: those
    /// in view and NEARBY_ROWS on either side. Empty (first > last) without rows.
    std::pair<int, int> _placement_range() const;
    bool _row_holds_focus(int row) const;
    void _hide_row_widgets(int row);
    void _place_row_widgets(int row, QStyleOptionViewItem &option);

    int _corner_radius = 12;
    /// Disconnected on destruction: see the destructor.
    std::vector<QMetaObject::Connection> _model_connections;

    /// Rows whose widgets the last placement showed.
    std::vector<int> _shown_rows;
    /// Rows in or near view that got a cell widget since then.
    std::vector<int> _new_widget_rows;
    /// Row numbers have moved (rows inserted in the middle, removed, sorted):
    /// the next placement looks at every row once.
    bool _recheck_all_rows = false;

    /// Placements done so far.
    unsigned _placements = 0;

    /// Since the last layout: rows or cells changed below the rows in view,
    /// and something changed that may show in the viewport.
    bool _changed_out_of_view = false;
    bool _changed_in_view = false;
};
