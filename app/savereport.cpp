/*
 * Turns the per-file results of a Save into the texts the window shows: a message, its details,
 * and a footer status with a tooltip. save_job_report first settles the two ways a job can end as
 * a whole, with ExifTool missing or a failure, and otherwise hands the files to save_report. There
 * count_saved tallies the files by kind, and files_where sorts them into sections that feed the
 * message, the details and the tooltip. The sections point into the caller's vector of files,
 * which must stay unchanged until the report is built.
 */
#include "app/savereport.h"

#include "app/jobreport.h"
#include "app/savejob.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

using Kind = SavedFile::Kind;

// The files the text names; it counts the others, so that the box fits a
// screen however many files failed.
constexpr int SHOWN_ENTRIES = 5;
// The files the footer's tooltip names.
constexpr int SHOWN_NAMES = 20;

const QString GAP = QStringLiteral("\n\n");

// Counts read as the intake's line does, with the same separators whatever
// the system's language.
QString number(int count)
{
    return QLocale(QLocale::English).toString(count);
}

QString files_text(int count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(number(count));
}

// "1 more file was not saved.", "3 more files were not saved."
QString more_text(int count, const char *was, const char *were)
{
    // `was` and `were` carry the whole verb phrase, such as "is read-only" and "are read-only", so
    // each section brings its own wording.
    return count == 1 ? QStringLiteral("1 more file %1.").arg(QLatin1String(was))
                      : QStringLiteral("%1 more files %2.").arg(number(count), QLatin1String(were));
}

// "(1 of them shortened to the limits)", "(all shortened ...)", "(shortened ...)"
QString of_them(int part, int whole, const QString &what)
{
    // The text starts with a space because it is appended straight to a count's wording. Testing
    // zero first also keeps 0 of 0 from reading as "all". With the shortened wording, 2 of 5 gives
    // " (2 of them shortened to the limits)", 3 of 3 gives " (all shortened to the limits)", and 1
    // of 1 drops the "all".
    if (part == 0)
        return QString();
    if (part == whole)
        return whole == 1 ? QStringLiteral(" (") + what + QLatin1Char(')')
                          : QStringLiteral(" (all ") + what + QLatin1Char(')');
    return QStringLiteral(" (%1 of them %2)").arg(number(part), what);
}

// The counts, in full or, for the footer, brief.
QString count_parts(const SaveCounts &counts, bool brief = false)
{
    QStringList parts;
    // Counts of zero are dropped, so the line lists just what happened.
    const auto add = [&parts](int count, const QString &what) {
        if (count > 0)
            parts << number(count) + QLatin1Char(' ') + what;
    };
    // The brief form leaves out the reloaded files; the full form tells them as part of those up
    // to date.
    if (brief) {
        add(counts.written,
            QStringLiteral("written") +
                (counts.shortened > 0
                     ? QStringLiteral(" (%1 shortened)").arg(number(counts.shortened))
                     : QString()));
        add(counts.up_to_date, QStringLiteral("up to date"));
        add(counts.skipped, QStringLiteral("skipped"));
        add(counts.held_back, QStringLiteral("held back"));
        add(counts.read_only, QStringLiteral("read-only"));
        add(counts.not_saved, QStringLiteral("not saved"));
        add(counts.not_read, QStringLiteral("not read"));
        add(counts.not_reached, QStringLiteral("not reached"));
    } else {
        add(counts.written,
            QStringLiteral("written") + of_them(counts.shortened, counts.written,
                                                QStringLiteral("shortened to the limits")));
        add(counts.up_to_date,
            QStringLiteral("already up to date") +
                of_them(counts.reloaded, counts.up_to_date,
                        QStringLiteral("reloaded with another program's changes")));
        add(counts.skipped, QStringLiteral("skipped (over the limits)"));
        add(counts.held_back, QStringLiteral("held back (changed by another program)"));
        add(counts.read_only, QStringLiteral("read-only"));
        add(counts.not_saved, QStringLiteral("not saved"));
        add(counts.not_read, QStringLiteral("not read when added"));
        add(counts.not_reached, QStringLiteral("not reached (saving was stopped)"));
    }
    // For ten files written, two of them shortened, and one read-only, the brief form reads "11
    // files: 10 written (2 shortened), 1 read-only". The full stop is left to save_counts_text.
    return files_text(counts.total()) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

bool warned(const SavedFile &file)
{
    // A reason on a written file is a warning. count_saved applies the same test for
    // with_warnings, and the two must agree: otherwise the title could speak of warnings while no
    // section names the files.
    return file.kind == Kind::Written && !file.reason.isEmpty();
}

// One group of files the text names: the files of one kind in list order.
struct Section {
    QString heading;
    // These are borrowed pointers, valid while the vector given to files_where is neither changed
    // nor destroyed.
    std::vector<const SavedFile *> files;
    // The verb phrases for more_text. Groups that appear just in the details leave both empty, as
    // more_text is not called for them.
    const char *was;
    const char *were;
};

// The message gives the reason alone; what ExifTool said is kept for the details, see
// detailed_entry.
QString entry(const SavedFile &file)
{
    return QDir::toNativeSeparators(file.path) + QLatin1Char('\n') + file.reason;
}

QString detailed_entry(const SavedFile &file)
{
    QString text = QDir::toNativeSeparators(file.path);
    if (!file.reason.isEmpty())
        text += QLatin1Char('\n') + file.reason;
    if (!file.said.isEmpty())
        text += QStringLiteral("\nExifTool said: ") + file.said;
    return text;
}

// `pick` is a plain function pointer, so a lambda passed here must capture nothing. The picked
// files keep their list order.
std::vector<const SavedFile *> files_where(const std::vector<SavedFile> &files,
                                           bool (*pick)(const SavedFile &))
{
    std::vector<const SavedFile *> picked;
    for (const SavedFile &file : files) {
        if (pick(file))
            picked.push_back(&file);
    }
    return picked;
}

} // namespace

