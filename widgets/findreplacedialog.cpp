/*
 * Lets the user describe a replacement, shows what it would do and then carries it out. Each edit
 * of the form runs update_preview(), which turns the form into a query, works out the rows in
 * scope and stores the resulting plan; apply() hands that stored plan to the list. Changes in the
 * list only set m_stale, so apply() must look at that flag before it trusts the plan. If planning
 * again gives the user something different to read, the dialog stays open for another decision.
 */
#include "widgets/findreplacedialog.h"

#include "core/rowview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindReplaceDialog::FindReplaceDialog(RowList &rows, const RowView &view, QWidget *parent)
    : QDialog(parent)
    , find_edit(new QLineEdit)
    , replace_edit(new QLineEdit)
    , titles_box(new QCheckBox(QStringLiteral("Titles")))
    , descriptions_box(new QCheckBox(QStringLiteral("Descriptions")))
    , tags_box(new QCheckBox(QStringLiteral("Tags")))
    , whole_words_box(new QCheckBox(QStringLiteral("Whole words")))
    , match_case_box(new QCheckBox(QStringLiteral("Match case")))
    , scope_label(new QLabel)
    , preview_label(new QLabel)
    , cut_label(new QLabel)
    , m_rows(rows)
    , m_view(view)
{
    setWindowTitle(QStringLiteral("Find and Replace"));
    // Only the width is chosen here; the layout's minimum decides the height.
    resize(480, 0);

    find_edit->setPlaceholderText(QStringLiteral("Text, or a whole tag"));
    replace_edit->setPlaceholderText(QStringLiteral("Empty: removes a tag, deletes a text"));
    // Ticked before the boxes are connected, so the plan is not made once per box while the dialog
    // is still being built.
    for (QCheckBox *box : {titles_box, descriptions_box, tags_box})
        box->setChecked(true);
    tags_box->setToolTip(QStringLiteral("In tags a whole tag is renamed, in any letter case; "
                                        "an empty replacement removes it. A tag the row holds "
                                        "already is not added twice."));
    whole_words_box->setToolTip(QStringLiteral("Titles and descriptions: only where the text "
                                               "is not part of a longer word."));
    cut_label->setObjectName(QStringLiteral("cutWarning"));
    cut_label->setStyleSheet(QStringLiteral("color: #ffb454;"));
    cut_label->hide();
    preview_label->setWordWrap(true);
    cut_label->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Find"), find_edit);
    form->addRow(QStringLiteral("Replace with"), replace_edit);
    auto *where = new QHBoxLayout;
    for (QCheckBox *box : {titles_box, descriptions_box, tags_box})
        where->addWidget(box);
    where->addStretch(1);
    form->addRow(QStringLiteral("Look in"), where);
    auto *how = new QHBoxLayout;
    how->addWidget(whole_words_box);
    how->addWidget(match_case_box);
    how->addStretch(1);
    form->addRow(QStringLiteral("Texts"), how);
    layout->addLayout(form);
    layout->addWidget(scope_label);
    layout->addWidget(preview_label);
    layout->addWidget(cut_label);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    apply_button = buttons->button(QDialogButtonBox::Apply);
    apply_button->setText(QStringLiteral("Apply"));
    // The Apply role triggers neither accepted nor rejected in a button box, so the button's own
    // click is connected.
    connect(apply_button, &QPushButton::clicked, this, &FindReplaceDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (QLineEdit *edit : {find_edit, replace_edit})
        connect(edit, &QLineEdit::textChanged, this, &FindReplaceDialog::update_preview);
    for (QCheckBox *box : {titles_box, descriptions_box, tags_box, whole_words_box, match_case_box})
        connect(box, &QCheckBox::toggled, this, &FindReplaceDialog::update_preview);
    // Planning again on every change of the list would cost a pass over all
    // rows for each thumbnail that arrives; the plan is only marked stale,
    // and Apply plans again before it changes anything.
    const auto stale = [this] { m_stale = true; };
    // These handlers leave the labels and the button as they are, so the preview may describe an
    // older list until the next edit or Apply.
    connect(&m_rows, &RowList::rows_appended, this, stale);
    connect(&m_rows, &RowList::rows_changed, this, stale);
    connect(&m_rows, &RowList::rows_renumbered, this, stale);
    connect(&m_rows, &RowList::cleared, this, stale);
    connect(&m_rows, &RowList::limits_changed, this, stale);
    connect(&m_rows, &RowList::check_state_changed, this, stale);
    // The exception to marking stale: the Apply button depends on this state and has to follow it
    // at once.
    connect(&m_rows, &RowList::read_only_changed, this, &FindReplaceDialog::update_preview);
    // Fills the labels and sets the button's state for the empty form; nothing has triggered the
    // handler yet.
    update_preview();
}

ReplaceQuery FindReplaceDialog::query() const
{
    ReplaceQuery query;
    query.find = find_edit->text();
    query.replacement = replace_edit->text();
    // The order is titles, descriptions, tags; update_preview() relies on it when it reads the
    // first two as the texts.
    query.fields = {titles_box->isChecked(), descriptions_box->isChecked(), tags_box->isChecked()};
    query.whole_words = whole_words_box->isChecked();
    query.match_case = match_case_box->isChecked();
    return query;
}

void FindReplaceDialog::update_preview()
{
    // Cleared because the plan made below is built from the rows as they are now.
    m_stale = false;
    const ReplaceQuery wanted = query();
    // The two options are about texts; tags are matched whole, in any case.
    const bool texts = wanted.fields[0] || wanted.fields[1];
    // Disabled boxes keep their ticks, and query() still passes them on; with only Tags ticked
    // they are greyed out, not reset.
    whole_words_box->setEnabled(texts);
    match_case_box->setEnabled(texts);

    std::vector<int> shown;
    // Null and an empty list mean different things to replace_scope(): null says that no filter is
    // on, while an empty list says that the filter shows no rows at all.
    if (m_view.filtering())
        shown = m_view.shown_in_list_order();
    const ReplaceScope scope = replace_scope(m_rows.rows(), m_view.filtering() ? &shown : nullptr);
    scope_label->setText(scope.text);
    m_plan = plan_replace(m_rows.rows(), scope.rows, wanted, m_rows.limits());

    // Text of spaces alone gets the same prompt as an empty field, though query() passes it on
    // untrimmed.
    if (wanted.find.trimmed().isEmpty())
        preview_label->setText(QStringLiteral("Type the text or tag to find."));
    else
        preview_label->setText(plan_summary(m_plan));
    const QString cut = plan_over_warning(m_plan);
    cut_label->setText(cut);
    cut_label->setVisible(!cut.isEmpty());
    // Apply needs both a plan that changes something and a list that may be written to.
    apply_button->setEnabled(!m_plan.empty() && !m_rows.read_only());
}

void FindReplaceDialog::apply()
{
    // An up-to-date plan is applied directly, without a second pass over the rows.
    if (m_stale) {
        // The list changed under the preview: say what would happen now,
        // and leave the decision to the user once more if it differs.
        const QString summary = preview_label->text();
        const QString cut = cut_label->text();
        update_preview();
        // Compares the words the user read, not the plans. If "16 rows" has become 15, the dialog
        // stays open with the new text and a second click applies it; if both texts are the same,
        // the new plan goes ahead. The button test catches a plan that has become empty and a list
        // that is now read-only.
        if (preview_label->text() != summary || cut_label->text() != cut ||
            !apply_button->isEnabled())
            return;
    }
    // Takes the plan last made, which is the fresh one if update_preview() has just run. The text
    // names the step.
    const RowList::TextsOutcome outcome =
        m_rows.set_texts(m_plan.changes, QStringLiteral("Find and Replace"));
    // Sent before accept(), so receivers get the outcome while the dialog is still open.
    emit applied(outcome);
    accept();
}
