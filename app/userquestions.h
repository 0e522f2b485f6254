#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

/// What the user chose when Save would shorten files.
enum class CutFilesAnswer { SaveAll, SkipThem, Cancel };

/// Asks once, before a Save, about the files whose rows hold values past the
/// limits, and names them: up to ten, each a link that calls `show` with its
/// place in `paths` while the question stays open, then how many more. The
/// box opens over the window and this returns at once; `answered` follows
/// with the choice (Cancel also when the box is closed or rejected).
QMessageBox *open_cut_files_question(QWidget *parent, const QStringList &paths,
                                     std::function<void(int)> show,
                                     std::function<void(CutFilesAnswer)> answered);

/// What the user chose when another program changed files since they were read.
enum class ChangedFilesAnswer { Reload, Overwrite, Cancel };

/// Asks once, before a Save writes anything, about the files another program
/// changed since they were read; names up to ten of them. Opens and returns
/// as open_cut_files_question does.
QMessageBox *open_changed_files_question(QWidget *parent, const QStringList &paths,
                                         std::function<void(ChangedFilesAnswer)> answered);

/// Asks before closing with files listed and no unsaved changes; opens and
/// returns as open_cut_files_question does, and `answered` learns whether to
/// close.
QMessageBox *open_close_question(QWidget *parent, std::function<void(bool)> answered);

/// What the user chose when closing with unsaved changes.
enum class CloseAnswer { Save, KeepForNextTime, Discard, Cancel };

/// Asks before closing with unsaved changes in these many files: "Save",
/// "Keep for next time" (offered with `keep_offered`: the journal works),
/// "Discard" or "Cancel". Opens and returns as open_cut_files_question does
/// (Cancel also when the box is closed otherwise).
QMessageBox *open_unsaved_close_question(QWidget *parent, int unsaved_files, bool keep_offered,
                                         std::function<void(CloseAnswer)> answered);

/// Asks at start whether to bring back the last session's list with its
/// unsaved edits: these many edited fields over these many files. Opens
/// and returns as open_cut_files_question does; `answered` learns whether
/// to restore ("Restore", also when the box is closed otherwise, which
/// loses nothing) or not ("Discard").
QMessageBox *open_restore_question(QWidget *parent, int edits, int files,
                                   std::function<void(bool)> answered);

/// Asks before Clear List empties a list holding unsaved changes, naming
/// the files that hold them; a click on a name calls `show` with its place
/// in `paths` and the question stays open. `answered` learns true: clear.
QMessageBox *open_clear_question(QWidget *parent, const QStringList &paths,
                                 std::function<void(int)> show, std::function<void(bool)> answered);

/// Asks before closing while a job runs (a Save, with `saving`), as
/// open_close_question does; true: stop the job and close.
QMessageBox *open_close_during_pass_question(QWidget *parent, bool saving,
                                             std::function<void(bool)> answered);
