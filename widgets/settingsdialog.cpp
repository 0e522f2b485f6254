#include "widgets/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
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

SettingsDialog::SettingsDialog(const Limits &limits, QWidget *parent, Agency agency)
    : QDialog(parent)
    , title_limit(limit_box(5000, limits.title))
    , description_limit(limit_box(5000, limits.description))
    , tags_limit(limit_box(1000, limits.tags))
    , agency_box(new QComboBox)
    , reopen_last_list(new QCheckBox(QStringLiteral("Reopen the last list at start")))
{
    setWindowTitle(QStringLiteral("Limits"));
    resize(320, 220);

    auto *layout = new QVBoxLayout(this);
    // The preset sits above the numbers it fills, apart from them: it is a
    // shortcut to three numbers, not a fourth setting.
    for (const Agency a : Agencies::ALL)
        agency_box->addItem(Agencies::name(a), int(a));
    // A stored limit beyond a spin box's range shows clamped: the preset
    // follows what the boxes show.
    const Agency shown = Agencies::matches(agency, values()) ? agency : Agency::Custom;
    agency_box->setCurrentIndex(agency_box->findData(int(shown)));
    auto *preset = new QHBoxLayout;
    preset->addWidget(new QLabel(QStringLiteral("Preset")));
    preset->addWidget(agency_box, 1);
    layout->addLayout(preset);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    form->addRow(QStringLiteral("Title"), title_limit);
    form->addRow(QStringLiteral("Description"), description_limit);
    form->addRow(QStringLiteral("Tags"), tags_limit);
    reopen_last_list->setToolTip(
        QStringLiteral("The files listed when Tessarin was closed come back when it starts. "
                       "Unsaved edits kept with \"Keep for next time\" come back either way."));
    layout->addWidget(reopen_last_list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    save->setText(QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(agency_box, &QComboBox::currentIndexChanged, this, &SettingsDialog::_fill_preset);
    for (QSpinBox *box : {title_limit, description_limit, tags_limit})
        connect(box, &QSpinBox::valueChanged, this, &SettingsDialog::_number_changed);
}

Agency SettingsDialog::agency() const
{
    return Agency(agency_box->currentData().toInt());
}

void SettingsDialog::_fill_preset()
{
    const Limits preset = Agencies::with_preset(agency(), values());
    // The boxes pass through limits of neither preset on the way.
    m_filling = true;
    title_limit->setValue(preset.title);
    tags_limit->setValue(preset.tags);
    m_filling = false;
}

void SettingsDialog::_number_changed()
{
    if (!m_filling && !Agencies::matches(agency(), values()))
        agency_box->setCurrentIndex(agency_box->findData(int(Agency::Custom)));
}

Limits SettingsDialog::values() const
{
    return {title_limit->value(), description_limit->value(), tags_limit->value()};
}
