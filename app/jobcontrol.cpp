#include "app/jobcontrol.h"

#include "app/intakejob.h"
#include "app/intakesummary.h"
#include "app/savejob.h"
#include "app/savereport.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/sessionpool.h"
#include "core/rowlist.h"
#include "widgets/thumbnailloader.h"

#include <QDir>
#include <QThread>

namespace {
constexpr int SHOWN_UNREAD = 10;

QString save_counts_text(const SaveCounts &counts, int not_reached)
{
    QStringList parts;
    const auto add = [&parts](int count, const char *what) {
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(count).arg(QLatin1String(what));
    };
    add(counts.written, "written");
    add(counts.up_to_date, "already up to date");
    add(counts.shortened, "shortened to the limits");
    add(counts.changed_outside - counts.held_back,
        "changed by another program since they were read and reloaded");
    add(counts.skipped, "skipped (they hold more than the limits allow)");
    QString not_saved = QStringLiteral("not saved");
    QStringList why;
    if (counts.read_only > 0)
        why << QStringLiteral("%1 read-only").arg(counts.read_only);
    if (counts.held_back > 0)
        why << QStringLiteral("%1 changed by another program in a field you edited")
                   .arg(counts.held_back);
    if (!why.isEmpty())
        not_saved += QStringLiteral(" (") + why.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (const int count = counts.not_saved + not_reached; count > 0)
        parts << QStringLiteral("%1 ").arg(count) + not_saved;
    add(counts.not_read, "not read when added, left unchanged");
    return QStringLiteral("Files: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}
} // namespace

JobControl::JobControl(RowList &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_pool(std::make_unique<SessionPool>())
    , m_thumbnails(new ThumbnailLoader(rows, this))
{}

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
        QMetaObject::invokeMethod(
            this,
            [this, search] {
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
    for (const QString &path : paths) {
        const int row = m_rows.row_of_key(RowList::path_key(path));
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
    connect(m_intake, &IntakeJob::finished, this, [this, probe_ms = setup.limits.probe_ms] {
        // ExifTool is done with the cores: every one decodes what is left.
        m_thumbnails->set_threads(QThread::idealThreadCount());
        IntakeJob *job = m_intake;
        m_intake = nullptr;
        job->deleteLater();
        end(told_if_unanswered(intake_report(*job), Kind::Intake, probe_ms));
    });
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
        end(job->exiftool_missing() ? told_if_unanswered(save_report(*job), Kind::Save, probe_ms)
                                    : save_report(*job));
    });
    m_kind = Kind::Save;
    emit started(m_save->total());
    m_save->start();
    return true;
}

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

JobReport JobControl::told_if_unanswered(JobReport report, Kind kind, int probe_ms)
{
    m_unanswered = cached_exiftool ? QString() : ExifToolLocator::last_unanswered();
    if (m_unanswered.isEmpty() || report.kind == JobReport::Kind::None)
        return report;
    // Its own words for a missing ExifTool would send the user looking for
    // one that is there and only slow to start.
    report.title = QStringLiteral("ExifTool did not answer");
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

void JobControl::end(const JobReport &report)
{
    m_kind = Kind::None;
    emit finished(report);
}

JobReport JobControl::intake_report(const IntakeJob &job)
{
    JobReport report;
    // Every addition counts what it took and what it left out, also one that
    // took nothing and so shows no box; reading listed rows again adds nothing.
    if (!job.rereading()) {
        const int stopped_before = job.cancelled() ? job.total() - job.done() : 0;
        const IntakeSummary summary = intake_summary(job.done(), stopped_before, job.skips());
        report.status = summary.text;
        report.status_details = summary.details;
    }
    if (!job.debug_log().isEmpty()) {
        report.kind = JobReport::Kind::Warning;
        report.title = QStringLiteral("Metadata not found");
        report.text = QStringLiteral("Could not read metadata for selected files.\n"
                                     "Check that ExifTool is available in the local tools "
                                     "folder or file metadata format.\n\nDebug log: ") +
                      job.debug_log();
        return report;
    }
    // Files a Stop left out are named by their number: none of them is listed.
    // (Rows a Stop kept from being read again stay listed as not read.)
    QString stopped;
    const int left_out = job.total() - job.done();
    if (job.cancelled() && left_out > 0 && !job.rereading()) {
        stopped = QStringLiteral("Adding was stopped: %1 of %2 files were added; the other %3 "
                                 "are not in the list.")
                      .arg(job.done())
                      .arg(job.total())
                      .arg(left_out);
    }
    const QStringList &unread = job.unread();
    if (unread.isEmpty()) {
        if (!stopped.isEmpty()) {
            report.kind = JobReport::Kind::Information;
            report.title = QStringLiteral("Files not all added");
            report.text = stopped;
        }
        return report;
    }
    report.kind = JobReport::Kind::Warning;
    report.title = QStringLiteral("Some files not read");
    report.unread = unread;
    if (!stopped.isEmpty())
        report.text = stopped + QStringLiteral("\n\n");
    if (job.exiftool_hung()) {
        report.text += QStringLiteral("ExifTool stopped answering: %1 files in a row ran past "
                                      "their time limit, so Tessarin stopped reading. ")
                           .arg(HungFiles::GIVE_UP_AFTER);
    } else if (job.hung_files() == 1) {
        report.text += QStringLiteral("ExifTool did not finish reading 1 file within its time "
                                      "limit. ");
    } else if (job.hung_files() > 1) {
        report.text += QStringLiteral("ExifTool did not finish reading %1 files within its time "
                                      "limit. ")
                           .arg(job.hung_files());
    } else if (!job.failure().isEmpty()) {
        report.text += job.failure() + QStringLiteral(". ");
    }
    report.text += QStringLiteral("The metadata of these files could not be read. Their rows are "
                                  "marked \"Not read\" and Save leaves the files unchanged:\n\n") +
                   unread.mid(0, SHOWN_UNREAD).join(QLatin1Char('\n'));
    const int more = int(unread.size()) - SHOWN_UNREAD;
    if (more == 1)
        report.text += QStringLiteral("\n\n1 more file was not read.");
    else if (more > 1)
        report.text += QStringLiteral("\n\n%1 more files were not read.").arg(more);
    return report;
}

JobReport JobControl::save_report(const SaveJob &job)
{
    JobReport report;
    if (job.exiftool_missing()) {
        report.kind = JobReport::Kind::Critical;
        report.title = QStringLiteral("ExifTool not found");
        report.text = QStringLiteral("ExifTool is required for saving metadata.\n"
                                     "Place ExifTool in the local tools folder.");
        return report;
    }
    if (!job.failure().isEmpty()) {
        report.kind = JobReport::Kind::Critical;
        report.title = QStringLiteral("Save stopped");
        report.text = QStringLiteral("Saving stopped after %1 of %2 files were written.\n\n%3")
                          .arg(job.written())
                          .arg(job.total())
                          .arg(job.failure());
        return report;
    }
    QStringList errors = job.errors();
    const int not_reached = job.not_reached();
    if (not_reached == 1)
        errors << QStringLiteral("Saving was stopped: 1 more file was not written.");
    else if (not_reached > 1)
        errors << QStringLiteral("Saving was stopped: %1 more files were not written.")
                      .arg(not_reached);
    const SaveReport saved = ::save_report(errors, job.warnings());
    report.kind = saved.success ? JobReport::Kind::Information : JobReport::Kind::Warning;
    report.title = saved.title;
    report.text = saved.text;
    report.leftovers = job.leftovers();
    // A Save that only wrote and found files up to date says so in one line;
    // one that shortened, skipped, reloaded or met read-only files counts
    // each kind.
    const SaveCounts counts = job.counts();
    if (counts.shortened + counts.skipped + counts.changed_outside + counts.read_only > 0)
        report.text += QStringLiteral("\n\n") + save_counts_text(counts, not_reached);
    report.details = saved.details;
    return report;
}
