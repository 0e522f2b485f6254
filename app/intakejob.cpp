#include "app/intakejob.h"

#include "app/filereading.h"
#include "core/rowlist.h"
#include "metadata/debuglog.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exifvalues.h"
#include "metadata/fieldextraction.h"
#include "metadata/folderwalk.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "metadata/placevalues.h"
#include "metadata/sessionworkers.h"
#include "metadata/shellreader.h"
#include "metadata/unchangedcheck.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

IntakeJob::IntakeJob(RowList &rows, IntakeSetup setup, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_setup(std::move(setup))
    , m_listed(rows.keys())
{}

// The workers read the job's paths, so they end before it goes. The walk,
// the shell reader and the debug log work on copies of what they need: a
// watcher that goes simply drops their result, with nothing waited for.
IntakeJob::~IntakeJob()
{
    delete m_workers;
}

TakenFiles IntakeJob::take_new_files(const QStringList &paths, const QSet<QString> &listed,
                                     const QStringList &other_images)
{
    TakenFiles files;
    // Every file met, taken or not: one the batch names twice is judged and
    // told once.
    QSet<QString> batch;
    for (const QString &path : paths) {
        // Each path is resolved once; its key is the resolved path itself
        // (lower-cased where the file system ignores case).
        const QString resolved = resolved_absolute_path(path);
        const QString key = RowList::_path_key(resolved);
        if (batch.contains(key))
            continue;
        batch.insert(key);
        if (listed.contains(key))
            files.skips.listed << resolved;
        else if (is_special_file(resolved))
            continue; // a folder or a device is no file of any format
        else if (!is_supported_extension(path_extension(resolved)))
            files.skips.unsupported << resolved;
        else
            files.taken << resolved;
    }
    // The walk judged these by their own names, which the skips keep.
    for (const QString &path : other_images) {
        const QString key = RowList::_path_key(resolved_absolute_path(path));
        if (!batch.contains(key)) {
            batch.insert(key);
            files.skips.unsupported << path;
        }
    }
    return files;
}

void IntakeJob::start()
{
    m_flush_timer.setSingleShot(true);
    m_flush_timer.setInterval(FLUSH_INTERVAL_MS);
    connect(&m_flush_timer, &QTimer::timeout, this, &IntakeJob::flush);
    if (m_setup.reread) {
        // Listed already: nothing to filter. Begun from the event loop, as
        // after a walk, so that the job never ends before start() returns.
        QTimer::singleShot(0, this, [this] { begin_reading(m_setup.paths); });
        return;
    }
    connect(&m_walk, &QFutureWatcher<TakenFiles>::finished, this, [this] {
        // A Stop during the walk ended the job already.
        if (m_finished)
            return;
        TakenFiles files = m_walk.result();
        m_skips = std::move(files.skips);
        begin_reading(files.taken);
    });
    m_walk.setFuture(QtConcurrent::run(
        [paths = m_setup.paths, folder = m_setup.folder, listed = m_listed, stop = m_stop_walk] {
            // A folder among the files (dropped with them) is walked as
            // Add Directory walks one, in its place in the batch. Of a
            // folder only the images are told, not the sidecars and other
            // files beside them.
            QStringList files;
            QStringList other_images;
            for (const QString &path : folder.isEmpty() ? paths : QStringList{folder}) {
                if (!folder.isEmpty() || QFileInfo(path).isDir())
                    files << collect_supported_files(path, &other_images,
                                                     [&stop] { return stop->load(); });
                else
                    files << path;
            }
            return take_new_files(files, listed, other_images);
        }));
}

void IntakeJob::cancel()
{
    m_cancelled = true;
    m_stop_walk->store(true);
    if (m_workers)
        m_workers->stop();
    // Stopped while the folder is walked: nothing was read yet, and the job
    // ends now rather than when the walk next looks at its flag (a folder
    // on a slow share can keep one listing call busy); the walk's result,
    // when it comes, is dropped.
    if (m_walk.isRunning())
        finish();
}

void IntakeJob::begin_reading(const QStringList &paths)
{
    m_paths = paths;
    if (m_paths.isEmpty() || m_cancelled) {
        finish();
        return;
    }
    m_results.resize(std::size_t(m_paths.size()));
    emit started(total());

    // One PowerShell run reads the shell's details of the whole batch (on
    // Windows only); rows wait for it, since their picks may take from it.
    connect(&m_shell_read, &QFutureWatcher<ShellMap>::finished, this, [this] {
        m_shell = m_shell_read.result();
        m_shell_ready = true;
        flush();
    });
    m_shell_read.setFuture(QtConcurrent::run([paths = m_paths] {
        ShellMap shell = ShellReader::_read_windows_shell_metadata(paths);
        if (shell.empty())
            shell = ShellReader::_retry_read_windows_metadata_individually(paths);
        return shell;
    }));

    m_workers = new SessionWorkers;
    connect(m_workers, &SessionWorkers::located, this, [this](bool, const QString &exiftool) {
        if (!exiftool.isEmpty())
            m_exiftool = exiftool;
        emit exiftool_located(m_exiftool);
    });
    connect(m_workers, &SessionWorkers::finished, this, &IntakeJob::reading_ended);
    m_per_read = files_per_read(total(), m_setup.sessions);
    const int groups = (total() + m_per_read - 1) / m_per_read;
    m_workers->start(
        m_setup, groups, [] { return true; }, true,
        [this](int group, const WorkerContext &context) { read_group(group, context); });
}

int IntakeJob::files_per_read(int files, int sessions)
{
    constexpr int MOST = 4;
    constexpr int READS_PER_SESSION = 4;
    return std::clamp(files / (std::max(sessions, 1) * READS_PER_SESSION), 1, MOST);
}

// On a worker thread: everything it touches of the job is fixed while the
// workers run (the paths, the limits) or safe across threads (the hung files).
void IntakeJob::read_group(int group, const WorkerContext &context)
{
    const int first = group * m_per_read;
    const int count = std::min(m_per_read, total() - first);
    std::vector<FileResult> results(static_cast<std::size_t>(count));
    // A stamp taken before the reading tells Save whether the file is still
    // as read: any change after it, during the reading too, moves it.
    for (int i = 0; i < count; ++i)
        results[std::size_t(i)].stamp = file_stamp(m_paths.at(first + i));
    std::vector<std::optional<ExifRecord>> together;
    if (count > 1 && context.session && context.exiftool && !m_hung.gave_up()) {
        together = ExifToolReader::read_metadata(*context.session, m_paths.mid(first, count),
                                                 context.limits->read_ms);
    }
    for (int i = 0; i < count; ++i) {
        FileResult &result = results[std::size_t(i)];
        if (std::size_t(i) < together.size() && together[std::size_t(i)]) {
            result.record = *together[std::size_t(i)];
            result.first_run = result.record;
            result.has_first_run = true;
            m_hung.file_ended(false);
        } else {
            read_file(first + i, context, result);
        }
        result.ready = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this, first, results = std::move(results)]() mutable {
            take_results(first, std::move(results));
        },
        Qt::QueuedConnection);
}

