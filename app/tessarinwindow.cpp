/*
 * Turns clicks, drops, keys and close requests into jobs on the row list and shows what the jobs
 * report. The state shared by most methods is _pass: it is set when an intake, a reread or a save
 * begins, goes back to None when the job finishes or the save checks are dropped, and decides
 * which commands are enabled. Closing takes several rounds through closeEvent, steered by the
 * _close_ and _session_ flags, so that a running job and the journal can end first. Paths restored
 * from the last session wait in _reread_waiting until the ExifTool search has answered and no pass
 * runs.
 */
#include "app/tessarinwindow.h"

#include "app/appidentity.h"
#include "app/csvcommands.h"
#include "app/editcommands.h"
#include "app/jobcontrol.h"
#include "app/jobreport.h"
#include "app/lastsession.h"
#include "app/savechecks.h"
#include "app/thumbnailloader.h"
#include "app/userquestions.h"
#include "core/agency.h"
#include "core/rowview.h"
#include "metadata/exiftoollocator.h"
#include "metadata/sessionworkers.h"
#include "metadata/thumbnail.h"
#include "widgets/checkboxheader.h"
#include "widgets/filedrop.h"
#include "widgets/filterbar.h"
#include "widgets/rowtable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include <utility>

namespace {
// Ctrl+S as the window's own key handling sees it: on Windows also the S key
// by its virtual-key code, whatever the keyboard layout reports.
bool is_save_key(const QKeyEvent *event)
{
    // Only the Ctrl bit is tested, so Ctrl+Shift+S counts as the save key too.
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
#ifdef Q_OS_WIN
    if (event->nativeVirtualKey() == 83)
        return true;
#endif
    return event->key() == Qt::Key_S;
}
} // namespace

// The order of the steps matters. The jobs and the widgets must exist before the wiring connects
// to them, and the ExifTool search starts only after the handler for its answer is connected. The
// commands are brought into line last, when everything they depend on is in place.
TessarinWindow::TessarinWindow(const ExifToolTimeLimits &limits)
    : QMainWindow(nullptr)
    , time_limits(limits)
    , sessions(SessionWorkers::default_sessions())
    , _settings(settings_file_path())
{
    setWindowTitle(QStringLiteral("Tessarin"));
    resize(1300, 760);
    const QIcon icon = get_app_icon();
    if (!icon.isNull())
        setWindowIcon(icon);

    _jobs = new JobControl(_rows, this);

    _ui.build(this, _rows, get_app_version());
    _edit = new EditCommands(this, _rows, _ui);
    _csv = new CsvCommands(this, _rows, _settings, _ui);
    _wire_controls();
    _wire_view();
    _wire_save_checks();
    _find_exiftool();
    _update_actions();
}

