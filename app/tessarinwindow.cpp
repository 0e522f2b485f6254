#include "app/tessarinwindow.h"

#include "app/appidentity.h"
#include "app/changedfiles.h"
#include "app/jobcontrol.h"
#include "app/jobreport.h"
#include "app/userquestions.h"
#include "metadata/sessionworkers.h"
#include "widgets/checkboxheader.h"
#include "widgets/disclaimerdialog.h"
#include "widgets/multieditdialog.h"
#include "widgets/rowtable.h"
#include "widgets/settingsdialog.h"
#include "widgets/thumbnail.h"
#include "widgets/thumbnailloader.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

TessarinWindow::TessarinWindow(const ExifToolTimeLimits &limits)
    : QMainWindow(nullptr)
    , time_limits(limits)
    , sessions(SessionWorkers::default_sessions())
{
    setWindowTitle(QStringLiteral("Tessarin"));
    resize(1300, 760);
    const QIcon icon = get_app_icon();
    if (!icon.isNull())
        setWindowIcon(icon);

    _config_path = settings_file_path();
    const SettingsLoad loaded = load_settings_file(_config_path, initial_settings());
    _settings = loaded.settings;
    _settings_warning = loaded.warning;
    _settings_writable = loaded.writable;
    _rows.set_limits(_settings.limits);
    _jobs = new JobControl(_rows, this);

    build_main_widgets(this, _rows, get_app_version());
    _wire_controls();
    _wire_undo();
    // The window shows at once; the status follows the search's answer.
    _jobs->search_exiftool(time_limits.probe_ms);
    _update_actions();
}

TessarinWindow::~TessarinWindow()
{
    // A job still running (the window is destroyed without being closed, as
    // in a test) is stopped and waited for while the rows it works on exist.
    delete _jobs;
    // The table shows the rows until it goes, so it goes first.
    delete takeCentralWidget();
}

void TessarinWindow::_wire_controls()
{
    connect(add_file_btn, &QPushButton::clicked, this, [this] { add_files_dialog(); });
    connect(add_dir_btn, &QPushButton::clicked, this, [this] { add_directory_dialog(); });
    connect(clear_list_btn, &QPushButton::clicked, this, [this] { clear_list(); });
    connect(multi_edit_btn, &QPushButton::clicked, this, [this] { open_multi_edit(); });
    connect(settings_btn, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(save_btn, &QPushButton::clicked, this, [this] { save_all(); });
    connect(save_shortcut, &QShortcut::activated, this, &TessarinWindow::save_all);
    connect(stop_btn, &QPushButton::clicked, this, [this] { stop_pass(); });
    connect(_select_all_header, &CheckBoxHeader::select_all_changed, &_rows,
            &RowList::set_all_checked);
    // The header follows the rows without reporting back to them.
    const auto sync_header = [this] { _select_all_header->set_checked(_rows.all_checked()); };
    connect(&_rows, &RowList::check_state_changed, this, sync_header);
    connect(&_rows, &RowList::cleared, this, sync_header);
    connect(table, &RowTable::shown_rows_changed, &_jobs->thumbnails(), &ThumbnailLoader::prefer);
    connect(table, &RowTable::reread_requested, this,
            [this](int row) { reread_files({_rows.at(row).path}); });
    connect(_jobs, &JobControl::started, loading, &LoadingIndicator::start);
    connect(_jobs, &JobControl::progress, loading, &LoadingIndicator::update);
    connect(_jobs, &JobControl::finished, this, &TessarinWindow::_job_finished);
    connect(_jobs, &JobControl::searched, this, [this](const ExifToolSearch &search) {
        show_exiftool_status(search, time_limits.probe_ms);
        _jobs->start_sessions(sessions, time_limits.probe_ms);
        _update_actions();
    });
}

void TessarinWindow::_update_actions()
{
    enable_commands(!pass_running(), exiftool_checked());
    table->set_reread_enabled(!pass_running() && exiftool_checked());
}

void TessarinWindow::_wire_undo()
{
    // Undo works on the list, never on files.
    connect(undo_action, &QAction::triggered, &_rows, &RowList::undo);
    connect(redo_action, &QAction::triggered, &_rows, &RowList::redo);
    // Typing is one step once the editor loses the focus.
    connect(qApp, &QApplication::focusChanged, &_rows, &RowList::end_typing);
    // Undoing new limits brings the old ones back into force and into the file.
    connect(&_rows, &RowList::limits_changed, this, [this] {
        if (_rows.limits() == _settings.limits)
            return;
        _settings.limits = _rows.limits();
        _save_config();
    });
}

void TessarinWindow::_set_pass(Pass pass)
{
    _pass = pass;
    _update_actions();
    emit pass_changed();
}

// ---------------------------------------------------------------------------
// Start-up, settings and closing

bool TessarinWindow::ensure_disclaimer_accepted()
{
    if (_settings.disclaimer_accepted)
        return true;
    DisclaimerDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    _settings.disclaimer_accepted = true;
    _save_config();
    return true;
}

void TessarinWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (_settings_warning.isEmpty())
        return;
    // Told over the window, once it is there, and without waiting for the user.
    QMetaObject::invokeMethod(
        this,
        [this, text = _settings_warning] {
            open_notice(QStringLiteral("Settings damaged"), text, this);
        },
        Qt::QueuedConnection);
    _settings_warning.clear();
}

