#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/eventcounter.h"
#include "support/eventwait.h"
#include "support/modalwatch.h"
#include "support/tempfolderscope.h"

class RowList;

/// A multi edit that replaces all three fields of every checked row that was read.
void replace_on_checked(RowList &rows, const QString &title, const QString &description,
                        const QString &tags);

/// The system's ExifTool, which tests link into temporary application folders.
/// (Only tests look on the search path; the program never does.)
QString system_exiftool();

/// A temporary application folder that APP_DIR points at for the life of the
/// object; the override is dropped again when it goes.
class TempAppDir final
{
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    /// Links the system ExifTool to tools/exiftool/exiftool.exe; returns that path.
    QString link_system_exiftool();
    /// Puts the system ExifTool there behind a wrapper that notes the first
    /// argument of every start in the returned file, one line each.
    QString note_exiftool_starts();
    /// Writes an executable shell script at the relative path; returns its path.
    QString write_script(const QString &relative, const QByteArray &body);

private:
    QTemporaryDir m_dir;
};

/// Writes a small test image (a colour gradient) in the format the suffix names
/// (jpg, png, tif, webp); returns false when Qt cannot write it.
bool write_test_image(const QString &path, int width = 64, int height = 48);

/// The file's bytes; empty when it cannot be read.
QByteArray bytes_of(const QString &path);

/// Runs the system ExifTool with the arguments and returns its standard output
/// decoded as UTF-8 (for checking what files hold, independently of the program).
QString run_system_exiftool(const QStringList &arguments);

struct RowData;
class TessarinWindow;

/// Waits until the window's running job, if any, has ended and no box is
/// open (its report, if any, has been answered by then when a watch answers it).
void wait_for_pass(TessarinWindow &window);
/// Starts an intake of the paths and waits for it to end.
void add_files_and_wait(TessarinWindow &window, const QStringList &paths);
/// Starts a Save and waits for it to end.
void save_and_wait(TessarinWindow &window);
/// Waits until the start-up search for ExifTool has answered.
void wait_for_exiftool_check(TessarinWindow &window);

/// What a row shows, as a save takes it: title and description trimmed, the
/// tags split.
struct ShownValues {
    QString title;
    QString description;
    QStringList tags;
};
ShownValues shown_in(const RowData &row);

/// Answers every message box that opens while the context lives, keeping
/// "title|text" of each.
void collect_messages(QStringList &texts, QObject *context);

/// Answers every box that opens while the context lives: the question that
/// has a button `answer` by clicking it (its text kept in `asked`), any other
/// box with OK (its "title|text" kept in `reported`).
void answer_boxes(QObject &context, const QString &answer, QStringList &asked,
                  QStringList &reported);

/// The button of a message box or dialog that shows this text, or null.
class QAbstractButton *find_button(class QWidget *dialog, const QString &text);
