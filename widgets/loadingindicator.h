#pragma once

#include <QObject>

class LoadingSpinner;
class QLabel;
class QTimer;

/// The footer's sign that a job works: a turning spinner and how many of the
/// job's files are done ("12 of 200"). The widgets are placed by the window.
class LoadingIndicator final : public QObject
{
    Q_OBJECT

public:
    explicit LoadingIndicator(QObject *parent = nullptr);

    /// Shows the spinner and "0 of total" (a total of at least 1) and turns.
    void start(int total);
    /// Shows `done` files of the total, kept within 0 and the total.
    void update(int done);
    /// Hides both and stops turning.
    void stop();
    /// One turn of 24 degrees, on every tick of the timer.
    void advance();

    int total() const { return m_total; }
    int done() const { return m_done; }
    int angle() const { return m_angle; }

    LoadingSpinner *const spinner;
    QLabel *const count;
    QTimer *const timer;

private:
    int m_total = 0;
    int m_done = 0;
    int m_angle = 0;
};