void TessarinWindow::_save_config()
{
    // A damaged file that could not be kept aside is not written over; the
    // warning at start said the settings hold for this run only.
    if (!_settings_writable)
        return;
    QString reason;
    // A failure is told once per run: the values stay in force, and a read-only
    // application folder would otherwise bring this up at every folder choice.
    if (write_settings_file(_config_path, _settings, &reason) || _settings_failure_reported)
        return;
    _settings_failure_reported = true;
    // The reason names the file and says why; one sentence says what follows.
    QMessageBox::warning(
        this, QStringLiteral("Settings not saved"),
        QStringLiteral("%1, so your choices stay in force only until Tessarin is closed.")
            .arg(reason));
}

bool TessarinWindow::_ask_close_during_pass()
{
    // One question at a time: a second close request while it is open is
    // the same request.
    if (_asking_close || _close_after_pass)
        return false;
    _asking_close = true;
    const bool close = ask_close_during_pass(this, _pass == Pass::Save);
    _asking_close = false;
    return close;
}

void TessarinWindow::closeEvent(QCloseEvent *event)
{
    if (_close_after_pass && !pass_running()) {
        event->accept();
        return;
    }
    if (pass_running()) {
        // The job works on the list: it stops after the files in progress,
        // and the window closes when it has ended.
        event->ignore();
        if (_ask_close_during_pass()) {
            _close_after_pass = true;
            stop_pass();
        }
        // The job may have ended while the question was open.
        if (_close_after_pass && !pass_running())
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (_rows.empty() || _asking_close) {
        event->setAccepted(_rows.empty());
        return;
    }
    _asking_close = true;
    const bool close = ask_close(this, _rows.unsaved_count());
    _asking_close = false;
    event->setAccepted(close);
}

void TessarinWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        bool save = event->key() == Qt::Key_S;
#ifdef Q_OS_WIN
        // The S key by its Windows virtual-key code, whatever the layout reports.
        save = save || event->nativeVirtualKey() == 83;
#endif
        if (save) {
            if (save_shortcut->isEnabled())
                save_all();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// The image list

void TessarinWindow::_remember_last_open_dir(const QString &path)
{
    const QString folder = open_dir_after_choosing(path);
    if (folder.isEmpty())
        return;
    _settings.last_open_dir = folder;
    _save_config();
}

void TessarinWindow::add_files_dialog()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Select images"), _settings.last_open_dir,
        QStringLiteral("Images (*.jpg *.jpeg *.png *.tif *.tiff *.webp);;All files (*.*)"));
    if (chosen.isEmpty())
        return;
    _remember_last_open_dir(chosen.first());
    add_files(chosen);
}

void TessarinWindow::add_directory_dialog()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select folder with images"), _settings.last_open_dir);
    if (folder.isEmpty())
        return;
    _remember_last_open_dir(folder);
    add_directory(folder);
}

void TessarinWindow::add_files(const QStringList &paths)
{
    _start_intake(paths, QString());
}

void TessarinWindow::add_directory(const QString &folder)
{
    _start_intake({}, folder);
}

void TessarinWindow::_start_intake(const QStringList &paths, const QString &folder)
{
    if (_jobs->start_intake(paths, folder, _select_all_header->is_checked(), sessions, time_limits))
        _set_pass(Pass::Intake);
}

void TessarinWindow::reread_files(const QStringList &paths)
{
    if (_jobs->start_reread(paths, sessions, time_limits))
        _set_pass(Pass::Intake);
}

