#include "app/tessarinwindow.h"

#include "app/appidentity.h"
#include "app/folderwalk.h"
#include "app/jobcontrol.h"
#include "metadata/appdir.h"
#include "metadata/paths.h"
#include "metadata/sessionworkers.h"
#include "widgets/checkboxheader.h"
#include "widgets/disclaimerdialog.h"
#include "widgets/loadingindicator.h"
#include "widgets/loadingspinner.h"
#include "widgets/multieditdialog.h"
#include "widgets/rowtable.h"
#include "widgets/settingsdialog.h"
#include "widgets/thumbnail.h"
#include "widgets/thumbnailloader.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int ROW_HEIGHT = 76;

// The row check boxes and thumbnails are picked out by name in one sheet on the
// table rather than given sheets of their own: a widget with a sheet of its own
// gets a style object of its own, which costs time and memory for each.
const char ROW_WIDGETS_STYLE[] =
    "QCheckBox#rowCheckBox { background: transparent; margin-left: 10px; margin-right: 10px; }\n"
    "QLabel#rowThumbnail { background: transparent; }";

const char BRAND_LINK[] = "<a href=\"https://varnel.com/?utm_source=tessarin\" "
                          "style=\"color: #b48cff; text-decoration: none;\">Tessarin by Varnel</a>";
} // namespace

TessarinWindow::TessarinWindow()
    : QMainWindow(nullptr)
    , sessions(SessionWorkers::default_sessions())
{
    setWindowTitle(QStringLiteral("Tessarin"));
    resize(1300, 760);
    const QIcon icon = get_app_icon();
    if (!icon.isNull())
        setWindowIcon(icon);

    _config_path = QDir(APP_DIR()).filePath(QStringLiteral("tessarin_config.json"));
    _settings = read_settings_file(_config_path, initial_settings());
    _rows.set_limits(_settings.limits);
    _jobs = new JobControl(_rows, this);

    auto *central = new QWidget;
    setCentralWidget(central);
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(10);
    _build_controls_row(root);
    _build_table(root);
    _build_footer(root);

    _wire_controls();
    _refresh_exiftool_status();

    save_shortcut = new QShortcut(QKeySequence::Save, this);
    connect(save_shortcut, &QShortcut::activated, this, &TessarinWindow::save_all);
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

void TessarinWindow::_build_controls_row(QVBoxLayout *root)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    add_file_btn = new QPushButton(QStringLiteral("Add File"));
    add_dir_btn = new QPushButton(QStringLiteral("Add Directory"));
    clear_list_btn = new QPushButton(QStringLiteral("Clear List"));
    multi_edit_btn = new QPushButton(QStringLiteral("Multi Edit"));
    settings_btn = new QPushButton(QStringLiteral("\u2699"));
    settings_btn->setFixedSize(48, 38);
    save_btn = new QPushButton(QStringLiteral("Save"));
    exiftool_status = new QLabel;
    for (QPushButton *b : {add_file_btn, add_dir_btn, clear_list_btn, multi_edit_btn, settings_btn})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(exiftool_status);
    row->addWidget(save_btn);
    root->addLayout(row);
}

void TessarinWindow::_build_table(QVBoxLayout *root)
{
    table = new RowTable(_rows);
    _select_all_header = new CheckBoxHeader(Qt::Horizontal, table);
    table->setHorizontalHeader(_select_all_header);
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("Thumbnail"),
                                      QStringLiteral("Title"), QStringLiteral("Description"),
                                      QStringLiteral("Tags")});
    table->verticalHeader()->setVisible(false);
    // Every row is this tall: as the default, a new row needs no resize of its
    // own, which would lay the table out once more.
    table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->setShowGrid(false);
    table->setStyleSheet(QString::fromLatin1(ROW_WIDGETS_STYLE));
    RowTable::lay_out_columns(table);
    root->addWidget(table, 1);
}

void TessarinWindow::_build_footer(QVBoxLayout *root)
{
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(2, 2, 2, 0);
    brand_link = new QLabel(QString::fromLatin1(BRAND_LINK));
    brand_link->setTextFormat(Qt::RichText);
    brand_link->setOpenExternalLinks(true);
    _loading = new LoadingIndicator(this);
    loading_spinner = _loading->spinner;
    loading_percent = _loading->count;
    spinner_timer = _loading->timer;
    // Ends a running intake or save after the files in progress.
    stop_btn = new QPushButton(QStringLiteral("Stop"));
    stop_btn->setObjectName(QStringLiteral("stopButton"));
    // The footer keeps its height whether or not a job runs, so the table
    // does not jump when one starts.
    QSizePolicy keeps_room = stop_btn->sizePolicy();
    keeps_room.setRetainSizeWhenHidden(true);
    stop_btn->setSizePolicy(keeps_room);
    stop_btn->hide();
    version_label = new QLabel(get_app_version());
    footer->addWidget(brand_link, 0, Qt::AlignLeft);
    footer->addSpacing(8);
    footer->addWidget(loading_spinner, 0, Qt::AlignLeft);
    footer->addSpacing(4);
    footer->addWidget(loading_percent, 0, Qt::AlignLeft);
    footer->addSpacing(8);
    footer->addWidget(stop_btn, 0, Qt::AlignLeft);
    footer->addStretch(1);
    footer->addWidget(version_label, 0, Qt::AlignRight);
    root->addLayout(footer);
}