SaveCounts count_saved(const std::vector<SavedFile> &files)
{
    // Each file adds to one main count by its kind. The shortened, with_warnings and reloaded
    // counts are subsets of those, so adding them to a sum of files would count a file twice.
    SaveCounts counts;
    for (const SavedFile &file : files) {
        switch (file.kind) {
        case Kind::Written:
            ++counts.written;
            counts.shortened += int(file.shortened);
            counts.with_warnings += int(!file.reason.isEmpty());
            break;
        case Kind::UpToDate:
            ++counts.up_to_date;
            counts.reloaded += int(file.reloaded);
            break;
        case Kind::Skipped:
            ++counts.skipped;
            break;
        case Kind::HeldBack:
            ++counts.held_back;
            break;
        case Kind::ReadOnly:
            ++counts.read_only;
            break;
        case Kind::NotSaved:
            ++counts.not_saved;
            break;
        case Kind::NotRead:
            ++counts.not_read;
            break;
        case Kind::NotReached:
            ++counts.not_reached;
            break;
        }
    }
    return counts;
}

QString save_counts_text(const SaveCounts &counts)
{
    return count_parts(counts) + QLatin1Char('.');
}

JobReport save_report(const std::vector<SavedFile> &files, const QString &exiftool)
{
    JobReport report;
    const SaveCounts counts = count_saved(files);
    // With no files there is nothing to tell, and the report goes back as it was created, without
    // a status.
    if (counts.total() == 0)
        return report;
    // The footer counts in brief; its tooltip says it in full and names the
    // files not written.
    report.status = QStringLiteral("Save of ") + count_parts(counts, true);

    // Files the user has to act on, by what stood in their way.
    const std::vector<Section> sections = {
        {QStringLiteral("Not saved:"),
         files_where(files, [](const SavedFile &f) { return f.kind == Kind::NotSaved; }),
         "was not saved", "were not saved"},
        {QStringLiteral("Read-only:"),
         files_where(files, [](const SavedFile &f) { return f.kind == Kind::ReadOnly; }),
         "is read-only", "are read-only"},
        {QStringLiteral("Held back:"),
         files_where(files, [](const SavedFile &f) { return f.kind == Kind::HeldBack; }),
         "was held back", "were held back"},
        {QStringLiteral("Saved with warnings:"), files_where(files, warned),
         "was saved with warnings", "were saved with warnings"},
    };
    // Files only counted in the text, named in the details.
    const std::vector<Section> counted = {
        {QStringLiteral("Skipped, they hold more than the limits allow:"),
         files_where(files, [](const SavedFile &f) { return f.kind == Kind::Skipped; }), "", ""},
        {QStringLiteral("Not read when they were added, left unchanged:"),
         files_where(files, [](const SavedFile &f) { return f.kind == Kind::NotRead; }), "", ""},
        {QStringLiteral("Not reached, saving was stopped first:"),
         files_where(files, [](const SavedFile &f) { return f.kind == Kind::NotReached; }), "", ""},
        {QStringLiteral("Reloaded with another program's changes, nothing of yours to write:"),
         files_where(files,
                     [](const SavedFile &f) { return f.kind == Kind::UpToDate && f.reloaded; }),
         "", ""},
    };

    // Skipped, held back, unread and unreached files are not errors. A Save with 8 files written
    // and 2 skipped is still reported as information under the plain title "Save", but with its
    // counts in the text.
    const bool errors = counts.not_saved + counts.read_only > 0;
    const bool all_saved = counts.written + counts.up_to_date == counts.total();
    if (all_saved && counts.with_warnings == 0) {
        report.kind = JobReport::Kind::Information;
        report.title = QStringLiteral("Save");
        report.text = QStringLiteral("Metadata saved successfully.");
        report.informative = save_counts_text(counts);
    } else {
        report.kind = errors || counts.with_warnings > 0 ? JobReport::Kind::Warning
                                                         : JobReport::Kind::Information;
        report.title = errors                     ? QStringLiteral("Save finished with errors")
                       : counts.with_warnings > 0 ? QStringLiteral("Save finished with warnings")
                                                  : QStringLiteral("Save");
        QStringList parts{save_counts_text(counts)};
        // The room is shared by all sections and used up in their order, so the more serious
        // groups are named first. With 3 files not saved, 4 read-only and 1 held back, the text
        // names 3, then 2 followed by "2 more files are read-only.", and for the last group just
        // "1 more file was held back."
        int room = SHOWN_ENTRIES;
        for (const Section &section : sections) {
            if (section.files.empty())
                continue;
            const int shown = std::min(room, int(section.files.size()));
            room -= shown;
            // Once the room is used up, a section gets no heading, since no entry would follow it;
            // the line below still counts its files.
            if (shown > 0) {
                QStringList entries{section.heading};
                for (int i = 0; i < shown; ++i)
                    entries << entry(*section.files[std::size_t(i)]);
                parts << entries.join(GAP);
            }
            if (const int more = int(section.files.size()) - shown; more > 0)
                parts << more_text(more, section.was, section.were);
        }
        report.text = parts.join(GAP);
    }

    // The details name every file not simply written, with ExifTool's words.
    QStringList details;
    bool exiftool_spoke = false;
    bool more_than_shown = false;
    int listed = 0;
    for (const Section &section : sections) {
        if (section.files.empty())
            continue;
        QStringList entries{section.heading};
        for (const SavedFile *file : section.files) {
            entries << detailed_entry(*file);
            exiftool_spoke = exiftool_spoke || !file->said.isEmpty();
        }
        // Counts the files of the sections the message names, to tell afterwards whether it had
        // room for all of them.
        listed += int(section.files.size());
        details << entries.join(GAP);
    }
    more_than_shown = listed > SHOWN_ENTRIES;
    for (const Section &section : counted) {
        if (section.files.empty())
            continue;
        QStringList names{section.heading};
        for (const SavedFile *file : section.files)
            names << QDir::toNativeSeparators(file->path);
        details << names.join(QLatin1Char('\n'));
        // The message only counts these files, so a single one is enough to make the details worth
        // showing.
        more_than_shown = true;
    }
    // Without ExifTool's words or further files, the details would repeat the message, so they are
    // left unset.
    if (exiftool_spoke || more_than_shown) {
        // The program's path helps to make sense of its words, so it is added only when some file
        // quotes them. The path is empty when the job needed no ExifTool.
        if (exiftool_spoke && !exiftool.isEmpty())
            details << QStringLiteral("ExifTool: ") + QDir::toNativeSeparators(exiftool);
        report.details = details.join(GAP);
    }

    // The footer's tooltip names the files not written.
    QStringList names;
    // Counts past SHOWN_NAMES on purpose, for the closing line: 23 files give 20 names and "and 3
    // more". The loop leaves out the last section by position, so "Saved with warnings" has to
    // stay last in `sections`.
    int not_written = 0;
    // (The last section's files were written.)
    for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
        for (const SavedFile *file : sections[s].files) {
            if (++not_written <= SHOWN_NAMES)
                names << QFileInfo(file->path).fileName();
        }
    }
    if (not_written > SHOWN_NAMES)
        names << QStringLiteral("and %1 more").arg(number(not_written - SHOWN_NAMES));
    report.status_details = save_counts_text(counts);
    if (!names.isEmpty())
        report.status_details +=
            GAP + QStringLiteral("Not written:\n") + names.join(QLatin1Char('\n'));
    return report;
}

JobReport save_job_report(const SaveJob &job)
{
    JobReport report;
    // Checked before anything else: nothing was written in this case, so the message says what to
    // do and gives no counts.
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
        const QString written = number(job.written());
        // The noun follows the total, not the number written, as in "0 of 1 file was written".
        // Both numbers go into one arg call, which fills the two places in a single pass.
        report.text =
            (job.total() == 1
                 ? QStringLiteral("Saving stopped after %1 of 1 file was written.").arg(written)
                 : QStringLiteral("Saving stopped after %1 of %2 files were written.")
                       .arg(written, number(job.total()))) +
            GAP + job.failure();
        // The rows the job did not get to are in files() as NotReached, so the footer's counts
        // still cover the whole list.
        report.status =
            QStringLiteral("Save stopped: ") + count_parts(count_saved(job.files()), true);
        return report;
    }
    report = save_report(job.files(), job.exiftool());
    report.leftovers = job.leftovers();
    return report;
}
