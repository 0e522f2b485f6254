#pragma once

#include "app/settingskeeper.h"
#include "core/rowlist.h"
#include "metadata/exiftooltimelimits.h"
#include "metadata/readfacts.h"
#include "widgets/loadingindicator.h"
#include "widgets/mainwidgets.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <vector>

enum class CloseAnswer;
class CsvCommands;
class EditCommands;
class JobControl;
class LastSession;
class QAction;
class QMessageBox;
class SaveChecks;
class ThumbnailLoader;
struct JobReport;

/// The one main window and controller: it starts the intake and save jobs,
/// enables the commands by state and shows what the jobs report. It owns its
/// widgets (MainWidgets); the editing and CSV commands live in classes of
/// their own; the rows, their limits and what reading learned live in the row
/// list; ExifTool work runs on worker threads.
class TessarinWindow final : public QMainWindow
{
    Q_OBJECT

public:
    enum class Pass { None, Intake, Save };

    explicit TessarinWindow(const ExifToolTimeLimits &limits = ExifToolTimeLimits());
    ~TessarinWindow() override;

    /// Shows the first-start notice unless it was accepted before; false when
    /// the user declined it now.
    bool ensure_disclaimer_accepted();
    /// Keeps the list and the unsaved edits in the journal beside the
    /// settings file from now on, after bringing back what the last session
    /// left there (asking first when it did not close). Returns at once; the
    /// journal writes a change at most `delay_ms` after it is made.
    void start_journal(int delay_ms);
    /// The session the journal keeps; null until start_journal.
    LastSession *last_session() { return _session; }

    // The image list. Adding and saving start jobs and return at once.
    void add_files_dialog();
    void add_directory_dialog();
    void add_files(const QStringList &paths);
    void add_directory(const QString &folder);
    /// Reads the listed rows of these files that were not read once more.
    void reread_files(const QStringList &paths);
    /// Empties the list; with unsaved changes, only once the user agrees.
    void clear_list();
    /// Takes the checked rows shown out of the list, or the current row
    /// when none is checked; the files are untouched.
    void remove_rows();
    /// Adds dropped files and folders as the two dialogs would; refused with
    /// a note while a job runs.
    void add_dropped(const QStringList &paths);

    // Multi edit, limits and saving.
    void open_multi_edit();
    /// Opens Find and Replace; returns at once.
    void open_find_replace();
    /// Asks for a CSV file and imports from it (see import_csv).
    void import_csv_dialog();
    /// Reads the CSV file and opens the import preview over the window,
    /// returning at once; a file that cannot be imported is told in a box.
    void import_csv(const QString &path);
    void open_settings();
    /// Opens the CSV export of the checked rows (of those shown), or of the
    /// rows shown, or of all; returns at once.
    void open_export();
    void save_all();
    /// Ends the running job after the files in progress.
    void stop_pass();

    /// Appends one row at once; the first form decodes the file's thumbnail
    /// itself, the second takes one decoded already (a null image: "No preview").
    void _insert_row(const QString &path, const QString &title, const QString &description,
                     const QStringList &tags);
    void _insert_row(const QString &path, const QString &title, const QString &description,
                     const QStringList &tags, QImage thumbnail, const ReadFacts &facts = {});
    void _remember_last_open_dir(const QString &path);
    // The footer's progress while a job runs.
    void _start_loading(int total) { _ui.loading->start(total); }
    void _update_loading(int done) { _ui.loading->update(done); }
    void _stop_loading() { _ui.loading->stop(); }
    void _advance_spinner() { _ui.loading->advance(); }

    RowList &row_list() { return _rows; }
    const std::vector<RowData> &rows() const { return _rows.rows(); }
    const Limits &current_limits() const { return _settings.values.limits; }
    const QString &last_open_dir() const { return _settings.values.last_open_dir; }
    bool disclaimer_accepted() const { return _settings.values.disclaimer_accepted; }
    int loading_total() const { return _ui.loading->total(); }
    int loading_index() const { return _ui.loading->done(); }
    int spinner_angle() const { return _ui.loading->angle(); }
    Pass pass() const { return _pass; }
    bool pass_running() const { return _pass != Pass::None; }
    /// The start-up search for ExifTool has answered.
    bool exiftool_checked() const;
    ThumbnailLoader &thumbnails();
    /// The window's widgets, for tests and the benchmark, which drive the
    /// window through them as a user would.
    const MainWidgets &ui() const { return _ui; }

    /// Time limits of the ExifTool work the window starts, from its start-up
    /// search on; tests shorten them.
    ExifToolTimeLimits time_limits;
    /// ExifTool sessions (and threads) a pass runs at once.
    int sessions;

signals:
    /// A job started or ended (the commands' states follow it).
    void pass_changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// Checks every row the select-all box acts on, or unchecks them.
    void _set_all_rows_selected(bool checked);
    /// The select-all box shows whether every row it acts on is checked.
    void _sync_select_all_header();
    /// Looks for ExifTool off the interface thread; the status follows.
    void _find_exiftool();
    /// The status label tells what the latest search knows of ExifTool.
    void _refresh_exiftool_status();
    /// The rows take the limits the settings hold now.
    void _apply_limits_to_open_rows();
    /// Empties the list as one step of the undo history, and says so.
    void _clear_list();
    void _wire_controls();
    void _wire_view();
    void _wire_save_checks();
    void _update_actions();
    void _start_intake(const QStringList &paths, const QString &folder);
    /// Reads the rows brought back from the journal, once ExifTool is known
    /// and no job runs.
    void _reread_restored();
    void _job_finished(const JobReport &report);
    /// What the user chose in the close question with unsaved changes.
    void _close_answered(CloseAnswer answer);
    /// The journal learns how the session ended; the window closes once it is written.
    void _end_session();
    void _set_pass(Pass pass);

    RowList _rows;
    MainWidgets _ui;
    JobControl *_jobs = nullptr;
    EditCommands *_edit = nullptr;
    CsvCommands *_csv = nullptr;
    SaveChecks *_save_checks = nullptr;
    SettingsKeeper _settings;

    Pass _pass = Pass::None;
    /// The user agreed to close: the window closes, once a job running has ended.
    bool _close_agreed = false;
    /// The session ends kept: its list and edits come back at the next start.
    bool _close_keeps = false;
    /// The user chose Save in the close question: the window closes once the
    /// save has left nothing unsaved.
    bool _close_after_save = false;
    LastSession *_session = nullptr;
    bool _session_ending = false;
    bool _session_ended = false;
    bool _journal_failure_told = false;
    /// Rows brought back from the journal, still to be read.
    QStringList _reread_waiting;
    /// The close question, while it is open.
    QPointer<QMessageBox> _close_question;
};