void TessarinWindow::_wire_controls()
{
    connect(add_file_btn, &QPushButton::clicked, this, [this] { add_files_dialog(); });
    connect(add_dir_btn, &QPushButton::clicked, this, [this] { add_directory_dialog(); });
    connect(clear_list_btn, &QPushButton::clicked, this, [this] { clear_list(); });
    connect(multi_edit_btn, &QPushButton::clicked, this, [this] { open_multi_edit(); });
    connect(settings_btn, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(save_btn, &QPushButton::clicked, this, [this] { save_all(); });
    connect(stop_btn, &QPushButton::clicked, this, [this] { stop_pass(); });
    connect(_select_all_header, &CheckBoxHeader::select_all_changed, this,
            &TessarinWindow::_set_all_rows_selected);
    connect(&_rows, &RowList::check_state_changed, this, &TessarinWindow::_sync_select_all_header);
    connect(&_rows, &RowList::cleared, this, &TessarinWindow::_sync_select_all_header);
    connect(table, &RowTable::shown_rows_changed, &_jobs->thumbnails(), &ThumbnailLoader::prefer);
    connect(_jobs, &JobControl::started, this, &TessarinWindow::_start_loading);
    connect(_jobs, &JobControl::progress, this, &TessarinWindow::_update_loading);
    connect(_jobs, &JobControl::finished, this, &TessarinWindow::_job_finished);
}

void TessarinWindow::_update_actions()
{
    // A command that would change the list or the files while a job works
    // on them is not refused with a box: it cannot be given at all.
    const bool idle = !pass_running();
    for (QPushButton *button :
         {add_file_btn, add_dir_btn, clear_list_btn, multi_edit_btn, settings_btn})
        button->setEnabled(idle);
    // Adding and saving need the answer of the start-up search for ExifTool.
    add_file_btn->setEnabled(idle && exiftool_checked());
    add_dir_btn->setEnabled(idle && exiftool_checked());
    save_btn->setEnabled(idle && exiftool_checked());
    save_shortcut->setEnabled(idle && exiftool_checked());
    stop_btn->setVisible(!idle);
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

void TessarinWindow::_save_config()
{
    QString reason;
    if (!write_settings_file(_config_path, _settings, &reason))
        _report_settings_write_failure(reason);
}

void TessarinWindow::_report_settings_write_failure(const QString &reason)
{
    // Once per run is enough: the values stay in force, and a read-only
    // application folder would otherwise bring this up at every folder choice.
    if (_settings_failure_reported)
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
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Confirm Exit"),
        _pass == Pass::Save
            ? QStringLiteral("Files are being saved. Stop after the files in progress and close?")
            : QStringLiteral("Files are being added. Stop and close the app?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    _asking_close = false;
    return answer == QMessageBox::Yes;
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
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Confirm Exit"),
                              QStringLiteral("There are files in the list. Close the app anyway?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    _asking_close = false;
    event->setAccepted(answer == QMessageBox::Yes);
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

QString TessarinWindow::_path_key(const QString &path)
{
    return RowList::path_key(resolved_absolute_path(path));
}

void TessarinWindow::_remember_last_open_dir(const QString &path)
{
    const QString resolved = resolved_absolute_path(path);
    const QFileInfo info(resolved);
    const QString folder = info.isDir() ? resolved : QFileInfo(resolved).absolutePath();
    if (!QFileInfo(folder).isDir())
        return;
    _settings.last_open_dir = QDir::toNativeSeparators(folder);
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

void TessarinWindow::_job_finished(const JobReport &report)
{
    _stop_loading();
    _set_pass(Pass::None);
    if (_close_after_pass) {
        close();
        return;
    }
    switch (report.kind) {
    case JobReport::Kind::None:
        break;
    case JobReport::Kind::Information:
        QMessageBox::information(this, report.title, report.text);
        break;
    case JobReport::Kind::Critical:
        QMessageBox::critical(this, report.title, report.text);
        break;
    case JobReport::Kind::Warning: {
        QMessageBox box(QMessageBox::Warning, report.title, report.text, QMessageBox::Ok, this);
        box.setDetailedText(report.details);
        box.exec();
        break;
    }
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
    _jobs->thumbnails().drop_all();
    _rows.clear();
    _select_all_header->set_checked(false);
}

// ---------------------------------------------------------------------------
// Selection

void TessarinWindow::_set_all_rows_selected(bool checked)
{
    _rows.set_all_checked(checked);
}

void TessarinWindow::_sync_select_all_header()
{
    _select_all_header->set_checked(_rows.all_checked());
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
    MultiEditDialog dialog(_settings.limits, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const MultiEditDialog::Values values = dialog.values();
    _rows.set_on_checked(values.title, values.description, values.tags);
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
    _rows.set_limits(_settings.limits);
}

// ---------------------------------------------------------------------------
// ExifTool

void TessarinWindow::_refresh_exiftool_status()
{
    // The window shows at once, and the label follows the search's answer.
    connect(_jobs, &JobControl::searched, this, [this](const std::optional<QString> &found) {
        if (found && !found->isEmpty()) {
            exiftool_status->setText(QStringLiteral("ExifTool: On"));
            exiftool_status->setToolTip(*found);
        } else {
            exiftool_status->setText(QStringLiteral("ExifTool: Off"));
            exiftool_status->setToolTip(
                QStringLiteral("ExifTool was not found in the local tools folder."));
        }
        _jobs->start_sessions(sessions, time_limits.probe_ms);
        _update_actions();
    });
    _jobs->search_exiftool(time_limits.probe_ms);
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
    _set_pass(Pass::Save);
    _jobs->start_save(sessions, time_limits);
}

ThumbnailLoader &TessarinWindow::thumbnails()
{
    return _jobs->thumbnails();
}

bool TessarinWindow::exiftool_checked() const
{
    return _jobs->exiftool_known();
}
