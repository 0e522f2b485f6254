#pragma once

#include <QScrollBar>

/// A scroll bar that repaints on a change of its range only when that moves
/// or resizes its handle or enables or disables an arrow. A list that grows
/// by one row at a time changes the range at each row, and repainting the
/// bar repaints the rounded frame and window behind it, while once the handle
/// is at its smallest and at the top nothing on screen changes.
class SteadyScrollBar final : public QScrollBar
{
    Q_OBJECT

public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    /// What a range affects on screen.
    struct Look {
        QRect handle;
        bool at_minimum = false;
        bool at_maximum = false;
        bool operator==(const Look &o) const
        {
            return handle == o.handle && at_minimum == o.at_minimum && at_maximum == o.at_maximum;
        }
    };
    Look _look() const;

    /// What the last paint showed; no handle before the first.
    Look m_painted;
};
