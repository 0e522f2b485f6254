#include "widgets/multieditdialog.h"

#include "widgets/counterplaintextedit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

MultiEditDialog::MultiEditDialog(const Limits &limits, QWidget *parent)
    : QDialog(parent)
    , title_edit(new CounterPlainTextEdit(QStringLiteral("chars"), limits.title))
    , description_edit(new CounterPlainTextEdit(QStringLiteral("chars"), limits.description))
    , tags_edit(new CounterPlainTextEdit(QStringLiteral("tags"), limits.tags))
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
    form->addRow(QStringLiteral("Title"), title_edit);
    form->addRow(QStringLiteral("Description"), description_edit);
    form->addRow(QStringLiteral("Tags"), tags_edit);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QPushButton *apply = buttons->button(QDialogButtonBox::Apply);
    apply->setText(QStringLiteral("Apply"));
    // A button of the Apply role does not make the box emit accepted.
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

MultiEditDialog::Values MultiEditDialog::values() const
{
    return {title_edit->text(), description_edit->text(), tags_edit->text()};
}
