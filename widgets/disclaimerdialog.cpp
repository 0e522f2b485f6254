/*
 * Shows a fixed notice with one button to agree and one to leave. The constructor does all the
 * work: it stacks heading, text and buttons in one column and ties the buttons to the accept and
 * reject slots of QDialog. Nothing is stored here and the program is not ended here, so the caller
 * has to act on the dialog's result.
 */
#include "widgets/disclaimerdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DisclaimerDialog::DisclaimerDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Welcome to Tessarin"));
    resize(560, 320);

    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(QStringLiteral("Before you start"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #f2f2f7;"));
    layout->addWidget(heading);

    auto *body = new QLabel(
        QStringLiteral(
            u"Tessarin is a free tool designed to make it easier to view and edit image "
            u"metadata. Although we do our best to ensure it runs smoothly and reliably, you use "
            u"it at your own risk. Please carefully review important files before saving changes, "
            u"especially if you are working with large batches of files or source images. We "
            u"recommend creating a backup of your files before performing bulk edits. By "
            u"continuing to use the service, you acknowledge that Tessarin is provided "
            u"\u201Cas is\u201D without any warranties, and that you are solely responsible for "
            u"verifying all changes made to your files, as well as for any damage to or deletion "
            u"of your files."),
        this);
    // Without wrapping, the label would ask for the width of the whole paragraph on one line.
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: #d1d1d6; line-height: 1.4;"));
    layout->addWidget(body);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *accept_btn =
        buttons->addButton(QStringLiteral("Accept"), QDialogButtonBox::AcceptRole);
    // The role makes this button work: the box emits rejected() for a click on a RejectRole
    // button, and the button itself has no connection.
    buttons->addButton(QStringLiteral("Exit App"), QDialogButtonBox::RejectRole);
    connect(accept_btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
