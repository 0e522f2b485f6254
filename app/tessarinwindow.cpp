#include "app/tessarinwindow.h"

#include "app/appidentity.h"
#include "app/folderwalk.h"
#include "app/intakepass.h"
#include "app/savepass.h"
#include "app/savereport.h"
#include "app/settings.h"
#include "metadata/appdir.h"
#include "metadata/debuglog.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "widgets/checkboxheader.h"
#include "widgets/disclaimerdialog.h"
#include "widgets/loadingspinner.h"
#include "widgets/multieditdialog.h"
#include "widgets/rowtable.h"
#include "widgets/settingsdialog.h"
#include "widgets/thumbnail.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int ROW_HEIGHT = 76;
constexpr int SHOWN_UNREAD = 10;
// How often the making of rows lets events in: about a frame of the screen.
constexpr qint64 EVENT_INTERVAL_MS = 16;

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
{
    setWindowTitle(QStringLiteral("Tessarin"));
    resize(1300, 760);
    const QIcon icon = get_app_icon();
    if (!icon.isNull())
        setWindowIcon(icon);

    _config_path = QDir(APP_DIR()).filePath(QStringLiteral("tessarin_config.json"));
    _last_open_dir = APP_DIR();
    _load_config();

    auto *central = new QWidget;
    setCentralWidget(central);
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(10);
    _build_controls_row(root);
    _build_table(root);
    _build_footer(root);

    spinner_timer = new QTimer(this);
    spinner_timer->setInterval(90);

    _wire_controls();
    _refresh_exiftool_status();

    save_shortcut = new QShortcut(QKeySequence::Save, this);
    connect(save_shortcut, &QShortcut::activated, this, &TessarinWindow::save_all);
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
    table->set_limits(_limits);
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
    loading_spinner = new LoadingSpinner;
    loading_spinner->hide();
    loading_percent = new QLabel;
    loading_percent->hide();
    version_label = new QLabel(get_app_version());
    footer->addWidget(brand_link, 0, Qt::AlignLeft);
    footer->addSpacing(8);
    footer->addWidget(loading_spinner, 0, Qt::AlignLeft);
    footer->addSpacing(4);
    footer->addWidget(loading_percent, 0, Qt::AlignLeft);
    footer->addStretch(1);
    footer->addWidget(version_label, 0, Qt::AlignRight);
    root->addLayout(footer);
}