// A file the group's command did not answer is read on its own, with every
// run the reader has: the same reading a file would have had by itself.
void IntakeJob::read_file(int index, const WorkerContext &context, FileResult &result)
{
    const QString &path = m_paths.at(index);
    if (!context.exiftool || m_hung.gave_up())
        return;
    ReadContext reading;
    reading.session = context.session;
    reading.timeout_ms = context.limits->read_ms;
    reading.first_run_read = [&result](const QString &, const ExifRecord &record) {
        result.first_run = record;
        result.has_first_run = true;
    };
    try {
        result.record = ExifToolReader::_read_single_metadata(*context.exiftool, path, &reading);
    } catch (const PassFailure &failure) {
        result.failure = failure.reason();
    }
    // A file that hung is left unread; its session was killed and the
    // next file starts a new one.
    if (result.failure.isEmpty())
        m_hung.file_ended(reading.timed_out);
}

void IntakeJob::take_results(int first, std::vector<FileResult> results)
{
    for (FileResult &result : results) {
        if (!result.failure.isEmpty() && m_failure.isEmpty())
            m_failure = result.failure;
        m_results[std::size_t(first++)] = std::move(result);
    }
    // Rows are listed at about the screen's pace, many at once, rather than
    // one by one: each listing lays the table out once more, and with
    // thousands of small files one per read would keep the window from
    // answering.
    if (!m_flush_timer.isActive())
        m_flush_timer.start();
}

