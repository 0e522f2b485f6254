#include "app/userquestions.h"

#include <QMessageBox>
#include <QPushButton>

CutFilesAnswer ask_about_cut_files(QWidget *parent, int files)
{
    const QString text =
        files == 1 ? QStringLiteral("1 file holds more than the limits allow; saving shortens it.")
                   : QStringLiteral("%1 files hold more than the limits allow; saving shortens "
                                    "them.")
                         .arg(files);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"), text, QMessageBox::NoButton,
                    parent);
    QPushButton *save_all = box.addButton(QStringLiteral("Save all"), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(QStringLiteral("Skip those files"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter keeps the files whole.
    box.setDefaultButton(skip);
    box.exec();
    if (box.clickedButton() == save_all)
        return CutFilesAnswer::SaveAll;
    if (box.clickedButton() == skip)
        return CutFilesAnswer::SkipThem;
    return CutFilesAnswer::Cancel;
}

QString close_question(int unsaved_files)
{
    if (unsaved_files == 1)
        return QStringLiteral("1 file has unsaved changes. Close anyway?");
    if (unsaved_files > 1)
        return QStringLiteral("%1 files have unsaved changes. Close anyway?").arg(unsaved_files);
    return QStringLiteral("There are files in the list. Close the app anyway?");
}
