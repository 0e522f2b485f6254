#pragma once

#include "app/settings.h"
#include "metadata/exiftooltimelimits.h"
#include "metadata/readfacts.h"
#include "widgets/limits.h"
#include "widgets/loadingindicator.h"
#include "widgets/rowlist.h"

#include <QImage>
#include <QMainWindow>

#include <optional>
#include <vector>

class CheckBoxHeader;
class JobControl;
class LoadingSpinner;
class QLabel;
class QPushButton;
class QShortcut;
class QTimer;
class RowTable;
class ThumbnailLoader;
struct JobReport;

/// The one main window and controller: it builds the controls, starts the
/// intake and save jobs, enables the commands by state and shows what the
/// jobs report. The rows, their limits and what reading learned live in the
/// row list; ExifTool work runs on worker threads.
class TessarinWindow final : public QMainWindow
{
    Q_OBJECT

public:
    enum class Pass { None, Intake, Save };

    TessarinWindow();
    ~TessarinWindow() override;

    /// Shows the first-start notice unless it was accepted before; false when
    /// the user declined it now.
    bool ensure_disclaimer_accepted();

    // The image list. Adding and saving start jobs and return at once.
    void add_files_dialog();
    void add_directory_dialog();
    void add_files(const QStringList &paths);
    void add_directory(const QString &folder);
    void clear_list();
    static QString _path_key(const QString &path);

    // Multi edit, limits and saving.
    void open_multi_edit();
    void open_settings();
    void save_all();
    /// Ends the running job after the files in progress.
    void stop_pass();

    void _set_all_rows_selected(bool checked);
    void _sync_select_all_header();
    /// Appends one row at once; the first form decodes the file's thumbnail
    /// itself, the second takes one decoded already (a null image: "No preview").
    void _insert_row(const QString &path, const QString &title, const QString &description,
                     const QStringList &tags);
    void _insert_row(const QString &path, const QString &title, const QString &description,
                     const QStringList &tags, QImage thumbnail, const ReadFacts &facts = {});
    void _remember_last_open_dir(const QString &path);
    // The footer's progress while a job runs.
    void _start_loading(int total) { _loading->start(total); }
    void _update_loading(int done) { _loading->update(done); }
    void _stop_loading() { _loading->stop(); }
    void _advance_spinner() { _loading->advance(); }

    RowList &row_list() { return _rows; }
    const std::vector<RowData> &rows() const { return _rows.rows(); }
    const Limits &current_limits() const { return _settings.limits; }
    const QString &last_open_dir() const { return _settings.last_open_dir; }
    bool disclaimer_accepted() const { return _settings.disclaimer_accepted; }
    int loading_total() const { return _loading->total(); }
    int loading_index() const { return _loading->done(); }
    int spinner_angle() const { return _loading->angle(); }
    Pass pass() const { return _pass; }
    bool pass_running() const { return _pass != Pass::None; }
    /// The start-up search for ExifTool has answered.
    bool exiftool_checked() const;
    ThumbnailLoader &thumbnails();

    /// Time limits of the ExifTool work the window starts; tests shorten them.
    ExifToolTimeLimits time_limits;
    /// ExifTool sessions (and threads) a pass runs at once.
    int sessions;

    // Widgets, reachable for tests and the benchmark.
    QPushButton *add_file_btn = nullptr;
    QPushButton *add_dir_btn = nullptr;
    QPushButton *clear_list_btn = nullptr;
    QPushButton *multi_edit_btn = nullptr;
    QPushButton *settings_btn = nullptr;
    QPushButton *save_btn = nullptr;
    QLabel *exiftool_status = nullptr;
    RowTable *table = nullptr;
    CheckBoxHeader *_select_all_header = nullptr;
    QLabel *brand_link = nullptr;
    LoadingSpinner *loading_spinner = nullptr;
    QLabel *loading_percent = nullptr;
    QPushButton *stop_btn = nullptr;
    QLabel *version_label = nullptr;
    QTimer *spinner_timer = nullptr;
    QShortcut *save_shortcut = nullptr;

signals:
    /// A job started or ended (the commands' states follow it).
    void pass_changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void _save_config();
    void _build_controls_row(class QVBoxLayout *root);
    void _build_table(class QVBoxLayout *root);
    void _build_footer(class QVBoxLayout *root);
    void _wire_controls();
    void _update_actions();
    void _refresh_exiftool_status();
    void _start_intake(const QStringList &paths, const QString &folder);
    void _job_finished(const JobReport &report);
    void _set_pass(Pass pass);
    bool _ask_close_during_pass();
    void _report_settings_write_failure(const QString &reason);

    RowList _rows;
    JobControl *_jobs = nullptr;
    QString _config_path;
    Settings _settings;
    LoadingIndicator *_loading = nullptr;

    Pass _pass = Pass::None;
    /// The user agreed to close while a job ran: the window closes when it ends.
    bool _close_after_pass = false;
    bool _asking_close = false;
    bool _settings_failure_reported = false;
};
