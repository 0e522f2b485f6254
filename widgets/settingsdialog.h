#pragma once

#include "widgets/limits.h"

#include <QDialog>

class QSpinBox;

/// Lets the user change the title, description and tags limits.
class SettingsDialog final : public QDialog
{
    Q_OBJECT

public:
    SettingsDialog(const Limits &limits, QWidget *parent = nullptr);

    /// The limits as the three spin boxes now show them.
    Limits values() const;

    QSpinBox *const title_limit;
    QSpinBox *const description_limit;
    QSpinBox *const tags_limit;
};
