#pragma once

#include "app/intakesummary.h"
#include "metadata/filestamp.h"
#include "metadata/readfacts.h"
#include "metadata/sessionworkers.h"
#include "metadata/shellrecord.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class RowList;
struct RowData;

/// What the window hands an intake: the files chosen, or the folder whose tree
/// is searched, and how to read them.
struct IntakeSetup : WorkerSetup {
    /// Files, and folders whose trees are searched where they stand.
    QStringList paths;
    QString folder; ///< when set, its tree is walked instead of `paths`
    /// Rows come in checked while the select-all header is checked.
    bool checked = false;
    /// `paths` are listed rows that were not read: they are read again and
    /// their rows take the reading in place, nothing is appended.
    bool reread = false;
};

/// What an addition takes of the files it is given, and what it leaves out.
struct TakenFiles {
    QStringList taken;
    IntakeSkips skips;
};

/// Adding files to the list (Add File, Add Directory) as a job: the folder walk
/// and the filtering, the reading through several ExifTool sessions at once
/// and the Windows shell reader, all off the interface thread. Rows are
/// appended to the list in listing order as soon as their file, and every
/// file before it, is read; their thumbnails follow through the loader.
/// The same job reads listed rows that were not read once more (Retry
/// reading), updating them where they are.
class IntakeJob final : public QObject
{
    Q_OBJECT

public:
    /// How long a file read waits at most before its row is listed.
    static constexpr int FLUSH_INTERVAL_MS = 16;

    IntakeJob(RowList &rows, IntakeSetup setup, QObject *parent = nullptr);
    ~IntakeJob() override;

    /// Filters the paths (or walks the folder) and reads the new files. Ends
    /// with finished(), also when no file was new.
    void start();
    /// No further file is read; the rows read so far are listed.
    void cancel();

    /// The files taken: supported, existing images not listed yet, each once,
    /// absolute with links followed. `listed` holds the keys of listed rows.
    /// Files listed already and files of formats not taken are named in the
    /// skips, as are `other_images`, images a folder walk found in formats
    /// not taken; folders and other entries that are no files are not.
    static TakenFiles take_new_files(const QStringList &paths, const QSet<QString> &listed,
                                     const QStringList &other_images = {});

    /// Files read as one command in a reading of `files` over `sessions`:
    /// up to four, and fewer when there are too few files for every session
    /// to have several such reads, so that the last ones still share the cores.
    static int files_per_read(int files, int sessions);

    int total() const { return int(m_paths.size()); }
    int done() const { return m_next; }
    bool cancelled() const { return m_cancelled; }
    /// Neither ExifTool nor the shell gave anything for any file read.
    bool nothing_read() const { return m_total_read == 0 && m_shell.empty(); }
    /// The reading stopped early because ExifTool ran past its time limit on
    /// several files in a row.
    bool exiftool_hung() const { return m_hung.gave_up(); }
    /// Files left unread because ExifTool ran past its time limit on them.
    int hung_files() const { return m_hung.count(); }
    bool rereading() const { return m_setup.reread; }
    /// Files of the addition not taken (none for a reading again).
    const IntakeSkips &skips() const { return m_skips; }
    /// Rows added (or read again) whose file could not be read, in list order.
    const QStringList &unread() const { return m_unread; }
    /// Rows read again whose file is no longer there, in list order.
    const QStringList &gone() const { return m_gone; }
    /// Why ExifTool could not be started, when it could not.
    const QString &failure() const { return m_failure; }
    /// The debug log written because nothing at all was read; empty otherwise.
    const QString &debug_log() const { return m_debug_log; }

signals:
    /// The new files are known; `total` of them will be read.
    void started(int total);
    void progress(int done, int total);
    /// ExifTool was looked for; the path found, or none.
    void exiftool_located(const std::optional<QString> &exiftool);
    void finished();

private:
    struct FileResult {
        bool ready = false;
        ExifRecord record;
        ExifRecord first_run;
        bool has_first_run = false;
        FileStamp stamp;
        QString failure; ///< ExifTool could not be started
    };

    void begin_reading(const QStringList &paths);
    void read_group(int group, const WorkerContext &context);
    void read_file(int index, const WorkerContext &context, FileResult &result);
    void take_results(int first, std::vector<FileResult> results);
    void flush();
    RowData make_row(int index, const FileResult &result) const;
    void reading_ended();
    void finish();

    RowList &m_rows;
    IntakeSetup m_setup;
    QSet<QString> m_listed;
    /// The ExifTool the reading found; the debug log asks it too.
    std::optional<QString> m_exiftool;
    QStringList m_paths;
    std::vector<FileResult> m_results;
    ShellMap m_shell;
    bool m_shell_ready = false;
    bool m_reading_ended = false;
    bool m_cancelled = false;
    bool m_finished = false;
    int m_next = 0;
    int m_per_read = 1;
    int m_total_read = 0;
    HungFiles m_hung;
    QString m_failure;
    QStringList m_unread;
    QStringList m_gone;
    QString m_debug_log;
    SessionWorkers *m_workers = nullptr;
    IntakeSkips m_skips;
    QFutureWatcher<TakenFiles> m_walk;
    /// Set by a Stop; the folder walk, which may outlive the job, looks at
    /// it between entries.
    std::shared_ptr<std::atomic_bool> m_stop_walk = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<ShellMap> m_shell_read;
    QFutureWatcher<QString> m_log;
    QTimer m_flush_timer;
};
