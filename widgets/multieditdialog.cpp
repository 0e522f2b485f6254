#include "widgets/multieditdialog.h"

#include "widgets/counterplaintextedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Mode = MultiEdit::Mode;

QComboBox *mode_box(bool tags)
{
    auto *box = new QComboBox;
    // Keep comes first and is chosen: a field changes only when the user
    // says so.
    box->addItem(QStringLiteral("Keep"), int(Mode::Keep));
    box->addItem(QStringLiteral("Replace"), int(Mode::Replace));
    if (tags) {
        box->addItem(QStringLiteral("Add"), int(Mode::Add));
        box->addItem(QStringLiteral("Remove"), int(Mode::Remove));
    }
    box->setToolTip(tags ? QStringLiteral("Keep: each row keeps its own tags.\n"
                                          "Replace: every checked row gets these tags (none "
                                          "clears them).\n"
                                          "Add: these tags are added to each row's own.\n"
                                          "Remove: these tags are taken out of each row.")
                         : QStringLiteral("Keep: each row keeps its own.\nReplace: every "
                                          "checked row gets this text (empty clears it)."));
    return box;
}

Mode mode_of(const QComboBox *box)
{
    return Mode(box->currentData().toInt());
}

// The field's name with its mode under it, in the form's label column.
QWidget *label_with_mode(const QString &name, QComboBox *mode)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("fieldModeCell"));
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(name));
    column->addWidget(mode);
    column->addStretch(1);
    return cell;
}
// What the edit does, field by field, as the Apply button names it: "clear
// titles", "add tags". `joint` takes the word that ties the last action to
// the rows it acts on. Empty when the edit changes nothing.
QStringList actions_of(const MultiEdit &edit, QString *joint)
{
    QStringList actions;
    const auto name = [&actions, joint](const QString &action, const QString &to) {
        actions << action;
        *joint = to;
    };
    const QString of = QStringLiteral("of");
    // Save writes texts trimmed: a text of spaces clears the field too.
    if (edit.title_mode == Mode::Replace)
        name(edit.title.trimmed().isEmpty() ? QStringLiteral("clear titles")
                                            : QStringLiteral("replace titles"),
             of);
    if (edit.description_mode == Mode::Replace)
        name(edit.description.trimmed().isEmpty() ? QStringLiteral("clear descriptions")
                                                  : QStringLiteral("replace descriptions"),
             of);
    // Adding or removing no tag is no action at all.
    const bool no_tags = tags_of(edit.tags).isEmpty();
    switch (edit.tags_mode) {
    case Mode::Replace:
        name(no_tags ? QStringLiteral("clear tags") : QStringLiteral("replace tags"), of);
        break;
    case Mode::Add:
        if (!no_tags)
            name(QStringLiteral("add tags"), QStringLiteral("to"));
        break;
    case Mode::Remove:
        if (!no_tags)
            name(QStringLiteral("remove tags"), QStringLiteral("from"));
        break;
    case Mode::Keep:
        break;
    }
    // Replaced tags hold no repeats already: the option adds nothing to say.
    if (edit.remove_duplicate_tags && edit.tags_mode != Mode::Replace)
        name(QStringLiteral("remove duplicate tags"), QStringLiteral("from"));
    return actions;
}

} // namespace

