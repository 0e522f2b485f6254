#pragma once

#include "metadata/exifrecord.h"
#include "metadata/exiftoolreader.h"
#include "metadata/savedfiles.h"
#include "metadata/shellrecord.h"
#include "widgets/limits.h"
#include "widgets/rowlist.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>

#include <optional>
#include <vector>

class CheckBoxHeader;
class LoadingSpinner;
class QLabel;
class QPushButton;
class QShortcut;
class QTimer;
class RowTable;

/// The one main window and controller: the image list, the limits, the last
/// folder, the cached ExifTool path and the loading indicator.
class TessarinWindow final : public QMainWindow
{
    Q_OBJECT

public:
    enum class Pass { None, Intake, Save };

    TessarinWindow();

    /// Shows the first-start notice unless it was accepted before; false when
    /// the user declined it now.
    bool ensure_disclaimer_accepted();

    // The image list.
    void add_files_dialog();
    void add_directory_dialog();
    void add_files(const QStringList &paths);
    void clear_list();
    static QString _path_key(const QString &path);

    // Multi edit, limits and saving.
    void open_multi_edit();
    void open_settings();
    void save_all();

    // Reading; each searches for ExifTool afresh.
    /// With `session`, the probes ask an ExifTool session, handed over there.
    std::optional<QString>
    _find_exiftool(std::unique_ptr<class ExifToolSession> *session = nullptr);
    QString _write_metadata_debug_log(const QStringList &paths);

    // Operations the controls, the passes and the tests drive directly.
    void _set_all_rows_selected(bool checked);
    void _sync_select_all_header(bool checked);
    /// Appends the row; the first form decodes the file's thumbnail itself,
    /// the second takes one decoded already (a null image: "No preview").
    void _insert_row(const QString &path, const QString &title, const QString &description,
                     const QStringList &tags);
    void _insert_row(const QString &path, const QString &title, const QString &description,
                     const QStringList &tags, QImage thumbnail, const ReadFacts &facts = {});
    void _remember_last_open_dir(const QString &path);
    void _apply_limits_to_open_rows();
    void _start_loading(int total);
    void _update_loading(int done);
    void _stop_loading();
    /// Turns the spinner, and shows how far the running pass got.
    void _advance_spinner();

    /// The rows of the list; RowTable::show_row reaches the widgets of one.
    const std::vector<RowData> &rows() const { return _rows.rows(); }
    const Limits &current_limits() const { return _limits; }
    const QString &last_open_dir() const { return _last_open_dir; }
    bool disclaimer_accepted() const { return _disclaimer_accepted; }
    int loading_total() const { return _loading_total; }
    int loading_index() const { return _loading_index; }
    int spinner_angle() const { return _spinner_angle; }
    bool pass_running() const { return _pass != Pass::None; }

    /// Time limit of one ExifTool read while adding files.
    int read_time_limit_ms = ReadContext::DEFAULT_TIMEOUT_MS;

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
    QLabel *version_label = nullptr;
    QTimer *spinner_timer = nullptr;
    QShortcut *save_shortcut = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void _load_config();
    void _save_config();
    void _build_controls_row(class QVBoxLayout *root);
    void _build_table(class QVBoxLayout *root);
    void _build_footer(class QVBoxLayout *root);
    void _wire_controls();

    void _refresh_exiftool_status();

    bool _refuse_while_busy(const QString &title);
    void _end_pass();
    void _report_settings_write_failure(const QString &reason);
    void _report_unread_files(const QStringList &paths, bool exiftool_hung = false);
    void _show_save_report(const QStringList &errors, const QStringList &warnings);

    RowList _rows;
    QHash<QString, int> path_to_row_index;
    std::optional<QString> _cached_exiftool_cmd;
    /// What the saves so far left in each file.
    SavedFiles _saved_files;
    QString _config_path;
    QString _last_open_dir;
    Limits _limits = DEFAULT_LIMITS;
    bool _disclaimer_accepted = false;
    int _loading_total = 0;
    int _loading_index = 0;
    int _spinner_angle = 0;
    /// Steps the running pass has done (files read, rows saved), shown at
    /// the spinner's next turn.
    int _pass_progress = 0;

    Pass _pass = Pass::None;
    /// The save pass while one runs, to be stopped when the window closes.
    class SavePass *_save_pass = nullptr;
    /// The same for an intake.
    class IntakePass *_intake_pass = nullptr;
    bool _close_after_pass = false;
    bool _settings_failure_reported = false;
};