// Qt deletes child objects in the base class destructor, which runs after this class's members,
// _rows among them, are gone. That is why both deletes are written out here; takeCentralWidget
// hands the widget's ownership to the caller.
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
    connect(_ui.add_file_btn, &QPushButton::clicked, this, [this] { add_files_dialog(); });
    connect(_ui.add_dir_btn, &QPushButton::clicked, this, [this] { add_directory_dialog(); });
    connect(_ui.clear_list_btn, &QPushButton::clicked, this, [this] { clear_list(); });
    connect(_ui.multi_edit_btn, &QPushButton::clicked, this, [this] { open_multi_edit(); });
    connect(_ui.replace_btn, &QPushButton::clicked, this, &TessarinWindow::open_find_replace);
    connect(_ui.replace_action, &QAction::triggered, this, &TessarinWindow::open_find_replace);
    connect(_ui.import_csv_btn, &QPushButton::clicked, this, &TessarinWindow::import_csv_dialog);
    // Importing and exporting need rows to work on.
    connect(&_rows, &RowList::rows_appended, this, [this] { _update_actions(); });
    connect(&_rows, &RowList::rows_renumbered, this, &TessarinWindow::_update_actions);
    connect(&_rows, &RowList::cleared, this, &TessarinWindow::_update_actions);
    connect(_ui.settings_btn, &QPushButton::clicked, this, [this] { open_settings(); });
    connect(_ui.export_csv_btn, &QPushButton::clicked, this, &TessarinWindow::open_export);
    connect(_ui.save_btn, &QPushButton::clicked, this, [this] { save_all(); });
    connect(_ui.save_shortcut, &QShortcut::activated, this, &TessarinWindow::save_all);
    connect(_ui.stop_btn, &QPushButton::clicked, this, [this] { stop_pass(); });
    connect(_ui.table, &RowTable::shown_rows_changed, &_jobs->thumbnails(),
            &ThumbnailLoader::prefer);
    connect(_ui.table, &RowTable::reread_requested, this,
            [this](int row) { reread_files({_rows.at(row).path}); });
    connect(_jobs, &JobControl::started, _ui.loading, &LoadingIndicator::start);
    connect(_jobs, &JobControl::progress, _ui.loading, &LoadingIndicator::update);
    connect(_jobs, &JobControl::finished, this, &TessarinWindow::_job_finished);
    // The restored rows come last because _reread_restored does nothing until exiftool_checked()
    // holds. Paths that arrived before the search answered are picked up here.
    connect(_jobs, &JobControl::searched, this, [this] {
        _refresh_exiftool_status();
        _jobs->start_sessions(sessions, time_limits.probe_ms);
        _update_actions();
        _reread_restored();
    });
}

void TessarinWindow::_find_exiftool()
{
    // The window shows at once; the status follows the search's answer.
    _jobs->search_exiftool(time_limits.probe_ms);
}

void TessarinWindow::_refresh_exiftool_status()
{
    QLabel *status = _ui.exiftool_status;
    const ExifToolSearch search = _jobs->exiftool_search();
    if (search.found) {
        status->setText(QStringLiteral("ExifTool: On"));
        status->setToolTip(*search.found);
    } else if (!search.unanswered.isEmpty()) {
        // It is there and started: calling it missing would send the user
        // looking for it.
        status->setText(QStringLiteral("ExifTool: not responding"));
        // The limit is shown in seconds with at most three significant digits: 2500 ms reads "2.5"
        // and 10000 ms reads "10".
        status->setToolTip(
            QStringLiteral("ExifTool (%1) started but did not answer within %2 s; the computer "
                           "may be too busy for it now. Adding files or saving asks it again.")
                .arg(search.unanswered)
                .arg(time_limits.probe_ms / 1000.0, 0, 'g', 3));
    } else {
        status->setText(QStringLiteral("ExifTool: Off"));
        status->setToolTip(QStringLiteral("ExifTool was not found in the local tools folder."));
    }
}

void TessarinWindow::_set_all_rows_selected(bool checked)
{
    // While a search or filter is on, the select-all box is about the rows
    // shown: it checks those, and shows whether all of them are.
    std::vector<int> shown;
    if (const std::vector<int> *only = _ui.acted_on(shown))
        _rows.set_checked_rows(*only, checked);
    else
        _rows.set_all_checked(checked);
}

void TessarinWindow::_sync_select_all_header()
{
    _ui._select_all_header->set_checked(_ui.view->all_shown_checked());
}

void TessarinWindow::_wire_view()
{
    _settings.keep_view(*_ui.filter_bar, *_ui.table, this);
    _settings.keep_spelling(*_ui.spelling, this);
    _settings.keep_limits(_rows, this);
    _settings.keep_sort(*_ui.view, this);
    // Comes after keep_limits, whose handler finds the same limits already in the settings and
    // writes nothing.
    _apply_limits_to_open_rows();
    connect(_ui.table, &RowTable::remove_requested, this, &TessarinWindow::remove_rows);
    connect(_ui._select_all_header, &CheckBoxHeader::select_all_changed, this,
            &TessarinWindow::_set_all_rows_selected);
    // A changed check mark and a changed set or order of shown rows can both alter the answer to
    // "are all shown rows checked", so both refresh the box.
    connect(&_rows, &RowList::check_state_changed, this, &TessarinWindow::_sync_select_all_header);
    connect(_ui.view, &RowView::reordered, this, &TessarinWindow::_sync_select_all_header);
    auto *drop = new FileDrop(this);
    connect(drop, &FileDrop::hovering, _ui.table, &RowTable::set_drop_hint);
    connect(drop, &FileDrop::dropped, this, &TessarinWindow::add_dropped);
}