MultiEditDialog::MultiEditDialog(const Limits &limits, QWidget *parent, ChangeCount changes,
                                 bool shown_rows)
    : QDialog(parent)
    , title_edit(new CounterPlainTextEdit(QStringLiteral("chars"), limits.title))
    , description_edit(new CounterPlainTextEdit(QStringLiteral("chars"), limits.description))
    , tags_edit(new CounterPlainTextEdit(QStringLiteral("tags"), limits.tags))
    , title_mode(mode_box(false))
    , description_mode(mode_box(false))
    , tags_mode(mode_box(true))
    , remove_duplicates(new QCheckBox(QStringLiteral("Remove duplicate tags")))
    , m_changes(std::move(changes))
    , m_shown_rows(shown_rows)
{
    setWindowTitle(QStringLiteral("Multi Edit"));
    resize(560, 360);

    title_edit->setFixedHeight(90);
    description_edit->setFixedHeight(90);
    tags_edit->setFixedHeight(120);
    tags_edit->setPlaceholderText(QStringLiteral("tag1, tag2, tag3"));

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    form->addRow(label_with_mode(QStringLiteral("Title"), title_mode), title_edit);
    form->addRow(label_with_mode(QStringLiteral("Description"), description_mode),
                 description_edit);
    form->addRow(label_with_mode(QStringLiteral("Tags"), tags_mode), tags_edit);
    remove_duplicates->setToolTip(
        QStringLiteral("Each row keeps the first of every tag it holds more than once, in any "
                       "letter case."));
    // Below the form rather than in it: it acts on each row's tags whatever
    // the tags mode, the dialog's tags text aside.
    layout->addWidget(remove_duplicates);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    apply_button = buttons->button(QDialogButtonBox::Apply);
    // A button of the Apply role does not make the box emit accepted.
    connect(apply_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (QComboBox *box : {title_mode, description_mode, tags_mode})
        connect(box, &QComboBox::currentIndexChanged, this, &MultiEditDialog::update_state);
    connect(remove_duplicates, &QCheckBox::toggled, this, &MultiEditDialog::update_state);
    for (CounterPlainTextEdit *edit : {title_edit, description_edit, tags_edit})
        connect(edit, &CounterPlainTextEdit::textChanged, this, &MultiEditDialog::update_state);
    update_state();
}

MultiEdit MultiEditDialog::values() const
{
    MultiEdit edit;
    edit.title_mode = mode_of(title_mode);
    edit.description_mode = mode_of(description_mode);
    edit.tags_mode = mode_of(tags_mode);
    edit.title = title_edit->text();
    edit.description = description_edit->text();
    edit.tags = tags_edit->text();
    edit.remove_duplicate_tags = remove_duplicates->isChecked();
    return edit;
}

void MultiEditDialog::set_modes(Mode title, Mode description, Mode tags)
{
    title_mode->setCurrentIndex(title_mode->findData(int(title)));
    description_mode->setCurrentIndex(description_mode->findData(int(description)));
    tags_mode->setCurrentIndex(tags_mode->findData(int(tags)));
}

void MultiEditDialog::update_state()
{
    // A field left as each row has it takes no text: its editor is greyed.
    title_edit->setEnabled(mode_of(title_mode) != Mode::Keep);
    description_edit->setEnabled(mode_of(description_mode) != Mode::Keep);
    tags_edit->setEnabled(mode_of(tags_mode) != Mode::Keep);

    const MultiEdit edit = values();
    QString joint;
    const QStringList actions = actions_of(edit, &joint);
    if (actions.isEmpty()) {
        apply_button->setText(QStringLiteral("Nothing to change"));
        apply_button->setEnabled(false);
        return;
    }
    if (!m_changes) {
        apply_button->setText(QStringLiteral("Apply"));
        apply_button->setEnabled(true);
        return;
    }
    const int rows = m_changes(edit);
    QString said = actions.join(QStringLiteral(", "));
    said[0] = said[0].toUpper();
    const QString which = m_shown_rows ? (rows == 1 ? QStringLiteral("1 shown row")
                                                    : QStringLiteral("%1 shown rows").arg(rows))
                                       : (rows == 1 ? QStringLiteral("1 file")
                                                    : QStringLiteral("%1 files").arg(rows));
    apply_button->setText(QStringLiteral("%1 %2 %3").arg(said, joint, which));
    // Rows that hold the edit's outcome already leave nothing to apply.
    apply_button->setEnabled(rows > 0);
}

void MultiEditDialog::tell_not_all_added(QWidget *parent, const QStringList &paths, int tag_limit)
{
    constexpr int SHOWN = 10;
    QString text = QStringLiteral("%1 of the checked files could not take every added tag: "
                                  "they would hold more than %2 tags. They took as many as "
                                  "fit:\n\n")
                       .arg(paths.size())
                       .arg(tag_limit);
    text += paths.mid(0, SHOWN).join(QLatin1Char('\n'));
    if (paths.size() > SHOWN)
        text += QStringLiteral("\n\n%1 more.").arg(paths.size() - SHOWN);
    QMessageBox::information(parent, QStringLiteral("Multi Edit"), text);
}