void TessarinWindow::_wire_controls()
{
    connect(spinner_timer, &QTimer::timeout, this, &TessarinWindow::_advance_spinner);
    connect(add_file_btn, &QPushButton::clicked, this, [this] { add_files_dialog(); });
    connect(add_dir_btn, &QPushButton::clicked, this, [this] { add_directory_dialog(); });
    connect(clear_list_btn, &QPushButton::clicked, this, [this] { clear_list(); });
    connect(multi_edit_btn, &QPushButton::clicked, this, [this] { open_multi_edit(); });
    connect(settings_btn, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(save_btn, &QPushButton::clicked, this, [this] { save_all(); });
    connect(_select_all_header, &CheckBoxHeader::select_all_changed, this,
            &TessarinWindow::_set_all_rows_selected);
    connect(table, &RowTable::row_checked, this, &TessarinWindow::_sync_select_all_header);
}

// ---------------------------------------------------------------------------
// Start-up, settings and closing

bool TessarinWindow::ensure_disclaimer_accepted()
{
    if (_disclaimer_accepted)
        return true;
    DisclaimerDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    _disclaimer_accepted = true;
    _save_config();
    return true;
}

void TessarinWindow::_load_config()
{
    Settings initial;
    initial.last_open_dir = _last_open_dir;
    initial.limits = _limits;
    initial.disclaimer_accepted = _disclaimer_accepted;
    const Settings loaded = read_settings_file(_config_path, initial);
    _last_open_dir = loaded.last_open_dir;
    _limits = loaded.limits;
    _disclaimer_accepted = loaded.disclaimer_accepted;
}

void TessarinWindow::_save_config()
{
    Settings settings;
    settings.last_open_dir = _last_open_dir;
    settings.limits = _limits;
    settings.disclaimer_accepted = _disclaimer_accepted;
    QString reason;
    if (!write_settings_file(_config_path, settings, &reason))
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

void TessarinWindow::closeEvent(QCloseEvent *event)
{
    if (_close_after_pass && !pass_running()) {
        event->accept();
        return;
    }
    if (pass_running()) {
        // A pass is between two files with the event loop running; closing now
        // would pull the list from under it. Ask, then let it stop after the
        // current file and close from there.
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Confirm Exit"),
            _pass == Pass::Save
                ? QStringLiteral("Files are being saved. Stop after the current file and close?")
                : QStringLiteral("Files are being added. Stop and close the app?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            _close_after_pass = true;
            if (_save_pass)
                _save_pass->stop();
            if (_intake_pass)
                _intake_pass->stop();
        }
        event->ignore();
        return;
    }
    if (_rows.empty()) {
        event->accept();
        return;
    }
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Confirm Exit"),
                              QStringLiteral("There are files in the list. Close the app anyway?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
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
            save_all();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Passes: one runs at a time

bool TessarinWindow::_refuse_while_busy(const QString &title)
{
    if (!pass_running())
        return false;
    QMessageBox::information(this, title,
                             _pass == Pass::Save
                                 ? QStringLiteral("Please wait until the files are saved.")
                                 : QStringLiteral("Please wait until the files are added."));
    return true;
}

void TessarinWindow::_end_pass()
{
    _pass = Pass::None;
    if (_close_after_pass)
        QTimer::singleShot(0, this, &QWidget::close);
}

// ---------------------------------------------------------------------------
// The image list

QString TessarinWindow::_path_key(const QString &path)
{
    const QString resolved = resolved_absolute_path(path);
#ifdef Q_OS_WIN
    return resolved.toLower();
#else
    return resolved;
#endif
}

void TessarinWindow::_remember_last_open_dir(const QString &path)
{
    const QString resolved = resolved_absolute_path(path);
    const QFileInfo info(resolved);
    const QString folder = info.isDir() ? resolved : QFileInfo(resolved).absolutePath();
    if (!QFileInfo(folder).isDir())
        return;
    _last_open_dir = QDir::toNativeSeparators(folder);
    _save_config();
}

void TessarinWindow::add_files_dialog()
{
    if (_refuse_while_busy(QStringLiteral("Add File")))
        return;
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Select images"), _last_open_dir,
        QStringLiteral("Images (*.jpg *.jpeg *.png *.tif *.tiff *.webp);;All files (*.*)"));
    if (chosen.isEmpty())
        return;
    _remember_last_open_dir(chosen.first());
    add_files(chosen);
}

void TessarinWindow::add_directory_dialog()
{
    if (_refuse_while_busy(QStringLiteral("Add Directory")))
        return;
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select folder with images"), _last_open_dir);
    if (folder.isEmpty())
        return;
    _remember_last_open_dir(folder);
    add_files(collect_supported_files(folder));
}

void TessarinWindow::add_files(const QStringList &paths)
{
    if (_refuse_while_busy(QStringLiteral("Add files")))
        return;
    QStringList taken;
    QSet<QString> batch_keys;
    for (const QString &path : paths) {
        const QString key = _path_key(path);
        if (path_to_row_index.contains(key) || batch_keys.contains(key))
            continue;
        const QString resolved = resolved_absolute_path(path);
        if (!is_supported_extension(path_extension(resolved)) || is_special_file(resolved))
            continue;
        batch_keys.insert(key);
        taken << resolved;
    }
    if (taken.isEmpty())
        return;

    _pass = Pass::Intake;
    // The percentage covers the reading of the files, then the making of
    // their rows, each counted as one step.
    _start_loading(2 * int(taken.size()));
    // The probes ask the ExifTool session that then reads the files, and
    // let events in: a close request meanwhile stops the pass before it reads.
    std::unique_ptr<ExifToolSession> session;
    IntakePass pass(_find_exiftool(&session), taken);
    pass.use_session(std::move(session));
    if (_close_after_pass)
        pass.stop();
    pass.set_read_time_limit(read_time_limit_ms);
    // Repainting the percentage costs about as much as reading a file, so
    // the reading's progress shows with the spinner's turns, not per file.
    _pass_progress = 0;
    connect(&pass, &IntakePass::progress, this, [this](int read) { _pass_progress = read; });
    _intake_pass = &pass;
    try {
        pass.read();
        _intake_pass = nullptr;
    } catch (const PassFailure &failure) {
        _intake_pass = nullptr;
        _stop_loading();
        _end_pass();
        QMessageBox::critical(this, QStringLiteral("Files not added"),
                              QStringLiteral("Adding the files stopped before any of them was "
                                             "listed.\n\n") +
                                  failure.reason());
        return;
    }
    // An ExifTool that hangs would hang the debug log's runs too.
    if (pass.nothing_read() && !pass.exiftool_hung() && !_close_after_pass) {
        const QString log = _write_metadata_debug_log(taken);
        QMessageBox::warning(this, QStringLiteral("Metadata not found"),
                             QStringLiteral("Could not read metadata for selected files.\n"
                                            "Check that ExifTool is available in the local tools "
                                            "folder or file metadata format.\n\nDebug log: ") +
                                 log);
    }
    QStringList unread;
    // Events, and with them a repaint of the rows in view, at about the
    // screen's pace rather than after every row: painting each new row cost
    // as much as making it.
    QElapsedTimer since_events;
    since_events.start();
    for (int i = 0; i < taken.size() && !_close_after_pass; ++i) {
        IntakeRow row = pass.take_row(i);
        if (row.facts.unread)
            unread << row.path;
        _insert_row(row.path, row.facts.title, row.facts.description, row.tags,
                    std::move(row.thumbnail), row.facts);
        _update_loading(int(taken.size()) + i + 1);
        if (since_events.elapsed() >= EVENT_INTERVAL_MS) {
            QCoreApplication::processEvents();
            since_events.restart();
        }
    }
    // When nothing at all was read the warning above has said so already.
    if (!unread.isEmpty() && (!pass.nothing_read() || pass.exiftool_hung()))
        _report_unread_files(unread, pass.exiftool_hung());
    _stop_loading();
    _end_pass();
}

void TessarinWindow::_insert_row(const QString &path, const QString &title,
                                 const QString &description, const QStringList &tags)
{
    _insert_row(path, title, description, tags, load_thumbnail(path));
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
    path_to_row_index.insert(_path_key(path), _rows.size());
    _rows.append(std::move(row), _limits);
    table->follow_row_count();
}

void TessarinWindow::clear_list()
{
    if (_refuse_while_busy(QStringLiteral("Clear List")))
        return;
    _rows.clear();
    table->follow_row_count();
    path_to_row_index.clear();
    _saved_files.clear();
    _select_all_header->set_checked(false);
}

// ---------------------------------------------------------------------------
// Selection

void TessarinWindow::_set_all_rows_selected(bool checked)
{
    _rows.set_all_checked(checked);
    table->refresh_shown_rows();
}

void TessarinWindow::_sync_select_all_header(bool)
{
    _select_all_header->set_checked(_rows.all_checked());
}

// ---------------------------------------------------------------------------
// Multi edit and limits

void TessarinWindow::open_multi_edit()
{
    if (_refuse_while_busy(QStringLiteral("Multi Edit")))
        return;
    if (!_rows.any_checked()) {
        QMessageBox::information(
            this, QStringLiteral("Multi Edit"),
            QStringLiteral("Select at least one file with the checkbox on the left."));
        return;
    }
    MultiEditDialog dialog(_limits, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const MultiEditDialog::Values values = dialog.values();
    _rows.set_on_checked(values.title, values.description, values.tags, _limits);
    table->refresh_shown_rows();
}

void TessarinWindow::open_settings()
{
    if (_refuse_while_busy(QStringLiteral("Limits")))
        return;
    SettingsDialog dialog(_limits, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    _limits = dialog.values();
    _save_config();
    _apply_limits_to_open_rows();
}

void TessarinWindow::_apply_limits_to_open_rows()
{
    _rows.apply_limits(_limits);
    table->set_limits(_limits);
}

// ---------------------------------------------------------------------------
// Loading indicator

void TessarinWindow::_start_loading(int total)
{
    _loading_total = std::max(1, total);
    _loading_index = 0;
    _spinner_angle = 0;
    loading_spinner->set_angle(0);
    loading_spinner->show();
    loading_percent->setText(QStringLiteral("0%"));
    loading_percent->show();
    spinner_timer->start();
}

void TessarinWindow::_update_loading(int done)
{
    _loading_index = std::clamp(done, 0, _loading_total);
    const int percent = int(double(_loading_index) / double(_loading_total) * 100.0);
    loading_percent->setText(QString::number(percent) + QLatin1Char('%'));
}

void TessarinWindow::_stop_loading()
{
    spinner_timer->stop();
    loading_spinner->hide();
    loading_percent->hide();
    loading_percent->clear();
    _loading_index = 0;
    _loading_total = 0;
}

void TessarinWindow::_advance_spinner()
{
    _spinner_angle = (_spinner_angle + 24) % 360;
    loading_spinner->set_angle(_spinner_angle);
    if (_pass != Pass::None && _pass_progress > _loading_index)
        _update_loading(_pass_progress);
}

// ---------------------------------------------------------------------------
// ExifTool

std::optional<QString> TessarinWindow::_find_exiftool(std::unique_ptr<ExifToolSession> *session)
{
    _cached_exiftool_cmd = session
                               ? ExifToolLocator::find_with_session(_cached_exiftool_cmd, *session)
                               : ExifToolLocator::find(_cached_exiftool_cmd);
    return _cached_exiftool_cmd;
}

void TessarinWindow::_refresh_exiftool_status()
{
    const std::optional<QString> found = _find_exiftool();
    if (found && !found->isEmpty()) {
        exiftool_status->setText(QStringLiteral("ExifTool: On"));
        exiftool_status->setToolTip(*found);
    } else {
        exiftool_status->setText(QStringLiteral("ExifTool: Off"));
        exiftool_status->setToolTip(
            QStringLiteral("ExifTool was not found in the local tools folder."));
    }
}

QString TessarinWindow::_write_metadata_debug_log(const QStringList &paths)
{
    return MetadataDebugLog::write(paths, _find_exiftool());
}

// ---------------------------------------------------------------------------
// Saving

void TessarinWindow::save_all()
{
    if (_refuse_while_busy(QStringLiteral("Save")))
        return;
    if (_rows.empty()) {
        QMessageBox::information(this, QStringLiteral("Save"), QStringLiteral("No files loaded."));
        return;
    }
    SavePass pass(_rows.rows(), &_saved_files);
    // The probes ask the session that then writes, and let events in, so the
    // pass counts as running from here.
    _pass = Pass::Save;
    _save_pass = &pass;
    // When every file holds what it would be given, as after a Save with no
    // edits since, nothing runs ExifTool, so it is not looked for either.
    if (pass.needs_exiftool()) {
        std::unique_ptr<ExifToolSession> session;
        const std::optional<QString> exiftool = _find_exiftool(&session);
        if (!exiftool) {
            _save_pass = nullptr;
            _end_pass();
            QMessageBox::critical(this, QStringLiteral("ExifTool not found"),
                                  QStringLiteral("ExifTool is required for saving metadata.\n"
                                                 "Place ExifTool in the local tools folder."));
            return;
        }
        pass.use_exiftool(*exiftool, std::move(session));
    }
    _start_loading(_rows.size());
    // As with reading, the percentage moves with the spinner's turns. Waits
    // for the session let events in; without one, events come in here at
    // the screen's pace.
    _pass_progress = 0;
    QElapsedTimer since_events;
    since_events.start();
    connect(&pass, &SavePass::progress, this, [this, &since_events](int done) {
        _pass_progress = done;
        if (since_events.elapsed() >= EVENT_INTERVAL_MS) {
            QCoreApplication::processEvents();
            since_events.restart();
        }
    });
    const bool finished = pass.run();
    _save_pass = nullptr;
    _stop_loading();
    const bool closing = _close_after_pass;
    _end_pass();
    if (!finished) {
        QMessageBox::critical(
            this, QStringLiteral("Save stopped"),
            QStringLiteral("Saving stopped after %1 of %2 files were written.\n\n%3")
                .arg(pass.written())
                .arg(_rows.size())
                .arg(pass.failure()));
        return;
    }
    if (!closing)
        _show_save_report(pass.errors(), pass.warnings());
}

void TessarinWindow::_show_save_report(const QStringList &errors, const QStringList &warnings)
{
    const SaveReport report = save_report(errors, warnings);
    if (report.success) {
        QMessageBox::information(this, report.title, report.text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, report.title, report.text, QMessageBox::Ok, this);
    box.setDetailedText(report.details);
    box.exec();
}

void TessarinWindow::_report_unread_files(const QStringList &paths, bool exiftool_hung)
{
    QString text;
    if (exiftool_hung) {
        text = QStringLiteral("ExifTool stopped answering: %1 reads ran past their time limit, so "
                              "Tessarin stopped reading. ")
                   .arg(ReadContext::MAX_TIMEOUTS);
    }
    text += QStringLiteral("The metadata of these files could not be read. Their rows are "
                           "marked \"Not read\" and Save leaves the files unchanged:\n\n") +
            paths.mid(0, SHOWN_UNREAD).join(QLatin1Char('\n'));
    const int more = int(paths.size()) - SHOWN_UNREAD;
    if (more == 1)
        text += QStringLiteral("\n\n1 more file was not read.");
    else if (more > 1)
        text += QStringLiteral("\n\n%1 more files were not read.").arg(more);
    QMessageBox::warning(this, QStringLiteral("Some files not read"), text);
}