void TessarinWindow::_update_actions()
{
    _ui.enable_commands(!pass_running(), exiftool_checked());
    _ui.table->set_reread_enabled(!pass_running() && exiftool_checked());
    // Unlike rereading, the CSV commands do not wait for the ExifTool search. They need an idle
    // window and at least one row, the same test that import_csv_dialog and open_export make for
    // themselves.
    _ui.export_csv_btn->setEnabled(!pass_running() && !_rows.empty());
    _ui.import_csv_btn->setEnabled(!pass_running() && !_rows.empty());
}

void TessarinWindow::_set_pass(Pass pass)
{
    // Changed before the commands are refreshed and the signal is sent, so a slot of pass_changed
    // finds pass_running() and the buttons in agreement.
    _pass = pass;
    _update_actions();
    emit pass_changed();
}

// ---------------------------------------------------------------------------
// Start-up, settings and closing

bool TessarinWindow::ensure_disclaimer_accepted()
{
    return _settings.accept_disclaimer(this);
}

void TessarinWindow::start_journal(int delay_ms)
{
    // A second call leaves the running session alone, and its delay is ignored.
    if (_session)
        return;
    _session = new LastSession(_rows, _ui, _settings.values.reopen_last_list, delay_ms, this);
    connect(_session, &LastSession::reread_wanted, this, [this](const QStringList &paths) {
        // Queued rather than read at once, since the ExifTool search or a pass may still be
        // running. Paths from several signals gather into one reread.
        _reread_waiting << paths;
        _reread_restored();
    });
    connect(_session, &LastSession::ended, this, [this] {
        // Lets the closeEvent that follows accept. Without the flag it would turn to _end_session
        // again, which returns at once the second time, and the window would stay open.
        _session_ended = true;
        close();
    });
    connect(&_session->journal(), &Journal::failed, this, [this](const QString &reason) {
        // Told once: the journal tries again with every change.
        if (_journal_failure_told)
            return;
        _journal_failure_told = true;
        open_notice(QStringLiteral("Journal not written"),
                    QStringLiteral("Tessarin could not write its journal of unsaved edits (%1). "
                                   "It tries again with every change; until it can, save your "
                                   "edits as you go.")
                        .arg(reason),
                    this);
    });
    // Started only once the signals are connected, so that nothing raised during the start is
    // missed.
    _session->start();
}

void TessarinWindow::_reread_restored()
{
    // Called again wherever one of these obstacles may have gone: after the search, a finished job
    // or dropped save checks, and when new paths arrive. Once the user has agreed to close, the
    // paths stay queued so that no new job holds the window open.
    if (_reread_waiting.isEmpty() || !exiftool_checked() || pass_running() || _close_agreed)
        return;
    // The exchange takes the paths and empties the queue in one step, so a batch is handed on
    // once.
    reread_files(std::exchange(_reread_waiting, {}));
}

void TessarinWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once in a run. take_warning gives its text only the first
    // time, so the notice is not repeated.
    const QString warning = _settings.take_warning();
    if (warning.isEmpty())
        return;
    // Told over the window, once it is there, and without waiting for the user.
    QMetaObject::invokeMethod(
        this, [this, warning] { open_notice(QStringLiteral("Settings damaged"), warning, this); },
        Qt::QueuedConnection);
}

