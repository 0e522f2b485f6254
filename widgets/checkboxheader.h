#pragma once

#include <QHeaderView>

/// A header painted in the program's dark colours, with rounded outer corners
/// and a select-all check box in its first section.
class CheckBoxHeader final : public QHeaderView
{
    Q_OBJECT

public:
    CheckBoxHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool is_checked() const { return _checked; }

    /// Sets the check box; a change repaints the header, and emits
    /// select_all_changed only when `emit_signal` is set.
    void set_checked(bool checked, bool emit_signal = false);

signals:
    /// The user toggled the header check box.
    void select_all_changed(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QRect _indicator_rect(const QRect &section) const;

    bool _checked = false;
};
