#include "app/intakesummary.h"

#include "app/intakejob.h"
#include "app/jobreport.h"
#include "metadata/folderwalk.h"

#include <QFileInfo>
#include <QLocale>

namespace {
constexpr int SHOWN_FORMATS = 4;
constexpr int SHOWN_NAMES = 20;
// The unread files a report names; it counts the others.
constexpr int SHOWN_UNREAD = 10;

// Counts read as the row list's cut notes do, with the same separators
// whatever the system's language.
QString number(qsizetype count)
{
    return QLocale(QLocale::English).toString(qlonglong(count));
}

// " (HEIC, CR2)": the formats in the order first met. A name without an
// extension has no format to name, but is counted all the same.
QString format_list(const QStringList &paths)
{
    QStringList formats;
    for (const QString &path : paths) {
        const QString format = path_extension(path).mid(1).toUpper();
        if (format.isEmpty() || formats.contains(format))
            continue;
        if (formats.size() == SHOWN_FORMATS) {
            formats << QString(QChar(0x2026));
            break;
        }
        formats << format;
    }
    if (formats.isEmpty())
        return QString();
    return QStringLiteral(" (") + formats.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A heading and the files' names under it; a long list is cut so that the
// tooltip still fits the screen.
QString name_group(const QString &heading, const QStringList &paths)
{
    QStringList lines{heading};
    for (const QString &path : paths.mid(0, SHOWN_NAMES))
        lines << QFileInfo(path).fileName();
    if (paths.size() > SHOWN_NAMES)
        lines << QStringLiteral("and %1 more").arg(number(paths.size() - SHOWN_NAMES));
    return lines.join(QLatin1Char('\n'));
}

// Why the files were not read, and which.
QString unread_text(const IntakeJob &job)
{
    const QStringList &unread = job.unread();
    QString text;
    if (job.exiftool_hung()) {
        text += QStringLiteral("ExifTool stopped answering: %1 files in a row ran past "
                               "their time limit, so Tessarin stopped reading. ")
                    .arg(HungFiles::GIVE_UP_AFTER);
    } else if (job.hung_files() == 1) {
        text += QStringLiteral("ExifTool did not finish reading 1 file within its time "
                               "limit. ");
    } else if (job.hung_files() > 1) {
        text += QStringLiteral("ExifTool did not finish reading %1 files within its time "
                               "limit. ")
                    .arg(job.hung_files());
    } else if (!job.failure().isEmpty()) {
        text += job.failure() + QStringLiteral(". ");
    }
    text += QStringLiteral("The metadata of these files could not be read. Their rows are "
                           "marked \"Not read\" and Save leaves the files unchanged:\n\n") +
            unread.mid(0, SHOWN_UNREAD).join(QLatin1Char('\n'));
    const int more = int(unread.size()) - SHOWN_UNREAD;
    if (more == 1)
        text += QStringLiteral("\n\n1 more file was not read.");
    else if (more > 1)
        text += QStringLiteral("\n\n%1 more files were not read.").arg(more);
    return text;
}
} // namespace

IntakeSummary intake_summary(int added, int stopped_before, const IntakeSkips &skips)
{
    if (added == 0 && stopped_before == 0 && skips.unsupported.isEmpty() && skips.listed.isEmpty())
        return {QStringLiteral("No images found"), QString()};

    QStringList parts;
    if (added == 0)
        parts << QStringLiteral("No files added");
    else if (added == 1)
        parts << QStringLiteral("Added 1 file");
    else
        parts << QStringLiteral("Added %1 files").arg(number(added));
    if (stopped_before > 0)
        parts << QStringLiteral("stopped before %1").arg(number(stopped_before));
    if (skips.unsupported.size() == 1) {
        parts << QStringLiteral("skipped 1 of an unsupported format") +
                     format_list(skips.unsupported);
    } else if (!skips.unsupported.isEmpty()) {
        parts << QStringLiteral("skipped %1 of unsupported formats")
                         .arg(number(skips.unsupported.size())) +
                     format_list(skips.unsupported);
    }
    if (!skips.listed.isEmpty())
        parts << QStringLiteral("%1 already listed").arg(number(skips.listed.size()));

    QStringList groups;
    if (!skips.unsupported.isEmpty())
        groups << name_group(QStringLiteral("Unsupported format:"), skips.unsupported);
    if (!skips.listed.isEmpty())
        groups << name_group(QStringLiteral("Already listed:"), skips.listed);
    return {parts.join(QStringLiteral(" ") + QChar(0x00B7) + QLatin1Char(' ')),
            groups.join(QStringLiteral("\n\n"))};
}

JobReport intake_job_report(const IntakeJob &job)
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
    const QStringList &gone = job.gone();
    if (unread.isEmpty() && gone.isEmpty()) {
        if (!stopped.isEmpty()) {
            report.kind = JobReport::Kind::Information;
            report.title = QStringLiteral("Files not all added");
            report.text = stopped;
        }
        return report;
    }
    report.kind = JobReport::Kind::Warning;
    report.title = unread.isEmpty() ? QStringLiteral("Files not found")
                                    : QStringLiteral("Some files not read");
    report.unread = unread;
    if (!stopped.isEmpty())
        report.text = stopped + QStringLiteral("\n\n");
    if (!unread.isEmpty())
        report.text += unread_text(job);
    if (!gone.isEmpty()) {
        if (!unread.isEmpty())
            report.text += QStringLiteral("\n\n");
        report.text += QStringLiteral("These files are no longer where they were listed: they were "
                                      "moved or deleted. Their rows keep your edits until you "
                                      "remove them:\n\n") +
                       gone.mid(0, SHOWN_UNREAD).join(QLatin1Char('\n'));
        const int more = int(gone.size()) - SHOWN_UNREAD;
        if (more == 1)
            report.text += QStringLiteral("\n\n1 more file was not found.");
        else if (more > 1)
            report.text += QStringLiteral("\n\n%1 more files were not found.").arg(more);
    }
    return report;
}
