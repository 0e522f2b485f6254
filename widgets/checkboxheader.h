#pragma once

#include <QHeaderView>

/// A header painted in the program's dark colours, with rounded outer corners
/// and a select-all check box in its first section. The other sections sort
/// when clicked (with the sort indicator shown), and show the sort's arrow.
class CheckBoxHeader final : public QHeaderView
{
    Q_OBJECT

public:
    CheckBoxHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool is_checked() const { return _checked; }

    /// Sets the check box; a change repaints the header, and emits
    /// select_all_changed only when `emit_signal` is set.
    void set_checked(bool checked, bool emit_signal = false);

    /// The section whose arrow shows the list's order; -1: none (the order
    /// the files were added in, or one no column stands for).
    void set_sort_section(int section, Qt::SortOrder order = Qt::AscendingOrder);
    int sort_section() const { return m_sort_section; }
    Qt::SortOrder sort_order() const { return m_sort_order; }

signals:
    /// The user toggled the header check box.
    void select_all_changed(bool checked);
    /// The user clicked a section other than the first to sort by it.
    void sort_requested(int section, Qt::SortOrder order);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QRect _indicator_rect(const QRect &section) const;
    void _paint_sort_arrow(QPainter *painter, const QRect &section) const;

    bool _checked = false;
    int m_sort_section = -1;
    Qt::SortOrder m_sort_order = Qt::AscendingOrder;
};