// One close by the user can pass through here three times. The first request asks a question and
// is ignored; the answer calls close() with _close_agreed set, which starts the end of the session
// and is ignored too; LastSession::ended then calls close() with _session_ended set, and that one
// is accepted. An empty list with no pass running skips the question but still ends the session.
void TessarinWindow::closeEvent(QCloseEvent *event)
{
    if (!pass_running() && (_close_agreed || _rows.empty())) {
        if (_session && !_session_ended) {
            event->ignore();
            _end_session();
            return;
        }
        event->accept();
        return;
    }
    event->ignore();
    // One question at a time: a second close request while it is open is the
    // same request, and one after the user agreed waits for the job to end.
    if (_close_question || _close_agreed)
        return;
    if (pass_running()) {
        _close_question =
            open_close_during_pass_question(this, _pass == Pass::Save, [this](bool close_now) {
                _close_question = nullptr;
                if (!close_now)
                    return;
                // A job works on the list: it stops after the files in
                // progress, and the window closes when it has ended (it may
                // have ended already). Edits it left unsaved come back at
                // the next start.
                _close_agreed = true;
                _close_keeps = true;
                // The flags are set before the stop because _job_finished and the handler for
                // dropped checks read _close_agreed to decide whether to close. While the pass
                // still runs, closing is left to them.
                stop_pass();
                if (!pass_running())
                    close();
            });
        return;
    }
    if (const int edited = _rows.edited_count(); edited > 0) {
        _close_question =
            open_unsaved_close_question(this, edited, _session && _session->keeps(),
                                        [this](CloseAnswer answer) { _close_answered(answer); });
        return;
    }
    // Reached with rows in the list but no unsaved edits. _close_keeps is not set here, as there
    // are no edits to bring back.
    _close_question = open_close_question(this, [this](bool close_now) {
        _close_question = nullptr;
        _close_agreed = close_now;
        if (close_now)
            close();
    });
}

void TessarinWindow::_close_answered(CloseAnswer answer)
{
    _close_question = nullptr;
    switch (answer) {
    case CloseAnswer::Save:
        // The window closes once the save has ended with nothing left
        // unsaved; otherwise it stays, with the save's report.
        _close_after_save = true;
        // _job_finished takes the flag down and closes only if no edited row is left. Dropped save
        // checks clear it as well, so a later, unrelated save does not close the window.
        save_all();
        return;
    case CloseAnswer::KeepForNextTime:
        _close_keeps = true;
        break;
    case CloseAnswer::Discard:
        // Differs from KeepForNextTime only in not setting _close_keeps, which decides what
        // _end_session tells the journal.
        break;
    case CloseAnswer::Cancel:
        return;
    }
    _close_agreed = true;
    close();
}

void TessarinWindow::_end_session()
{
    // The window stays open while the session ends, so further close requests can arrive; only the
    // first may reach end().
    if (_session_ending)
        return;
    _session_ending = true;
    // Kept needs both the user's wish and edits still unsaved. If a save of three edited rows is
    // stopped after two, one is left and the session ends Kept; if all three were written before
    // the stop took hold, it ends Closed.
    _session->end(_close_keeps && _rows.edited_count() > 0 ? SessionEnd::Kept : SessionEnd::Closed);
}

void TessarinWindow::keyPressEvent(QKeyEvent *event)
{
    if (!is_save_key(event))
        return QMainWindow::keyPressEvent(event);
    // Follows the shortcut's state, so the key starts no save while the command is off. The event
    // is accepted in either case.
    if (_ui.save_shortcut->isEnabled())
        save_all();
    event->accept();
}

// ---------------------------------------------------------------------------
// The image list

void TessarinWindow::_remember_last_open_dir(const QString &path)
{
    _settings.remember_open_dir(FileDialogKind::Images, path, this);
}

