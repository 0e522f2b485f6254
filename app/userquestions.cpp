/*
 * Builds the message boxes the program asks its questions with and turns the button that ended
 * each one into a plain answer. A question puts its text together, adds its buttons, sets which
 * one Enter presses, and hands the box to open_question, which opens it and returns at once. The
 * answer therefore comes later, through the callback, on the thread that runs the event loop.
 * Buttons are told apart by comparing pointers with the clicked one, and whatever matches none of
 * them falls to a fixed last choice. Boxes that name files as links also report clicks on those
 * links while they stay open.
 */
#include "app/userquestions.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {
// Opens the box over its window without a loop of its own; `done` learns
// which button ended it (none: closed otherwise) and the box goes after.
QMessageBox *open_question(QMessageBox *box, std::function<void(QAbstractButton *)> done)
{
    // The lambda owns `done`, and with it the caller's callback, for as long as the connection
    // lives. It is called without a check, so an empty std::function would throw
    // std::bad_function_call here.
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)] {
        done(box->clickedButton());
        // The box must outlive `done`, which compares button pointers the box owns. It is also
        // still emitting its own signal here, so it is deleted from the event loop and not on the
        // spot. A caller that keeps the returned pointer must stop using it once the answer has
        // come.
        box->deleteLater();
    });
    // open() makes the box modal to its parent window and returns immediately, so the code after
    // the question runs before the user has answered.
    box->open();
    return box;
}

// The files a question is about, one link each under its text, the first
// SHOWN_FILES of them and then how many more; a click on one calls `show`
// with its place in `paths`, and the question stays open.
void name_files(QMessageBox *box, const QStringList &paths, std::function<void(int)> show)
{
    constexpr int SHOWN_FILES = 10;
    QStringList lines;
    // With 12 paths this makes links 0 to 9 and the line after the loop says "and 2 more"; with
    // exactly 10 there is no such line.
    for (int i = 0; i < std::min<int>(SHOWN_FILES, int(paths.size())); ++i) {
        // The link target is the place in `paths`, not the file's path, so two files of the same
        // name in different folders stay distinct. The name is escaped because characters such as
        // & and < are allowed in file names on some systems and would be read as markup. It is
        // also filled in last: a name that contains "%1" is then not taken for a placeholder.
        lines << QStringLiteral("<a href=\"%1\" style=\"color: #b48cff;\">%2</a>")
                     .arg(i)
                     .arg(QFileInfo(paths[i]).fileName().toHtmlEscaped());
    }
    if (paths.size() > SHOWN_FILES)
        lines << QStringLiteral("and %1 more").arg(paths.size() - SHOWN_FILES);
    const QString list = lines.join(QStringLiteral("<br>")) +
                         QStringLiteral("<br><br>Click a name to show its row.");
    // This has to come before the search below, since setting the text is what creates the label
    // that shows it.
    box->setInformativeText(list);
    // The box shows the informative text in a label of its own: its links
    // are the program's to follow, not the web browser's.
    for (QLabel *label : box->findChildren<QLabel *>()) {
        // The label is recognised by its text, which must equal `list` exactly; the box's other
        // labels are passed over.
        if (label->text() != list)
            continue;
        label->setTextFormat(Qt::RichText);
        // QLabel emits linkActivated only while it does not open links itself, so the connection
        // below depends on this.
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // `show` is moved away here, which is sound only because the loop ends right after; a
        // second match would get an empty function. The link text is the number written above, so
        // toInt() gives back the place in `paths`.
        QObject::connect(label, &QLabel::linkActivated, box,
                         [show = std::move(show)](const QString &link) { show(link.toInt()); });
        break;
    }
}

// A "Confirm Exit" question whose default answer is No.
QMessageBox *open_yes_no(QWidget *parent, const QString &text, std::function<void(bool)> answered)
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm Exit"), text,
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    // Standard buttons are made by the box's constructor, so the pointer is fetched once here and
    // compared when the box ends.
    QAbstractButton *yes = box->button(QMessageBox::Yes);
    // Anything but a click on Yes, a null `clicked` included, answers false.
    return open_question(box, [yes, answered = std::move(answered)](QAbstractButton *clicked) {
        answered(clicked == yes);
    });
}
} // namespace