void IntakeJob::flush()
{
    if (!m_shell_ready)
        return;
    std::vector<RowData> rows;
    while (m_next < total() && m_results[std::size_t(m_next)].ready) {
        FileResult &result = m_results[std::size_t(m_next)];
        rows.push_back(make_row(m_next, result));
        if (rows.back().facts.gone)
            m_gone << rows.back().path;
        else if (rows.back().facts.unread)
            m_unread << rows.back().path;
        else
            ++m_total_read;
        // What the row holds now is all that is needed of the reading.
        result = FileResult();
        result.ready = true;
        ++m_next;
    }
    if (rows.empty()) {
        if (m_reading_ended)
            finish();
        return;
    }
    if (m_setup.reread) {
        // The list cannot change while a job runs, but a row is found by its
        // path all the same: it is that file's row that takes the reading.
        for (RowData &row : rows) {
            const int at = m_rows.row_of_key(RowList::_path_key(row.path));
            if (at >= 0)
                m_rows.take_reading(at, std::move(row));
        }
    } else {
        // The loader asks for the new rows' thumbnails as they are listed.
        m_rows.append(std::move(rows));
    }
    emit progress(m_next, total());
    if (m_reading_ended)
        finish();
}

RowData IntakeJob::make_row(int index, const FileResult &result) const
{
    static const ShellRecord no_shell;
    const QString &path = m_paths.at(index);
    const ShellRecord *found_shell = m_shell.find(path);
    RowData row = row_from_reading(
        path, {result.record, result.first_run, result.has_first_run, result.stamp},
        found_shell ? *found_shell : no_shell);
    row.checked = m_setup.checked;
    // A listed row read again may be one brought back from the journal
    // whose file was moved or deleted since: it says so, rather than that
    // ExifTool could not read it.
    row.facts.gone = m_setup.reread && row.facts.unread && !QFileInfo::exists(path);
    return row;
}

void IntakeJob::reading_ended()
{
    m_reading_ended = true;
    m_flush_timer.stop();
    flush();
}

void IntakeJob::finish()
{
    if (m_finished || m_log.isRunning())
        return;
    // Rows a Stop kept from being read again are still not read, and stay
    // listed as such.
    if (m_setup.reread)
        m_unread << m_paths.mid(m_next);
    // Files never read (the job was stopped) are not listed: the rows read
    // so far are the ones that stay.
    // Files that are gone say nothing of ExifTool or of the files there.
    const bool nothing = total() > 0 && m_next > int(m_gone.size()) && nothing_read();
    // An ExifTool that hangs or cannot be started is told as such; the log's
    // own runs would only meet the same fault.
    if (nothing && hung_files() == 0 && m_failure.isEmpty() && !m_cancelled &&
        m_debug_log.isEmpty()) {
        // The log's own ExifTool runs are as slow as any: off this thread too.
        connect(&m_log, &QFutureWatcher<QString>::finished, this, [this] {
            m_debug_log = m_log.result();
            m_finished = true;
            emit finished();
        });
        m_log.setFuture(QtConcurrent::run([paths = m_paths.mid(0, m_next), exiftool = m_exiftool] {
            return MetadataDebugLog::_write_metadata_debug_log(paths, exiftool);
        }));
        return;
    }
    m_finished = true;
    emit finished();
}
