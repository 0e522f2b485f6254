/*
 * Carries out the window's commands that change rows through a dialog, and asks for the images to
 * add. Multi Edit blocks in its dialog and then applies the values to the RowList itself, while
 * Find and Replace stays open on its own and reports back by signal. Both tell the number of
 * changed rows in a step note. The two choosers only return paths and leave the list alone.
 */
#include "app/editcommands.h"

#include "core/rowlist.h"
#include "core/rowview.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/findreplacedialog.h"
#include "widgets/mainwidgets.h"
#include "widgets/multieditdialog.h"
#include "widgets/spellingmenu.h"

#include <QFileDialog>
#include <QMessageBox>

EditCommands::EditCommands(QWidget *window, RowList &rows, MainWidgets &widgets)
    : QObject(window)
    , m_window(window)
    , m_rows(rows)
    , m_widgets(widgets)
{}

void EditCommands::multi_edit()
{
    // While a search or filter is on, only the checked rows shown are edited.
    std::vector<int> shown;
    // Null when no search or filter narrows the list, otherwise the rows the edit is limited to.
    // It may point into `shown`, which therefore has to outlive the dialog and the apply below.
    const std::vector<int> *only = m_widgets.acted_on(shown);
    if (m_widgets.view->checked_shown() == 0) {
        QMessageBox::information(
            m_window, QStringLiteral("Multi Edit"),
            only ? QStringLiteral("None of the files shown is checked. Check at least one "
                                  "with the checkbox on the left.")
                 : QStringLiteral("Select at least one file with the checkbox on the left."));
        return;
    }
    RowList &rows = m_rows;
    // The callback works out changes with the same `only` as the apply below, so both cover the
    // same rows. What it captures stays valid because exec() returns before this function's locals
    // go.
    MultiEditDialog dialog(
        rows.limits(), m_window,
        [&rows, only](const MultiEdit &edit) { return rows.multi_edit_changes(edit, only); },
        only != nullptr);
    dialog.tags_edit->set_tag_source(m_widgets.tag_index);
    for (QPlainTextEdit *edit : {dialog.title_edit, dialog.description_edit, dialog.tags_edit})
        SpellingMenu::attach(edit, m_widgets.spelling);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const RowList::MultiEditOutcome done = rows.apply_multi_edit(dialog.values(), only);
    if (done.changed > 0)
        m_widgets.show_step_note(
            done.changed == 1 ? QStringLiteral("Multi Edit changed 1 row")
                              : QStringLiteral("Multi Edit changed %1 rows").arg(done.changed));
    // Checked apart from the count above, so it is told even when no row changed.
    const QStringList &short_of_room = done.not_all_added;
    if (!short_of_room.isEmpty())
        MultiEditDialog::tell_not_all_added(m_window, short_of_room, rows.limits().tags);
}

void EditCommands::find_and_replace()
{
    // On the heap because open() returns while the dialog is still showing; it deletes itself when
    // closed.
    auto *dialog = new FindReplaceDialog(m_rows, *m_widgets.view, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FindReplaceDialog::applied, this, [this](const RowList::TextsOutcome &done) {
        m_widgets.show_step_note(
            done.rows == 1 ? QStringLiteral("Find and Replace changed 1 row")
                           : QStringLiteral("Find and Replace changed %1 rows").arg(done.rows));
    });
    dialog->open();
}

QStringList EditCommands::choose_images(const QString &folder) const
{
    // "All files" lets the user pick any format, so the paths returned still need their extension
    // checked.
    return QFileDialog::getOpenFileNames(
        m_window, QStringLiteral("Select images"), folder,
        QStringLiteral("Images (*.jpg *.jpeg *.png *.tif *.tiff *.webp);;All files (*.*)"));
}

QString EditCommands::choose_image_folder(const QString &folder) const
{
    return QFileDialog::getExistingDirectory(m_window, QStringLiteral("Select folder with images"),
                                             folder);
}
