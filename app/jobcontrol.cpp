/*
 * Runs at most one job over the row list, an addition, a new reading or a Save, and turns its end
 * into one report. `m_kind` is the gate: the start methods refuse unless it is None, and end()
 * opens it again. The ExifTool path in `cached_exiftool` comes from the search or from a job that
 * located it, and is handed to the next job together with the session pool.
 */
#include "app/jobcontrol.h"

#include "app/intakejob.h"
#include "app/intakesummary.h"
#include "app/savejob.h"
#include "app/savereport.h"
#include "app/thumbnailloader.h"
#include "core/rowlist.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/sessionpool.h"

#include <QDir>
#include <QThread>

JobControl::JobControl(RowList &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_pool(std::make_unique<SessionPool>())
    , m_thumbnails(new ThumbnailLoader(rows, this))
{}

// The jobs have no parent, so they are deleted here. That happens before the members go, because
// both jobs were given a raw pointer to `m_pool`.
JobControl::~JobControl()
{
    stop();
    delete m_intake;
    delete m_save;
}

void JobControl::search_exiftool(int probe_ms)
{
    // The probes start ExifTool, which takes seconds on a busy machine: the
    // window shows at once. The session they ask stays for the first job.
    m_pool->post(0, [this, probe_ms, candidates = ExifToolLocator::candidate_paths()](
                        std::unique_ptr<ExifToolSession> &session) {
        const ExifToolSearch search =
            ExifToolLocator::search_with_session(std::nullopt, session, probe_ms, candidates);
        // The search runs in the pool, so its result is queued back and the members change only on
        // this object's thread.
        QMetaObject::invokeMethod(
            this,
            [this, search] {
                // All three are set before the signal, so a slot may already call
                // exiftool_search() or start_sessions().
                cached_exiftool = search.found;
                m_unanswered = search.unanswered;
                m_exiftool_known = true;
                emit searched(search);
            },
            Qt::QueuedConnection);
    });
}

void JobControl::start_sessions(int sessions, int probe_ms)
{
    if (!cached_exiftool)
        return;
    // Worker 0 is left out because the search ran there and keeps its session: with 4 sessions,
    // workers 1, 2 and 3 get the task.
    for (int i = 1; i < sessions; ++i) {
        m_pool->post(
            i, [exiftool = *cached_exiftool, probe_ms](std::unique_ptr<ExifToolSession> &session) {
                if (!SessionPool::serves(session, exiftool))
                    session = ExifToolSession::open(exiftool, probe_ms);
            });
    }
}

bool JobControl::start_intake(const QStringList &paths, const QString &folder, bool checked,
                              int sessions, const ExifToolTimeLimits &limits)
{
    if (m_kind != Kind::None)
        return false;
    IntakeSetup setup;
    // The cast assigns only the WorkerSetup part and leaves the intake's own fields alone.
    static_cast<WorkerSetup &>(setup) = {cached_exiftool, sessions, limits, m_pool.get()};
    setup.paths = paths;
    setup.folder = folder;
    setup.checked = checked;
    return run_intake(setup);
}

bool JobControl::start_reread(const QStringList &paths, int sessions,
                              const ExifToolTimeLimits &limits)
{
    if (m_kind != Kind::None)
        return false;
    IntakeSetup setup;
    static_cast<WorkerSetup &>(setup) = {cached_exiftool, sessions, limits, m_pool.get()};
    setup.reread = true;
    // Rows removed or read since are dropped, and the row's own path is used. If none remains, no
    // job starts and no signal follows.
    for (const QString &path : paths) {
        const int row = m_rows.row_of_key(RowList::_path_key(path));
        if (row >= 0 && m_rows.at(row).facts.unread)
            setup.paths << m_rows.at(row).path;
    }
    return !setup.paths.isEmpty() && run_intake(setup);
}

bool JobControl::run_intake(const IntakeSetup &setup)
{
    // The cores the sessions leave decode thumbnails, at least one.
    m_thumbnails->set_threads(QThread::idealThreadCount() - setup.sessions);
    m_intake = new IntakeJob(m_rows, setup);
    connect(m_intake, &IntakeJob::started, this, &JobControl::started);
    connect(m_intake, &IntakeJob::progress, this, [this](int done) { emit progress(done); });
    connect(m_intake, &IntakeJob::exiftool_located, this,
            [this](const std::optional<QString> &found) { cached_exiftool = found; });
    // `m_intake` is cleared before end(), whose listeners may start the next job. The old one is
    // still emitting and the report is read from it, hence deleteLater().
    connect(m_intake, &IntakeJob::finished, this, [this, probe_ms = setup.limits.probe_ms] {
        // ExifTool is done with the cores: every one decodes what is left.
        m_thumbnails->set_threads(QThread::idealThreadCount());
        IntakeJob *job = m_intake;
        m_intake = nullptr;
        job->deleteLater();
        end(told_if_unanswered(intake_job_report(*job), Kind::Intake, probe_ms));
    });
    // Set before start(), so that a finish arriving from within it is not overwritten, which would
    // refuse every later job.
    m_kind = Kind::Intake;
    m_intake->start();
    return true;
}

bool JobControl::start_save(int sessions, const ExifToolTimeLimits &limits, bool skip_cut,
                            bool overwrite_changed)
{
    if (m_kind != Kind::None)
        return false;
    SaveSetup setup;
    static_cast<WorkerSetup &>(setup) = {cached_exiftool, sessions, limits, m_pool.get()};
    setup.skip_cut = skip_cut;
    setup.overwrite_changed = overwrite_changed;
    m_save = new SaveJob(m_rows, setup);
    connect(m_save, &SaveJob::progress, this, [this](int done) { emit progress(done); });
    connect(m_save, &SaveJob::exiftool_located, this,
            [this](const std::optional<QString> &found) { cached_exiftool = found; });
    connect(m_save, &SaveJob::finished, this, [this, probe_ms = limits.probe_ms] {
        SaveJob *job = m_save;
        m_save = nullptr;
        job->deleteLater();
        // Only a Save that looked for ExifTool and found none met one that
        // did not answer; one with nothing to write did not look.
        end(job->exiftool_missing()
                ? told_if_unanswered(save_job_report(*job), Kind::Save, probe_ms)
                : save_job_report(*job));
    });
    m_kind = Kind::Save;
    // A Save knows its total once constructed; an intake's is forwarded from its own signal.
    emit started(m_save->total());
    m_save->start();
    return true;
}

// Only asks the job to end; `m_kind` is released by its finished signal.
void JobControl::stop()
{
    if (m_intake)
        m_intake->cancel();
    if (m_save)
        m_save->cancel();
}

ExifToolSearch JobControl::exiftool_search() const
{
    return {cached_exiftool, cached_exiftool ? QString() : m_unanswered};
}

// Remembers the ExifTool that did not answer, even when the report has no box, then rewords only
// reports that have one. The status line is kept.
JobReport JobControl::told_if_unanswered(JobReport report, Kind kind, int probe_ms)
{
    m_unanswered = cached_exiftool ? QString() : ExifToolLocator::last_unanswered();
    if (m_unanswered.isEmpty() || report.kind == JobReport::Kind::None)
        return report;
    // Its own words for a missing ExifTool would send the user looking for
    // one that is there and only slow to start.
    report.title = QStringLiteral("ExifTool did not answer");
    // The limit is shown in seconds without trailing zeros: 2500 ms reads "2.5", 10000 ms "10".
    const QString why = QStringLiteral("ExifTool (%1) started but did not answer within %2 s; "
                                       "the computer may be too busy for it now.")
                            .arg(QDir::toNativeSeparators(m_unanswered))
                            .arg(probe_ms / 1000.0, 0, 'g', 3);
    if (kind == Kind::Save) {
        report.kind = JobReport::Kind::Critical;
        report.text = why + QStringLiteral(" No file was saved: try Save again once it is less "
                                           "busy.");
    } else {
        report.kind = JobReport::Kind::Warning;
        report.text = why + QStringLiteral(" The files are listed as \"Not read\" and Save leaves "
                                           "them unchanged: read them again once it is less busy.");
    }
    report.details.clear();
    return report;
}

// The gate opens before the signal, so a slot can start another job directly.
void JobControl::end(const JobReport &report)
{
    m_kind = Kind::None;
    emit finished(report);
}
