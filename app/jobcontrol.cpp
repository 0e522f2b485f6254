#include "app/jobcontrol.h"

#include "app/intakejob.h"
#include "app/savejob.h"
#include "app/savereport.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/sessionpool.h"
#include "widgets/rowlist.h"
#include "widgets/thumbnailloader.h"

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
    add(counts.skipped, "skipped (they hold more than the limits allow)");
    add(counts.not_saved + not_reached, "not saved");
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
        const std::optional<QString> found =
            ExifToolLocator::find_with_session(std::nullopt, session, probe_ms, candidates);
        QMetaObject::invokeMethod(
            this,
            [this, found] {
                cached_exiftool = found;
                m_exiftool_known = true;
                emit searched(found);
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
    // The cores the sessions leave decode thumbnails, at least one.
    m_thumbnails->set_threads(QThread::idealThreadCount() - sessions);
    m_intake = new IntakeJob(m_rows, setup);
    connect(m_intake, &IntakeJob::started, this, &JobControl::started);
    connect(m_intake, &IntakeJob::progress, this, [this](int done) { emit progress(done); });
    connect(m_intake, &IntakeJob::exiftool_located, this,
            [this](const std::optional<QString> &found) { cached_exiftool = found; });
    connect(m_intake, &IntakeJob::finished, this, [this] {
        // ExifTool is done with the cores: every one decodes what is left.
        m_thumbnails->set_threads(QThread::idealThreadCount());
        IntakeJob *job = m_intake;
        m_intake = nullptr;
        job->deleteLater();
        end(intake_report(*job));
    });
    m_kind = Kind::Intake;
    m_intake->start();
    return true;
}

bool JobControl::start_save(int sessions, const ExifToolTimeLimits &limits, bool skip_cut)
{
    if (m_kind != Kind::None)
        return false;
    SaveSetup setup;
    static_cast<WorkerSetup &>(setup) = {cached_exiftool, sessions, limits, m_pool.get()};
    setup.skip_cut = skip_cut;
    m_save = new SaveJob(m_rows, setup);
    connect(m_save, &SaveJob::progress, this, [this](int done) { emit progress(done); });
    connect(m_save, &SaveJob::exiftool_located, this,
            [this](const std::optional<QString> &found) { cached_exiftool = found; });
    connect(m_save, &SaveJob::finished, this, [this] {
        SaveJob *job = m_save;
        m_save = nullptr;
        job->deleteLater();
        end(save_report(*job));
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

void JobControl::end(const JobReport &report)
{
    m_kind = Kind::None;
    emit finished(report);
}

JobReport JobControl::intake_report(const IntakeJob &job)
{
    JobReport report;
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
    QString stopped;
    const int left_out = job.total() - job.done();
    if (job.cancelled() && left_out > 0) {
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
    if (!stopped.isEmpty())
        report.text = stopped + QStringLiteral("\n\n");
    if (job.exiftool_hung()) {
        report.text += QStringLiteral("ExifTool stopped answering: %1 reads ran past their time "
                                      "limit, so Tessarin stopped reading. ")
                           .arg(ReadContext::MAX_TIMEOUTS);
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
    // A Save that only wrote and found files up to date says so in one line;
    // one that shortened, skipped or failed files counts each kind.
    const SaveCounts counts = job.counts();
    if (counts.shortened + counts.skipped > 0)
        report.text += QStringLiteral("\n\n") + save_counts_text(counts, not_reached);
    report.details = saved.details;
    return report;
}
