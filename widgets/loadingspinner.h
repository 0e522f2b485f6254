#pragma once

#include <QWidget>

/// A small white arc that turns as its angle is advanced.
class LoadingSpinner final : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingSpinner(QWidget *parent = nullptr);

    /// Stores the angle modulo 360, in 0..359 also for negative degrees, and repaints.
    void set_angle(int degrees);
    int angle() const { return _angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _angle = 0;
};
