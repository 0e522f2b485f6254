#include "app/savejob.h"

#include "app/changedfiles.h"
#include "app/filereading.h"

#include "core/fieldlimits.h"
#include "core/outsidechange.h"
#include "core/rowlist.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/exiftoolwrite.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "metadata/saveargs.h"
#include "metadata/shellrecord.h"
#include "metadata/unchangedcheck.h"
#include "metadata/writefailure.h"
#include "metadata/writelock.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

// Everything the save of the row decides by, worked out once. What it writes
// are the texts the row shows, those past their limits shortened to them
// (the question before Save allowed it).
WritePlan plan_of(const RowData &row, const Limits &limits)
{
    using FieldLimits::written_text;
    SaveArguments::Values values = SaveArguments::values(
        SaveArguments::written_value(written_text(row.title, RowField::Title, limits),
                                     row.facts.title),
        SaveArguments::written_value(written_text(row.description, RowField::Description, limits),
                                     row.facts.description),
        written_text(row.tags, RowField::Tags, limits));
    return WritePlan::make(row.path, std::move(values), row.facts, known_stamp(row),
                           FieldLimits::any_over(row, limits));
}

} // namespace

SaveJob::SaveJob(RowList &rows, SaveSetup setup, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_setup(std::move(setup))
    , m_rows_saved(rows.rows())
    , m_limits(rows.limits())
{}

SaveJob::~SaveJob()
{
    delete m_workers;
}

const WritePlan &SaveJob::plan_at(int index)
{
    std::optional<WritePlan> &plan = m_plans[std::size_t(index)];
    if (!plan)
        plan = plan_of(m_rows_saved[std::size_t(index)], m_limits);
    return *plan;
}

// On the first worker, before any worker takes a row.
bool SaveJob::needs_exiftool()
{
    for (int index = 0; index < total(); ++index) {
        // An unread row is never written.
        if (m_rows_saved[std::size_t(index)].facts.unread)
            continue;
        const WritePlan &plan = plan_at(index);
        const FileStamp now = file_stamp(plan.path);
        if (now.exists && !plan.saved_holds(now) && !plan.held_now(now).value_or(false))
            return true;
    }
    return false;
}

void SaveJob::start()
{
    m_outcomes.resize(m_rows_saved.size());
    m_plans.resize(m_rows_saved.size());
    m_rows.set_read_only(true);
    m_workers = new SessionWorkers;
    connect(m_workers, &SessionWorkers::located, this, [this](bool searched, const QString &path) {
        if (!searched)
            return;
        m_exiftool = path;
        m_exiftool_missing = path.isEmpty();
        emit exiftool_located(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    });
    connect(m_workers, &SessionWorkers::finished, this, &SaveJob::workers_finished);
    // When every file holds what it would be given, as after a Save with no
    // edits since, nothing runs ExifTool, so it is not looked for either.
    m_workers->start(
        m_setup, total(), [this] { return needs_exiftool(); }, false,
        [this](int index, const WorkerContext &context) {
            Outcome outcome = save_row(index, context);
            m_plans[std::size_t(index)].reset();
            // ExifTool cannot be started at all: no other row would fare
            // better, so no worker takes another.
            if (!outcome.failure.isEmpty())
                m_workers->stop();
            QMetaObject::invokeMethod(
                this,
                [this, index, outcome = std::move(outcome)]() mutable {
                    take_outcome(index, std::move(outcome));
                },
                Qt::QueuedConnection);
        });
}

void SaveJob::cancel()
{
    m_cancelled = true;
    if (m_workers)
        m_workers->interrupt(m_setup.limits.stop_grace_ms);
}

std::vector<SavedFile> SaveJob::files() const
{
    std::vector<SavedFile> files;
    files.reserve(m_outcomes.size());
    for (std::size_t index = 0; index < m_outcomes.size(); ++index) {
        const Outcome &outcome = m_outcomes[index];
        SavedFile file = outcome.reached ? outcome.file : SavedFile();
        file.path = m_rows_saved[index].path;
        files.push_back(std::move(file));
    }
    return files;
}

QStringList SaveJob::leftovers() const
{
    QStringList leftovers;
    for (const Outcome &outcome : m_outcomes) {
        if (!outcome.leftover.isEmpty())
            leftovers << outcome.leftover;
    }
    return leftovers;
}

// On a worker thread: it reads only its own row of the snapshot, and its plan.
SaveJob::Outcome SaveJob::save_row(int index, const WorkerContext &context)
{
    const RowData &listed = m_rows_saved[std::size_t(index)];
    Outcome outcome;
    outcome.reached = true;
    using Kind = SavedFile::Kind;
    if (listed.facts.unread) {
        outcome.ended(Kind::NotRead, UNREAD_REASON);
        return outcome;
    }
    const WritePlan &plan = plan_at(index);
    if (m_setup.skip_cut && plan.over_limit) {
        outcome.ended(Kind::Skipped);
        return outcome;
    }
    // One look at the path answers what it is, whether it is a link put in
    // the file's place, and whether it is as an earlier Save left it.
    bool link = false;
    const FileStamp now = file_stamp(listed.path, &link);
    if (!now.exists) {
        // ExifTool given a folder writes every image inside it.
        outcome.ended(Kind::NotSaved,
                      QStringLiteral("It is no longer a file (it was moved, deleted "
                                     "or replaced), so nothing was written."));
        return outcome;
    }
    if (plan.saved_holds(now)) {
        outcome.ended(Kind::UpToDate);
        return outcome;
    }
    if (!context.exiftool) {
        outcome.ended(Kind::NotSaved, QStringLiteral("ExifTool is required for saving metadata."));
        return outcome;
    }
    if (link) {
        // Writing through a link would turn it into a copy of what it points at.
        outcome.ended(Kind::NotSaved, QStringLiteral("It was replaced by a link since it was "
                                                     "read, so nothing was written."));
        return outcome;
    }
    // Another window saving the same file waits here, and then sees this
    // write in the file's stamp instead of writing over it unseen: the stamp
    // the lock gives is the file's once the lock came.
    const WriteLock lock(listed.path, m_setup.limits.lock_wait_ms);
    if (!lock.locked()) {
        outcome.ended(Kind::NotSaved, QStringLiteral("Another program (or another Tessarin "
                                                     "window) kept it locked for saving, so "
                                                     "nothing was written."));
        return outcome;
    }
    const bool changed = plan.known_stamp.exists && lock.stamp() != plan.known_stamp;
    if (!changed || m_setup.overwrite_changed) {
        write_checked(listed.facts, plan, lock.stamp(), context, outcome);
        return outcome;
    }
    // Changed outside since it was read: what the user did not edit takes
    // the file's new values, and only the user's own edits are written.
    try {
        static const ShellRecord no_shell;
        const RowData fresh =
            row_from_reading(listed.path, read_file_now(listed.path, context), no_shell);
        if (fresh.facts.unread) {
            outcome.ended(Kind::NotSaved,
                          QStringLiteral("It was changed by another program since it was read "
                                         "and could not be read again, so nothing was written."));
            return outcome;
        }
        OutsideChange merged = merge_outside_change(listed, fresh);
        outcome.merged = merged.row;
        if (merged.any_conflict()) {
            outcome.ended(Kind::HeldBack,
                          QStringLiteral("Another program changed it since it was read, in a "
                                         "field you edited too, so nothing was written. Your text "
                                         "is kept and marked: save again to write it over the "
                                         "other change."));
            return outcome;
        }
        if (!merged.edited) {
            // Nothing of the user's to write: the row shows what the file holds.
            outcome.ended(Kind::UpToDate);
            outcome.file.reloaded = true;
            return outcome;
        }
        // The question before Save knew nothing of a value the other program
        // left past a limit: writing the user's edits would shorten it unasked.
        for (const RowField field : ROW_FIELDS) {
            if (!merged.row.edited(field) &&
                FieldLimits::over_of(merged.row.text(field), field, m_limits).over()) {
                outcome.ended(
                    Kind::HeldBack,
                    QStringLiteral("Another program changed it since it was read and left a "
                                   "value longer than the limit in a field you did not edit, so "
                                   "nothing was written. The row shows the file's values: save "
                                   "again to write your edits, and the question before saving "
                                   "asks about the long value."));
                return outcome;
            }
        }
        // The merged row is another row to write, with a plan of its own; and
        // the file, read again since the lock came, is looked at once more.
        const WritePlan merged_plan = plan_of(merged.row, m_limits);
        write_checked(merged.row.facts, merged_plan, file_stamp(merged_plan.path), context,
                      outcome);
    } catch (const PassFailure &failure) {
        outcome.reached = false;
        outcome.failure = failure.reason();
    }
    return outcome;
}

// The row's file is as its facts know it, and had the stamp `now` while the
// lock is held: written unless it holds the values already.
void SaveJob::write_checked(const ReadFacts &facts, const WritePlan &plan, const FileStamp &now,
                            const WorkerContext &context, Outcome &outcome) const
{
    using Kind = SavedFile::Kind;
    const QString exiftool = context.exiftool.value_or(QString());
    try {
        // What the reading found tells, while the file is as it was read;
        // else a read of the written fields does.
        const std::optional<bool> as_read = plan.held_now(now);
        const bool held =
            as_read ? *as_read
                    : context.session && UnchangedCheck::file_holds(*context.session, plan.expected,
                                                                    facts, plan.path);
        if (held) {
            // The file holds all of it already: it counts as saved and is
            // left as it is, bytes, modification time and all. A read leaves
            // the stamp as it was; should another program change the file
            // meanwhile, the next Save must see that change, not take it
            // for what this one found.
            outcome.ended(Kind::UpToDate);
            outcome.held_lines = plan.lines;
            outcome.stamp = now;
            return;
        }
        // Whether the user may write it, a leftover beside it and the room
        // on its disk are questions of their own that no stamp answers.
        if (!user_may_write(plan.path)) {
            // ExifTool would replace it through its folder, dropping its
            // owner and its read-only state with it.
            outcome.ended(Kind::ReadOnly,
                          QStringLiteral("It is read-only for you (its permissions or its owner "
                                         "do not let you write it), so nothing was written."));
            return;
        }
        // ExifTool's temporary file beside the photo makes it refuse the
        // photo with a message of its own. Open in another program, it is
        // that program writing the photo now; else a write that never
        // finished left it.
        const QString leftover = leftover_file(plan.path);
        if (!leftover.isEmpty()) {
            outcome.ended(Kind::NotSaved, file_in_use(leftover) ? written_elsewhere_reason(leftover)
                                                                : leftover_reason(leftover));
            return;
        }
        // ExifTool writes a whole new copy beside the photo before it
        // replaces it: without room for that copy it only says that it could
        // not write its output.
        const qint64 size = now.size;
        const QStorageInfo storage(QFileInfo(plan.path).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < size) {
            outcome.ended(Kind::NotSaved, disk_full_reason(size, storage.bytesAvailable()));
            return;
        }
        const int limit_ms = context.limits->write_limit_ms(size);
        const auto write = [&](bool windows_fields) {
            const QStringList written =
                windows_fields
                    ? plan.lines
                    : SaveArguments::argument_lines(plan.values, plan.path, facts, false);
            if (context.session)
                return write_file(*context.session, written, plan.path, limit_ms);
            return write_file(exiftool, ExifToolLocator::working_directory(exiftool),
                              ExifToolLocator::_filename_charset_args(), written, plan.path,
                              limit_ms);
        };
        WriteOutcome written = write(true);
        const bool full_lines = !written.exif_too_large;
        // What the user should know of a file written, in the program's words.
        QStringList told;
        if (!plan.warning.isEmpty())
            told << plan.warning;
        if (written.exif_too_large) {
            // The Windows fields would push the EXIF block past what one JPEG
            // segment holds; rather that than a file other programs cannot read.
            written = write(false);
            told << QStringLiteral(
                "Saved without the Windows title, subject and keywords fields, which were "
                "cleared: with them the EXIF block would have grown past 64 KB, which other "
                "programs cannot read.");
        }
        outcome.leftover = written.leftover;
        if (!written.written) {
            // ExifTool names the step that failed, not why: what is seen
            // around the photo now tells the user.
            if (written.own_words)
                outcome.ended(Kind::NotSaved, written.message);
            else
                outcome.ended(Kind::NotSaved,
                              write_failure_reason(written.message, write_failure_facts(plan.path)),
                              written.message);
            return;
        }
        if (told.isEmpty() && !written.message.isEmpty())
            told << QStringLiteral("ExifTool wrote it and warned about something in the file; "
                                   "its words are in the details.");
        outcome.ended(Kind::Written, told.join(QLatin1Char('\n')), written.message);
        outcome.file.shortened = plan.over_limit;
        // Only what the full lines wrote may be taken as held: after a write
        // without the Windows fields, the next Save tries them again.
        if (written.written && full_lines) {
            outcome.held_lines = plan.lines;
            outcome.stamp = file_stamp(plan.path);
        }
    } catch (const PassFailure &failure) {
        outcome.reached = false;
        outcome.failure = failure.reason();
    }
}

void SaveJob::take_outcome(int index, Outcome outcome)
{
    if (!outcome.failure.isEmpty() && m_failure.isEmpty())
        m_failure = outcome.failure;
    if (outcome.written())
        ++m_written;
    // The list may not change while the job holds it, but the row is found
    // by its id all the same: a position proves nothing about a row.
    const int row = m_rows.row_of_id(m_rows_saved[std::size_t(index)].id);
    if (row >= 0)
        take_into_row(row, outcome);
    m_outcomes[std::size_t(index)] = std::move(outcome);
    ++m_done;
    emit progress(m_done, total());
}

void SaveJob::take_into_row(int row, const Outcome &outcome)
{
    // A file changed outside: the row shows what it holds now, and the
    // user's edits that were kept.
    if (outcome.merged)
        m_rows.take_outside_change(row, *outcome.merged);
    ReadFacts facts = m_rows.at(row).facts;
    bool new_facts = false;
    if (!outcome.held_lines.isEmpty()) {
        facts.saved_lines = outcome.held_lines;
        facts.saved_stamp = outcome.stamp;
        // The write gave every place the shown values: they agree now.
        facts.disagreeing_places.clear();
        new_facts = true;
    }
    // No leftover stood in the way of the write.
    if (outcome.written() && !facts.leftover.isEmpty()) {
        facts.leftover.clear();
        new_facts = true;
    }
    if (new_facts)
        m_rows.set_facts(row, facts);
    // The file holds the row's texts now: nothing of the row is unsaved.
    if (outcome.written())
        m_rows.mark_saved(row);
}

void SaveJob::workers_finished()
{
    m_rows.set_read_only(false);
    emit finished();
}
