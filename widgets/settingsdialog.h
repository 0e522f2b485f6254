#pragma once

#include "core/agency.h"
#include "core/limits.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

/// Lets the user change the title, description and tags limits, by hand or
/// from an agency's preset, and whether the last list comes back at start.
class SettingsDialog final : public QDialog
{
    Q_OBJECT

public:
    /// `agency` is the preset chosen before; it shows only while the limits
    /// still hold its numbers, else the preset shows "Custom".
    SettingsDialog(const Limits &limits, QWidget *parent = nullptr, Agency agency = Agency::Custom);

    /// The limits as the three spin boxes now show them.
    Limits values() const;
    /// The preset the combo shows.
    Agency agency() const;

    QSpinBox *const title_limit;
    QSpinBox *const description_limit;
    QSpinBox *const tags_limit;
    /// "Adobe Stock", "Shutterstock" or "Custom": choosing an agency fills
    /// its title and tag limits; changing a number away from it shows "Custom".
    QComboBox *const agency_box;
    /// "Reopen the last list at start"; unchecked until the caller sets it.
    QCheckBox *const reopen_last_list;

private:
    void _fill_preset();
    void _number_changed();

    bool m_filling = false;
};