QMessageBox *open_cut_files_question(QWidget *parent, const QStringList &paths,
                                     std::function<void(int)> show,
                                     std::function<void(CutFilesAnswer)> answered)
{
    const auto files = paths.size();
    const QString text =
        files == 1 ? QStringLiteral("1 file holds more than the limits allow; saving shortens it.")
                   : QStringLiteral("%1 files hold more than the limits allow; saving shortens "
                                    "them.")
                         .arg(files);
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save"), text,
                                QMessageBox::NoButton, parent);
    // Both choices have AcceptRole, so neither the role nor the dialog's result could tell them
    // apart; the pointers kept here do.
    QPushButton *save_all = box->addButton(QStringLiteral("Save all"), QMessageBox::AcceptRole);
    QPushButton *skip = box->addButton(QStringLiteral("Skip those files"), QMessageBox::AcceptRole);
    // The box takes its Cancel button as the escape button, so Escape and the window's close
    // button end it as Cancel.
    box->addButton(QMessageBox::Cancel);
    // Enter keeps the files whole.
    box->setDefaultButton(skip);
    name_files(box, paths, std::move(show));
    return open_question(
        box, [save_all, skip, answered = std::move(answered)](QAbstractButton *clicked) {
            // A null `clicked` equals neither button and so ends as Cancel.
            answered(clicked == save_all ? CutFilesAnswer::SaveAll
                     : clicked == skip   ? CutFilesAnswer::SkipThem
                                         : CutFilesAnswer::Cancel);
        });
}

QMessageBox *open_changed_files_question(QWidget *parent, const QStringList &paths,
                                         std::function<void(ChangedFilesAnswer)> answered)
{
    constexpr int SHOWN = 10;
    QString text = paths.size() == 1
                       ? QStringLiteral("1 file was changed by another program since it was read:")
                       : QStringLiteral("%1 files were changed by another program since they "
                                        "were read:")
                             .arg(paths.size());
    // Full paths are listed here, as plain lines without links. They are appended after the count
    // was filled in, so a "%1" inside a path is left alone. mid() takes fewer than SHOWN paths
    // without complaint; 13 paths give ten lines and "and 3 more".
    text += QStringLiteral("\n\n") + paths.mid(0, SHOWN).join(QLatin1Char('\n'));
    if (paths.size() > SHOWN)
        text += QStringLiteral("\nand %1 more").arg(paths.size() - SHOWN);
    text += QStringLiteral("\n\nReload: rows you did not edit take the files' new values and "
                           "are not written; your edits are kept and written, and a field the "
                           "other program changed too is marked and not written.\n"
                           "Overwrite: the files get what the rows show.");
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Save"), text,
                                QMessageBox::NoButton, parent);
    QPushButton *reload = box->addButton(QStringLiteral("Reload"), QMessageBox::AcceptRole);
    QPushButton *overwrite = box->addButton(QStringLiteral("Overwrite"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Enter keeps the other program's changes.
    box->setDefaultButton(reload);
    return open_question(
        box, [reload, overwrite, answered = std::move(answered)](QAbstractButton *clicked) {
            // Cancel is the fallback, so a box that ends without a clicked button neither reloads
            // nor overwrites.
            answered(clicked == reload      ? ChangedFilesAnswer::Reload
                     : clicked == overwrite ? ChangedFilesAnswer::Overwrite
                                            : ChangedFilesAnswer::Cancel);
        });
}

QMessageBox *open_close_question(QWidget *parent, std::function<void(bool)> answered)
{
    return open_yes_no(parent, QStringLiteral("There are files in the list. Close the app anyway?"),
                       std::move(answered));
}

QMessageBox *open_unsaved_close_question(QWidget *parent, int unsaved_files, bool keep_offered,
                                         std::function<void(CloseAnswer)> answered)
{
    const QString text = unsaved_files == 1
                             ? QStringLiteral("1 file has unsaved changes.")
                             : QStringLiteral("%1 files have unsaved changes.").arg(unsaved_files);
    QString more = QStringLiteral("Save writes them into the files, then closes.");
    if (keep_offered)
        more += QStringLiteral(" Keep for next time closes and brings the list and the changes "
                               "back when Tessarin starts again.");
    more += QStringLiteral(" Discard closes without them.");
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Confirm Exit"), text,
                                QMessageBox::NoButton, parent);
    box->setInformativeText(more);
    QPushButton *save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    // Stays null when keeping is not offered; the default button and the answer below both have to
    // allow for that.
    QPushButton *keep =
        keep_offered ? box->addButton(QStringLiteral("Keep for next time"), QMessageBox::AcceptRole)
                     : nullptr;
    QPushButton *discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter loses nothing and writes nothing.
    box->setDefaultButton(keep ? keep : cancel);
    // Set explicitly, so that Escape and the window's close button mean Cancel whichever other
    // buttons are present.
    box->setEscapeButton(cancel);
    return open_question(
        box, [save, keep, discard, answered = std::move(answered)](QAbstractButton *clicked) {
            // Both `clicked` and `keep` can be null, and two null pointers compare equal. Without
            // the first test, a box that ended without a button, with keeping not offered, would
            // answer KeepForNextTime instead of Cancel.
            answered(clicked == save              ? CloseAnswer::Save
                     : clicked && clicked == keep ? CloseAnswer::KeepForNextTime
                     : clicked == discard         ? CloseAnswer::Discard
                                                  : CloseAnswer::Cancel);
        });
}