void TessarinWindow::add_files_dialog()
{
    const QStringList chosen = _edit->choose_images(_settings.open_dir(FileDialogKind::Images));
    if (chosen.isEmpty())
        return;
    // The first file stands for the whole choice: its folder is where the next image dialog opens.
    // A cancelled dialog has returned above and leaves the remembered folder alone.
    _remember_last_open_dir(chosen.first());
    add_files(chosen);
}

void TessarinWindow::add_directory_dialog()
{
    const QString folder = _edit->choose_image_folder(_settings.open_dir(FileDialogKind::Images));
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
    // The pass is set only if the job was taken on. Without a job no `finished` signal would come
    // to set it back, and the commands would stay disabled.
    if (_jobs->start_intake(paths, folder, _ui._select_all_header->is_checked(), sessions,
                            time_limits))
        _set_pass(Pass::Intake);
}

void TessarinWindow::reread_files(const QStringList &paths)
{
    // A reread counts as an intake, so the same commands are held back while it runs.
    if (_jobs->start_reread(paths, sessions, time_limits))
        _set_pass(Pass::Intake);
}

void TessarinWindow::_job_finished(const JobReport &report)
{
    _ui.loading->stop();
    // Done before the steps below: with a pass still set, closeEvent would ask about a running job
    // and _reread_restored would return without reading.
    _set_pass(Pass::None);
    if (!report.status.isEmpty())
        _ui.show_note(report.status, report.status_details);
    // The job looked for ExifTool again: a slow one may have answered now.
    _refresh_exiftool_status();
    // The exchange stands first in the condition so that the flag is cleared whatever the other
    // tests say. If one edited row is left after the save, the window stays open with the report,
    // and the next save starts without the wish to close.
    if (std::exchange(_close_after_save, false) && !_close_agreed && _rows.edited_count() == 0) {
        _close_agreed = true;
        close();
        return;
    }
    if (!_close_agreed) {
        // The unread paths are copied into the callback, because the report is only borrowed for
        // this call and the user may answer later.
        show_job_report(report, this, [this, unread = report.unread] { reread_files(unread); });
        _reread_restored();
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
    // While the header is checked new rows come in checked.
    _rows.append(new_row(path, title, description, tags, std::move(thumbnail), facts,
                         _ui._select_all_header->is_checked()));
}

void TessarinWindow::clear_list()
{
    if (pass_running())
        return;
    QStringList paths;
    std::vector<quint64> ids;
    for (const RowData &row : _rows.rows()) {
        if (row.unsaved()) {
            paths << row.path;
            ids.push_back(row.id);
        }
    }
    if (paths.isEmpty()) {
        _clear_list();
        return;
    }
    // The question names the rows by id: the list may change while it is open.
    const auto show = [this, ids = std::move(ids)](int place) {
        // `place` indexes `ids`, which was filled in step with `paths`. A row that has left the
        // list since gives a negative index and is not jumped to.
        if (const int row = _rows.row_of_id(ids[std::size_t(place)]); row >= 0)
            _ui.go_to_row(row);
    };
    // The pass is tested again in the answer, since a job may have started while the question was
    // open.
    open_clear_question(this, paths, show, [this](bool clear) {
        if (clear && !pass_running())
            _clear_list();
    });
}

void TessarinWindow::_clear_list()
{
    const int files = _rows.size();
    // The file count is taken beforehand, as the list is empty afterwards. If clear() reports
    // false, the header and the note are left alone.
    if (!_rows.clear())
        return;
    // New rows take their check mark from the header, so a header left checked over the empty list
    // would bring the next files in checked.
    _ui._select_all_header->set_checked(false);
    if (files > 0)
        _ui.show_step_note(files == 1
                               ? QStringLiteral("Cleared 1 file from the list")
                               : QStringLiteral("Cleared %1 files from the list").arg(files));
}

void TessarinWindow::remove_rows()
{
    if (pass_running())
        return;
    // Checked rows hidden by a search or filter are not among these and stay in the list. With
    // five rows checked and two of them shown, two are removed; with none of the checked ones
    // shown, the current row is taken instead.
    std::vector<int> rows = _ui.view->checked_shown_rows();
    if (rows.empty() && _ui.table->current_row() >= 0)
        rows.push_back(_ui.table->current_row());
    // Counted now, because the vector is moved into remove() below.
    const int files = int(rows.size());
    if (files > 0 && _rows.remove(std::move(rows)))
        _ui.show_step_note(files == 1
                               ? QStringLiteral("Removed 1 file from the list")
                               : QStringLiteral("Removed %1 files from the list").arg(files));
}

void TessarinWindow::add_dropped(const QStringList &paths)
{
    // A drop does not pass through the buttons that _update_actions disables, so the state is
    // tested here. An ExifTool search that has not answered yet refuses the drop as well.
    if (pass_running() || !exiftool_checked()) {
        _ui.show_note(
            QStringLiteral("Not added: wait until the current job has finished, then drop "
                           "the files again."));
        return;
    }
    _start_intake(paths, QString());
}

// ---------------------------------------------------------------------------
// Multi edit and limits

void TessarinWindow::open_multi_edit()
{
    if (!pass_running())
        _edit->multi_edit();
}

void TessarinWindow::open_find_replace()
{
    if (!pass_running())
        _edit->find_and_replace();
}

void TessarinWindow::import_csv_dialog()
{
    if (!pass_running() && !_rows.empty())
        _csv->choose_import();
}

void TessarinWindow::import_csv(const QString &path)
{
    if (!pass_running())
        _csv->import_file(path);
}

void TessarinWindow::open_settings()
{
    if (!pass_running() && _settings.edit(this))
        _apply_limits_to_open_rows();
}

// Runs once while the window is built and again after each accepted settings dialog.
void TessarinWindow::_apply_limits_to_open_rows()
{
    // The chosen agency's fewest tags warn in the tags counters.
    _ui.table->set_min_tags(Agencies::min_tags(_settings.values.agency));
    _rows.change_limits(_settings.values.limits);
}

void TessarinWindow::open_export()
{
    if (!pass_running() && !_rows.empty())
        _csv->export_rows();
}

// ---------------------------------------------------------------------------
// Saving

void TessarinWindow::stop_pass()
{
    // Before its job starts a Save is still asking; it asks nothing more.
    _save_checks->cancel();
    // Neither call resets _pass. It goes back to None when the job's `finished` or the checks'
    // `dropped` signal arrives, so the commands stay off until then.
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
    // Set before the checks begin, not when the job starts, so that commands which change the list
    // are held back while the checks still ask their questions.
    _set_pass(Pass::Save);
    _save_checks->start();
}

void TessarinWindow::_wire_save_checks()
{
    _save_checks = new SaveChecks(_rows, this);
    connect(_save_checks, &SaveChecks::show_row, this, [this](int row) { _ui.go_to_row(row); });
    // _pass has been Save since save_all, so only the job is started here; its end comes through
    // _job_finished.
    connect(_save_checks, &SaveChecks::passed, this, [this](bool skip_cut, bool overwrite) {
        _jobs->start_save(sessions, time_limits, skip_cut, overwrite);
    });
    // Queued: a close request that drops the checks is over before the
    // window closes.
    connect(
        _save_checks, &SaveChecks::dropped, this,
        [this] {
            // Back to None first, because close() and _reread_restored below both depend on no
            // pass running.
            _set_pass(Pass::None);
            // The close was tied to this save; with the save given up, a later one must not close
            // the window.
            _close_after_save = false;
            if (_close_agreed)
                close();
            else
                _reread_restored();
        },
        Qt::QueuedConnection);
}

ThumbnailLoader &TessarinWindow::thumbnails()
{
    return _jobs->thumbnails();
}

bool TessarinWindow::exiftool_checked() const
{
    // The answer is held by the job controller, not the window, so the buttons follow it only when
    // _update_actions is called, as the handler of `searched` does.
    return _jobs->exiftool_known();
}
