#include "widgets/settingsdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

/// The range goes in before the value, so a stored limit outside it shows clamped.
QSpinBox *limit_box(int maximum, int value)
{
    auto *box = new QSpinBox;
    box->setRange(1, maximum);
    box->setValue(value);
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(const Limits &limits, QWidget *parent)
    : QDialog(parent)
    , title_limit(limit_box(5000, limits.title))
    , description_limit(limit_box(5000, limits.description))
    , tags_limit(limit_box(1000, limits.tags))
{
    setWindowTitle(QStringLiteral("Limits"));
    resize(320, 220);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    form->addRow(QStringLiteral("Title"), title_limit);
    form->addRow(QStringLiteral("Description"), description_limit);
    form->addRow(QStringLiteral("Tags"), tags_limit);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    save->setText(QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

Limits SettingsDialog::values() const
{
    return {title_limit->value(), description_limit->value(), tags_limit->value()};
}
