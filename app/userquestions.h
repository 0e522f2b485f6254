#pragma once

#include <QString>

class QWidget;

/// What the user chose when Save would shorten files.
enum class CutFilesAnswer { SaveAll, SkipThem, Cancel };

/// Asks once, before a Save, about the files whose rows hold values cut to
/// the limits that the user has not edited since.
CutFilesAnswer ask_about_cut_files(QWidget *parent, int files);

/// The question before closing with files listed: it names the unsaved
/// changes when there are any.
QString close_question(int unsaved_files);
