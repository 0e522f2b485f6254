/*
 * Gives tests a temporary application folder, small image files, the system's ExifTool and ways to
 * drive a window through its jobs. The message helpers arm a watch and return at once; the boxes
 * are answered later, while an event loop runs. So a test arms its watch first, then starts a job,
 * and the wait helpers run the loop until the job is over.
 */
#include "testsupport.h"

#include "app/tessarinwindow.h"

#include "core/rowdata.h"
#include "core/rowlist.h"
#include "metadata/appdir.h"
#include "metadata/saveargs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

void replace_on_checked(RowList &rows, const QString &title, const QString &description,
                        const QString &tags)
{
    MultiEdit edit;
    edit.title_mode = edit.description_mode = edit.tags_mode = MultiEdit::Mode::Replace;
    edit.title = title;
    edit.description = description;
    edit.tags = tags;
    rows.apply_multi_edit(edit);
}

QString system_exiftool()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/exiftool") : found;
}

// The override is shared by the whole process and the destructor clears it without bringing back
// an earlier one, so two of these must not overlap.
TempAppDir::TempAppDir()
{
    set_app_dir_override(m_dir.path());
}

TempAppDir::~TempAppDir()
{
    set_app_dir_override(QString());
}

QString TempAppDir::link_system_exiftool()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("tools/exiftool"));
    const QString target = file(QStringLiteral("tools/exiftool/exiftool.exe"));
    QFile::link(system_exiftool(), target);
    return QDir::toNativeSeparators(target);
}

QString TempAppDir::note_exiftool_starts()
{
    const QString calls = file(QStringLiteral("calls.log"));
    // Each start appends its first argument as one line: a session logs "-stay_open" once, however
    // many commands it then serves. With exec, ExifTool takes over the shell's process, so its
    // streams and exit status reach the caller directly.
    write_script(QStringLiteral("tools/exiftool/exiftool.exe"),
                 "#!/bin/sh\necho \"$1\" >> \"" + calls.toUtf8() + "\"\nexec " +
                     system_exiftool().toUtf8() + " \"$@\"\n");
    return calls;
}

QString TempAppDir::write_script(const QString &relative, const QByteArray &body)
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(body);
        f.close();
        // Without the execute permission the script could not be started as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    return QDir::toNativeSeparators(target);
}

bool write_test_image(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x86, 0x27, 0xff));
    gradient.setColorAt(1, QColor(0x20, 0xc0, 0x90));
    painter.fillRect(image.rect(), gradient);
    // The painter must let go of the image before it is saved.
    painter.end();
    // The format follows from the path's suffix; false if Qt cannot write that format or the file.
    return image.save(path);
}

QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString run_system_exiftool(const QStringList &arguments)
{
    QProcess process;
    process.start(system_exiftool(), arguments);
    // However long a busy machine makes it take; the test runner's watchdog
    // is the only limit.
    process.waitForFinished(-1);
    // Standard output only: errors and warnings on the other stream are not in the result.
    return QString::fromUtf8(process.readAllStandardOutput());
}

QAbstractButton *find_button(QWidget *dialog, const QString &text)
{
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // The mnemonic mark is dropped first, so "&Restore" matches "Restore".
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    }
    return nullptr;
}

ShownValues shown_in(const RowData &row)
{
    return {row.title.trimmed(), row.description.trimmed(), SaveArguments::_parse_tags(row.tags)};
}

// The list is held by reference and must outlive the context object or the test that armed the
// watch. Entries read "window title|text".
void collect_messages(QStringList &texts, QObject *context)
{
    when_modal(
        *context,
        [&texts](QWidget *widget) {
            texts << widget->windowTitle() + QLatin1Char('|') +
                         qobject_cast<QMessageBox *>(widget)->text();
            qobject_cast<QDialog *>(widget)->accept();
        },
        ModalAnswers::Every);
}

void answer_boxes(QObject &context, const QString &answer, QStringList &asked,
                  QStringList &reported)
{
    when_modal(
        context,
        [&asked, &reported, answer](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // The button tells the two kinds of box apart. With the answer "Restore", a box
            // offering that button goes to `asked` and is clicked; one with only OK goes to
            // `reported` and is accepted.
            if (QAbstractButton *button = find_button(widget, answer)) {
                asked << box->text();
                button->click();
                return;
            }
            reported << widget->windowTitle() + QLatin1Char('|') + box->text();
            qobject_cast<QDialog *>(widget)->accept();
        },
        ModalAnswers::Every);
}

// Returns at once when no job is running, so the job must have been started before. A box that
// nobody answers keeps it waiting, so arm a watch before a job that can open one.
void wait_for_pass(TessarinWindow &window)
{
    // A report box that does not wait for the user (one offering to read
    // files again) is open after the job; a watch answers it meanwhile.
    wait_until([&window] { return !window.pass_running() && !QApplication::activeModalWidget(); });
}

void add_files_and_wait(TessarinWindow &window, const QStringList &paths)
{
    window.add_files(paths);
    wait_for_pass(window);
}

void save_and_wait(TessarinWindow &window)
{
    window.save_all();
    wait_for_pass(window);
}

void wait_for_exiftool_check(TessarinWindow &window)
{
    wait_until([&window] { return window.exiftool_checked(); });
}
