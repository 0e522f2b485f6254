#pragma once

#include <QTableWidget>

/// A table widget clipped to a rounded outline, so that its frame, header,
/// scroll bars and cell widgets all follow the rounded corners of its border.
class RoundedTableWidget final : public QTableWidget {
    Q_OBJECT

public:
    RoundedTableWidget(int rows, int columns, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _apply_round_mask();

    int _corner_radius = 12;
};