void TessarinWindow::_job_finished(const JobReport &report)
{
    loading->stop();
    _set_pass(Pass::None);
    // The job looked for ExifTool again: a slow one may have answered now.
    show_exiftool_status(_jobs->exiftool_search(), time_limits.probe_ms);
    if (!_close_after_pass) {
        show_job_report(report, this, [this, unread = report.unread] { reread_files(unread); });
    } else if (report.leftovers.isEmpty()) {
        close();
    } else {
        // What a stopped write left beside the photos is told before the
        // window goes, and the window goes once the user has read it.
        connect(open_leftovers_notice(report.leftovers, this), &QDialog::finished, this,
                &QWidget::close);
    }
}

void TessarinWindow::_insert_row(const QString &path, const QString &title,
                                 const QString &description, const QStringList &tags)
{
    _insert_row(path, title, description, tags, load_thumbnail(path), ReadFacts());
}

void TessarinWindow::_insert_row(const QString &path, const QString &title,
                                 const QString &description, const QStringList &tags,
                                 QImage thumbnail, const ReadFacts &facts)
{
    RowData row;
    row.path = path;
    // While the header is checked new rows come in checked.
    row.checked = _select_all_header->is_checked();
    row.title = title;
    row.description = description;
    row.tags = tags.join(QStringLiteral(", "));
    if (!thumbnail.isNull())
        row.thumbnail = QPixmap::fromImage(std::move(thumbnail));
    row.facts = facts;
    _rows.append(std::move(row));
}

void TessarinWindow::clear_list()
{
    if (pass_running())
        return;
    _rows.clear();
    _select_all_header->set_checked(false);
}

// ---------------------------------------------------------------------------
// Multi edit and limits

void TessarinWindow::open_multi_edit()
{
    if (pass_running())
        return;
    if (!_rows.any_checked()) {
        QMessageBox::information(
            this, QStringLiteral("Multi Edit"),
            QStringLiteral("Select at least one file with the checkbox on the left."));
        return;
    }
    MultiEditDialog dialog(_settings.limits, this, [this](const MultiEdit &edit) {
        return _rows.multi_edit_changes(edit);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList short_of_room = _rows.apply_multi_edit(dialog.values()).not_all_added;
    if (!short_of_room.isEmpty())
        MultiEditDialog::tell_not_all_added(this, short_of_room, _settings.limits.tags);
}

void TessarinWindow::open_settings()
{
    if (pass_running())
        return;
    SettingsDialog dialog(_settings.limits, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    _settings.limits = dialog.values();
    _save_config();
    _rows.change_limits(_settings.limits);
}

// ---------------------------------------------------------------------------
// Saving

void TessarinWindow::stop_pass()
{
    _jobs->stop();
}

void TessarinWindow::save_all()
{
    if (pass_running())
        return;
    if (_rows.empty()) {
        QMessageBox::information(this, QStringLiteral("Save"), QStringLiteral("No files loaded."));
        return;
    }
    // Rows holding values cut to the limits would shorten their files.
    bool skip_cut = false;
    if (const int cut = _rows.cut_count(); cut > 0) {
        const CutFilesAnswer answer = ask_about_cut_files(this, cut);
        if (answer == CutFilesAnswer::Cancel)
            return;
        skip_cut = answer == CutFilesAnswer::SkipThem;
    }
    _set_pass(Pass::Save);
    // No edit may fall between the check and the save's copy of the rows.
    _rows.set_read_only(true);
    // Files another program changed since they were read are asked about
    // once, before anything is written.
    auto *check = new ChangedFiles(this);
    connect(check, &ChangedFiles::found, this, [this, check, skip_cut](const QStringList &paths) {
        check->deleteLater();
        ChangedFilesAnswer answer = ChangedFilesAnswer::Reload;
        if (!paths.isEmpty() && !_close_after_pass)
            answer = ask_about_changed_files(this, paths);
        if (answer == ChangedFilesAnswer::Cancel || _close_after_pass) {
            _rows.set_read_only(false);
            _set_pass(Pass::None);
            if (_close_after_pass)
                close();
            return;
        }
        _jobs->start_save(sessions, time_limits, skip_cut, answer == ChangedFilesAnswer::Overwrite);
    });
    check->start(_rows.rows());
}

ThumbnailLoader &TessarinWindow::thumbnails()
{
    return _jobs->thumbnails();
}

bool TessarinWindow::exiftool_checked() const
{
    return _jobs->exiftool_known();
}
