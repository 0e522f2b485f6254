#pragma once

#include "app/savereport.h"
#include "core/limits.h"
#include "core/rowdata.h"
#include "metadata/sessionworkers.h"
#include "metadata/writeplan.h"

#include <QObject>
#include <QStringList>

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
    /// What became of each row's file, in list order; a row the job did not
    /// reach is NotReached.
    std::vector<SavedFile> files() const;
    /// The ExifTool the job used; empty when it needed none.
    const QString &exiftool() const { return m_exiftool; }
    /// Temporary files ExifTool left beside photos it was stopped writing.
    QStringList leftovers() const;

signals:
    void progress(int done, int total);
    void exiftool_located(const std::optional<QString> &exiftool);
    void finished();

private:
    struct Outcome {
        bool reached = false;
        /// What became of the file; its path is filled in at the end.
        SavedFile file;
        QString leftover;
        /// The row merged with a new reading of the changed file.
        std::optional<RowData> merged;
        /// The lines the file now holds, when known, with its stamp after.
        QStringList held_lines;
        FileStamp stamp;
        QString failure;

        /// The file holds the values the row had when Save was pressed (a row
        /// that took another program's values instead was not saved).
        bool written() const
        {
            return reached && (file.kind == SavedFile::Kind::Written ||
                               (file.kind == SavedFile::Kind::UpToDate && !file.reloaded));
        }
        /// The file's end, in plain words (and ExifTool's, when it spoke).
        void ended(SavedFile::Kind kind, const QString &reason = QString(),
                   const QString &said = QString())
        {
            file.kind = kind;
            file.reason = reason;
            file.said = said;
        }
    };

    /// The plan of the row at `index` of the snapshot, made on first use.
    const WritePlan &plan_at(int index);
    bool needs_exiftool();
    Outcome save_row(int index, const WorkerContext &context);
    void write_checked(const ReadFacts &facts, const WritePlan &plan, const FileStamp &now,
                       const WorkerContext &context, Outcome &outcome) const;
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
