#pragma once

#include <QString>
#include <QStringList>

class QWidget;

/// What the user chose when Save would shorten files.
enum class CutFilesAnswer { SaveAll, SkipThem, Cancel };

/// Asks once, before a Save, about the files whose rows hold values cut to
/// the limits that the user has not edited since.
CutFilesAnswer ask_about_cut_files(QWidget *parent, int files);

/// What the user chose when another program changed files since they were read.
enum class ChangedFilesAnswer { Reload, Overwrite, Cancel };

/// Asks once, before a Save writes anything, about the files another program
/// changed since they were read; names up to ten of them.
ChangedFilesAnswer ask_about_changed_files(QWidget *parent, const QStringList &paths);

/// Asks before closing with files listed, naming the unsaved changes when
/// there are any; true: close.
bool ask_close(QWidget *parent, int unsaved_files);

/// Asks before Clear List empties a list holding unsaved changes; true: clear.
bool ask_clear(QWidget *parent, int unsaved_files);

/// Asks before closing while a job runs (a Save, with `saving`); true: stop
/// the job and close.
bool ask_close_during_pass(QWidget *parent, bool saving);
