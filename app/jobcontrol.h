#pragma once

#include "app/jobreport.h"
#include "metadata/exiftooltimelimits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IntakeJob;
class RowList;
struct IntakeSetup;
class SaveJob;
class SessionPool;
class ThumbnailLoader;

/// Runs the window's jobs, one at a time, on its row list: adding files and
/// saving. It keeps what the jobs share (the ExifTool found last, the
/// ExifTool sessions kept between jobs, the thumbnail loader) and turns each job's outcome into the
/// report the window shows; the window only starts, stops and listens.
class JobControl final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { None, Intake, Save };

    explicit JobControl(RowList &rows, QObject *parent = nullptr);
    /// A job still running is stopped and waited for.
    ~JobControl() override;

    /// Adds the files, or every supported image of the folder's tree when
    /// `folder` is set; false (and nothing done) while a job runs.
    bool start_intake(const QStringList &paths, const QString &folder, bool checked, int sessions,
                      const ExifToolTimeLimits &limits);
    /// Reads the listed rows of these paths that were not read once more,
    /// updating them where they are; false (and nothing done) while a job
    /// runs or when none of them is an unread row.
    bool start_reread(const QStringList &paths, int sessions, const ExifToolTimeLimits &limits);
    /// Saves every row (but those holding cut values, with `skip_cut`);
    /// files changed outside since they were read are overwritten with
    /// `overwrite_changed`, else reloaded first. False while a job runs.
    bool start_save(int sessions, const ExifToolTimeLimits &limits, bool skip_cut = false,
                    bool overwrite_changed = false);
    /// Ends the running job after the files in progress.
    void stop();

    /// Looks for ExifTool off the interface thread, as the window opens;
    /// searched() follows with the answer.
    void search_exiftool(int probe_ms);
    /// Starts this many sessions on the ExifTool found, so that the first job
    /// finds them ready while the user picks files.
    void start_sessions(int sessions, int probe_ms);
    /// The start-up search has answered.
    bool exiftool_known() const { return m_exiftool_known; }
    /// What the latest search, the start-up one's or a job's, knows of ExifTool.
    ExifToolSearch exiftool_search() const;

    Kind running() const { return m_kind; }
    /// The ExifTool found last, which the next job checks first.
    std::optional<QString> cached_exiftool;
    ThumbnailLoader &thumbnails() { return *m_thumbnails; }


signals:
    /// The start-up search has answered: the ExifTool found, or none and
    /// perhaps one that did not answer in time.
    void searched(const ExifToolSearch &search);
    /// The job knows how many files it works on.
    void started(int total);
    void progress(int done);
    /// The job has ended; `report` is what the user is told of it.
    void finished(const JobReport &report);

private:
    bool run_intake(const IntakeSetup &setup);
    /// The report of a job whose search found no ExifTool working: when one
    /// started there but did not answer within `probe_ms`, it says so.
    JobReport told_if_unanswered(JobReport report, Kind kind, int probe_ms);
    void end(const JobReport &report);

    RowList &m_rows;
    std::unique_ptr<SessionPool> m_pool;
    bool m_exiftool_known = false;
    /// The ExifTool that did not answer the latest search, which found none.
    QString m_unanswered;
    ThumbnailLoader *m_thumbnails;
    IntakeJob *m_intake = nullptr;
    SaveJob *m_save = nullptr;
    Kind m_kind = Kind::None;
};
