#pragma once

#include <QDialog>

/// The notice shown at the first start: the user accepts the terms of use or
/// leaves the program. Accepting gives QDialog::Accepted; "Exit App", Escape
/// and closing the window give QDialog::Rejected.
class DisclaimerDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit DisclaimerDialog(QWidget *parent);
};
