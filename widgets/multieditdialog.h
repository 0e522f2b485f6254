#pragma once

#include "core/limits.h"
#include "core/multiedit.h"

#include <QDialog>

#include <functional>

class CounterPlainTextEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

/// Asks for what to do to every checked row: for each field a mode ("Keep",
/// the default, or "Replace"; the tags also "Add" and "Remove") and a text.
/// A field kept shows its editor disabled. The Apply button names what the
/// edit does and to how many rows ("Replace titles, add tags to 3 files");
/// with nothing to do it says so and cannot be pressed.
class MultiEditDialog final : public QDialog
{
    Q_OBJECT

public:
    /// How many rows an edit would change; none given: a button with
    /// something to do says only "Apply".
    using ChangeCount = std::function<int(const MultiEdit &)>;

    /// With `shown_rows` the edit is limited to the rows a search or filter
    /// shows, and the Apply button says so.
    MultiEditDialog(const Limits &limits, QWidget *parent = nullptr, ChangeCount changes = {},
                    bool shown_rows = false);

    /// The modes and the three texts exactly as typed: nothing is trimmed or
    /// reformatted.
    MultiEdit values() const;
    /// Chooses the three modes, as the user would in the mode boxes.
    void set_modes(MultiEdit::Mode title, MultiEdit::Mode description, MultiEdit::Mode tags);

    /// Names the rows that could not take every added tag within the limit.
    static void tell_not_all_added(QWidget *parent, const QStringList &paths, int tag_limit);

    CounterPlainTextEdit *const title_edit;
    CounterPlainTextEdit *const description_edit;
    CounterPlainTextEdit *const tags_edit;
    QComboBox *const title_mode;
    QComboBox *const description_mode;
    QComboBox *const tags_mode;
    /// "Remove duplicate tags": each row keeps the first of a repeated tag.
    QCheckBox *const remove_duplicates;
    QPushButton *apply_button = nullptr;

private:
    void update_state();

    ChangeCount m_changes;
    bool m_shown_rows = false;
};