QMessageBox *open_restore_question(QWidget *parent, int edits, int files,
                                   std::function<void(bool)> answered)
{
    // Edits and files take their singular or plural separately before the joined phrase goes into
    // the sentence: 3 edits and 1 file give "Restore 3 unsaved edits to 1 file from the last
    // session?".
    const QString text = QStringLiteral("Restore %1 from the last session?")
                             .arg((edits == 1 ? QStringLiteral("1 unsaved edit")
                                              : QStringLiteral("%1 unsaved edits").arg(edits)) +
                                  (files == 1 ? QStringLiteral(" to 1 file")
                                              : QStringLiteral(" to %1 files").arg(files)));
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Restore"), text,
                                QMessageBox::NoButton, parent);
    box->setInformativeText(
        QStringLiteral("Tessarin did not close normally last time. Restore brings back the list "
                       "and your edits, and reads the files again: a field another program "
                       "changed meanwhile is marked where you edited it too. Discard starts "
                       "without them; the journal is kept aside once, in case."));
    QPushButton *restore = box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    QPushButton *discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box->setDefaultButton(restore);
    return open_question(box, [discard, answered = std::move(answered)](QAbstractButton *clicked) {
        // Compared with Discard and not with Restore, so that only an explicit click on Discard
        // gives up the edits; a null `clicked` answers true.
        answered(clicked != discard);
    });
}

QMessageBox *open_clear_question(QWidget *parent, const QStringList &paths,
                                 std::function<void(int)> show, std::function<void(bool)> answered)
{
    const QString text =
        paths.size() == 1 ? QStringLiteral("1 file has unsaved changes. Clear the list anyway?")
                          : QStringLiteral("%1 files have unsaved changes. Clear the list anyway?")
                                .arg(paths.size());
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Clear List"), text,
                                QMessageBox::Yes | QMessageBox::No, parent);
    // Enter leaves the list as it is.
    box->setDefaultButton(QMessageBox::No);
    // The links are added before the box opens; clicking one does not end the box, so `show` may
    // run several times, or not at all, before `answered`.
    name_files(box, paths, std::move(show));
    QAbstractButton *yes = box->button(QMessageBox::Yes);
    return open_question(box, [yes, answered = std::move(answered)](QAbstractButton *clicked) {
        answered(clicked == yes);
    });
}

QMessageBox *open_close_during_pass_question(QWidget *parent, bool saving,
                                             std::function<void(bool)> answered)
{
    // Only the wording depends on `saving`. Nothing is stopped here: the job goes on while the box
    // is open, and acting on true is left to the callback, which may run after the job has already
    // ended.
    return open_yes_no(parent,
                       saving ? QStringLiteral("Files are being saved. Stop after the files in "
                                               "progress and close?")
                              : QStringLiteral("Files are being added. Stop and close the app?"),
                       std::move(answered));
}
