#include "app/savereport.h"

#include "app/jobreport.h"
#include "app/savejob.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int SHOWN_ENTRIES = 5;

const QString GAP = QStringLiteral("\n\n");

QString more_not_saved(int count)
{
    return count == 1 ? QStringLiteral("1 more file was not saved.")
                      : QStringLiteral("%1 more files were not saved.").arg(count);
}

QString more_with_warnings(int count, bool after_some)
{
    if (!after_some) {
        return count == 1 ? QStringLiteral("1 file was saved with warnings.")
                          : QStringLiteral("%1 files were saved with warnings.").arg(count);
    }
    return count == 1 ? QStringLiteral("1 more file was saved with warnings.")
                      : QStringLiteral("%1 more files were saved with warnings.").arg(count);
}

// Up to `room` entries, then how many more there are.
QString section(const QString &heading, const QStringList &entries, int room,
                const std::function<QString(int, bool)> &more)
{
    const int shown = std::min(room, int(entries.size()));
    QStringList parts;
    if (shown > 0)
        parts << heading + GAP + entries.mid(0, shown).join(GAP);
    if (entries.size() > shown)
        parts << more(int(entries.size()) - shown, shown > 0);
    return parts.join(GAP);
}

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

SaveReport save_report(const QStringList &errors, const QStringList &warnings)
{
    SaveReport report;
    if (errors.isEmpty() && warnings.isEmpty()) {
        report.title = QStringLiteral("Save");
        report.text = QStringLiteral("Metadata saved successfully.");
        report.success = true;
        return report;
    }
    report.title = errors.isEmpty() ? QStringLiteral("Save finished with warnings")
                                    : QStringLiteral("Save finished with errors");
    const QString not_saved = QStringLiteral("Some files were not saved:");
    const QString with_warnings = QStringLiteral("Some files were saved with warnings:");
    QStringList parts;
    if (!errors.isEmpty()) {
        parts << section(not_saved, errors, SHOWN_ENTRIES,
                         [](int count, bool) { return more_not_saved(count); });
    }
    const int room = std::max(0, SHOWN_ENTRIES - int(errors.size()));
    if (!warnings.isEmpty())
        parts << section(with_warnings, warnings, room, more_with_warnings);
    report.text = parts.join(GAP);

    if (errors.size() + warnings.size() > SHOWN_ENTRIES) {
        QStringList all;
        if (!errors.isEmpty())
            all << not_saved + GAP + errors.join(GAP);
        if (!warnings.isEmpty())
            all << with_warnings + GAP + warnings.join(GAP);
        report.details = all.join(GAP);
    }
    return report;
}

JobReport save_job_report(const SaveJob &job)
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
    const SaveReport saved = save_report(errors, job.warnings());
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
