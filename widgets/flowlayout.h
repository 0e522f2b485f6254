#pragma once

#include <QLayout>
#include <QList>

/// Lays its widgets out left to right at their preferred sizes, going on in
/// a new line below when the width runs out, so that in a narrow window every
/// button keeps its whole label rather than being squeezed until the label
/// is cut. The lines are as tall as their tallest widget; a widget is never
/// made smaller than it wants to be. It asks for room for two lines at
/// least: a window's minimum size does not follow a height that depends on
/// its width, so a third line would have no room.
class FlowLayout final : public QLayout
{
    Q_OBJECT

public:
    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    /// Every widget on one line.
    QSize sizeHint() const override;
    /// The widgets on two lines, split where that is narrowest.
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    /// Places the widgets within `rect` (only when `place`), and returns the
    /// height they take.
    int _lay_out(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
};
