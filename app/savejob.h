#pragma once

#include "core/limits.h"
#include "core/rowdata.h"
#include "metadata/sessionworkers.h"
#include "metadata/writeplan.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class RowList;

/// How the window has a Save done.
struct SaveSetup : WorkerSetup {
    /// Rows holding a value longer than its limit are not written: their
    /// files stay as they are. Otherwise such values are written shortened.
    bool skip_cut = false;
    /// Files another program changed since they were read are written as
    /// the rows show them. Without it such a row first takes the file's new
    /// values in the fields the user did not edit, and is written only for
    /// the user's own edits.
    bool overwrite_changed = false;
};

/// What one Save did, row by row, for the report.
struct SaveCounts {
    /// Files ExifTool wrote.
    int written = 0;
    /// Files that held every value already and were left as they are.
    int up_to_date = 0;
    /// Of those written, the ones given a value shorter than the file held
    /// (it was cut to a limit).
    int shortened = 0;
    /// Left alone at the user's word because they hold cut values.
    int skipped = 0;
    int not_saved = 0;
    int not_read = 0;
    /// Changed by another program since they were read: the rows took the
    /// files' new values (and those with edits of the user's were written).
    int changed_outside = 0;
    /// Of those, not written: the other program changed a field the user
    /// edited too.
    int held_back = 0;
    /// Not written: the user may not write them.
    int read_only = 0;
};

/// One Save over the whole list as a job: every row that may be written is
/// written through several ExifTool sessions at once (one process per write
/// when no session starts), each file by exactly one of them; files that
/// already hold what they would be given are left alone, and files this
/// program wrote before and that have not changed since need no ExifTool at
/// all. The list is read-only while the job runs, so no edit can be made that
/// the save does not write; each row's new facts go back into the list as
/// its file is done.
class SaveJob final : public QObject
{
    Q_OBJECT

public:
    SaveJob(RowList &rows, SaveSetup setup, QObject *parent = nullptr);
    ~SaveJob() override;

    void start();
    /// No further row is written; a write still running after the stop
    /// grace of the time limits is ended (ExifTool is killed).
    void cancel();

    int total() const { return int(m_rows_saved.size()); }
    int done() const { return m_done; }
    bool cancelled() const { return m_cancelled; }
    /// ExifTool was needed and none was found: nothing was written.
    bool exiftool_missing() const { return m_exiftool_missing; }
    /// Why the pass stopped as a whole (ExifTool could not be started); empty otherwise.
    const QString &failure() const { return m_failure; }
    /// Rows saved, those left alone because they held it all included.
    int written() const { return m_written; }
    SaveCounts counts() const;
    /// Rows not written because the job was stopped first.
    int not_reached() const;
    /// One entry per row not saved, and per row saved with warnings, in list order.
    QStringList errors() const { return entries(&Outcome::error); }
    QStringList warnings() const { return entries(&Outcome::warning); }
    /// Temporary files ExifTool left beside photos it was stopped writing.
    QStringList leftovers() const { return entries(&Outcome::leftover); }

signals:
    void progress(int done, int total);
    void exiftool_located(const std::optional<QString> &exiftool);
    void finished();

private:
    struct Outcome {
        bool reached = false;
        bool written = false;
        /// The file held it all already and was left as it is.
        bool up_to_date = false;
        bool shortened = false;
        bool skipped = false;
        bool unread = false;
        QString error;
        QString warning;
        QString leftover;
        bool read_only = false;
        /// Another program changed the file since it was read, and the row
        /// was merged with a new reading of it (not when overwriting).
        bool changed_outside = false;
        /// It changed nothing the user edited: the row took its values.
        bool reloaded = false;
        /// It changed a field the user edited too: nothing was written.
        bool held_back = false;
        /// The row merged with a new reading of the changed file.
        std::optional<RowData> merged;
        /// The lines the file now holds, when known, with its stamp after.
        QStringList held_lines;
        FileStamp stamp;
        QString failure;
    };

    QStringList entries(QString Outcome::*which) const;
    /// The plan of the row at `index` of the snapshot, made on first use.
    const WritePlan &plan_at(int index);
    bool needs_exiftool();
    Outcome save_row(int index, const WorkerContext &context);
    void write_checked(const ReadFacts &facts, const WritePlan &plan, const FileStamp &now,
                       const WorkerContext &context,
                       const std::function<QString(const QString &)> &entry,
                       Outcome &outcome) const;
    void take_outcome(int index, Outcome outcome);
    /// What the row's file holds now, as the outcome tells it.
    void take_into_row(int row, const Outcome &outcome);
    void workers_finished();

    RowList &m_rows;
    SaveSetup m_setup;
    /// The rows as they were when Save was pressed; the list is read-only
    /// meanwhile, so they are what the rows show.
    std::vector<RowData> m_rows_saved;
    /// The limits when Save was pressed: values past them are written shortened.
    Limits m_limits;
    /// Each row's plan, made by whichever comes first of the look for work
    /// for ExifTool, which ends before any worker takes a row, and the one
    /// worker that takes the row; that worker drops it when the row is done.
    /// So no two threads ever reach one plan at once.
    std::vector<std::optional<WritePlan>> m_plans;
    std::vector<Outcome> m_outcomes;
    QString m_exiftool;
    SessionWorkers *m_workers = nullptr;
    int m_done = 0;
    int m_written = 0;
    bool m_cancelled = false;
    bool m_exiftool_missing = false;
    QString m_failure;
};
