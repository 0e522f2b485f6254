#pragma once

#include <QTableWidget>

#include <vector>

/// A table widget whose header, viewport and scroll bars are clipped to the
/// inside of its rounded border, so that the frame the style sheet draws shows
/// whole and smooth at every corner.
///
/// It also stays quick as rows are appended one by one: Qt's own item view
/// repaints the whole viewport after each inserted row, while here a layout
/// that follows nothing but rows appended out of view leaves the unchanged
/// viewport unpainted.
class RoundedTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    RoundedTableWidget(int rows, int columns, QWidget *parent = nullptr);
    ~RoundedTableWidget() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void doItemsLayout() override;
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

    int _corner_radius = 12;
    /// Disconnected on destruction: see the destructor.
    std::vector<QMetaObject::Connection> _model_connections;

    /// Since the last layout: rows or cells changed below the rows in view,
    /// and something changed that may show in the viewport.
    bool _changed_out_of_view = false;
    bool _changed_in_view = false;
};
