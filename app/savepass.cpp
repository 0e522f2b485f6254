#include "app/savepass.h"

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "metadata/rowwriter.h"
#include "metadata/saveargs.h"
#include "metadata/unchangedcheck.h"

#include <algorithm>
#include <memory>

SavePass::SavePass(std::vector<RowData> rows, SavedFiles *saved, QObject *parent)
    : QObject(parent)
    , m_rows(std::move(rows))
    , m_saved(saved)
{}

SavePass::~SavePass() = default;

void SavePass::use_exiftool(const QString &exiftool, std::unique_ptr<ExifToolSession> session)
{
    m_exiftool = exiftool;
    m_session = std::move(session);
}

SavePass::Values SavePass::values_of(const RowData &row)
{
    return {SaveArguments::written_value(row.title, row.facts.title),
            SaveArguments::written_value(row.description, row.facts.description), row.tags};
}

QStringList SavePass::lines_of(const RowData &row, bool windows_fields)
{
    const Values values = values_of(row);
    return SaveArguments::argument_lines(values.title, values.description, values.tags, row.path,
                                         row.facts, windows_fields);
}

bool SavePass::may_write(const RowData &row)
{
    return !row.facts.unread && is_regular_file(row.path);
}

bool SavePass::needs_exiftool() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [this](const RowData &row) {
        if (!may_write(row) || (m_saved && m_saved->holds(row.path, lines_of(row))))
            return false;
        const Values values = values_of(row);
        return !UnchangedCheck::holds_as_read(values.title, values.description, values.tags,
                                              row.facts, row.path)
                    .value_or(false);
    });
}

bool SavePass::run()
{
    try {
        for (std::size_t i = 0; i < m_rows.size() && !m_stop; ++i) {
            save_row(m_rows[i]);
            emit progress(int(i) + 1);
        }
    } catch (const PassFailure &failure) {
        m_failure = failure.reason();
        m_session.reset();
        return false;
    }
    m_session.reset();
    return true;
}

QString SavePass::entry(const RowData &row, const QString &message) const
{
    return row.path + QStringLiteral("\nExifTool: ") + m_exiftool + QLatin1Char('\n') + message;
}

void SavePass::save_row(const RowData &row)
{
    if (row.facts.unread) {
        m_errors << entry(row, UNREAD_REASON);
        return;
    }
    if (!is_regular_file(row.path)) {
        // ExifTool given a folder writes every image inside it.
        m_errors << entry(row, QStringLiteral("It is no longer a file (it was moved, deleted or "
                                              "replaced), so nothing was written."));
        return;
    }
    const QStringList lines = lines_of(row);
    if (m_saved && m_saved->holds(row.path, lines)) {
        ++m_written;
        return;
    }
    if (m_exiftool.isEmpty()) {
        m_errors << entry(row, QStringLiteral("ExifTool is required for saving metadata."));
        return;
    }
    const Values values = values_of(row);
    // What the reading found tells, while the file is as it was read; else a
    // read of the written fields does.
    const std::optional<bool> as_read = UnchangedCheck::holds_as_read(
        values.title, values.description, values.tags, row.facts, row.path);
    const bool held =
        as_read
            ? *as_read
            : m_session && UnchangedCheck::file_holds(*m_session, values.title, values.description,
                                                      values.tags, row.facts, row.path);
    if (held) {
        // The file holds all of it already: it counts as saved and is left
        // as it is, bytes, modification time and all.
        ++m_written;
        if (m_saved)
            m_saved->remember(row.path, lines);
        return;
    }
    const auto write = [&](bool windows_fields) {
        const QStringList written = windows_fields ? lines : lines_of(row, false);
        if (m_session)
            return write_row(*m_session, written, row.path);
        return write_row(m_exiftool, ExifToolLocator::working_directory(m_exiftool),
                         ExifToolLocator::_filename_charset_args(), written, row.path);
    };
    WriteOutcome outcome = write(true);
    const bool full_lines = !outcome.exif_too_large;
    QString warning = outcome.message;
    if (outcome.exif_too_large) {
        // The Windows fields would push the EXIF block past what one JPEG
        // segment holds; rather that than a file other programs cannot read.
        outcome = write(false);
        warning = QStringLiteral(
            "Saved without the Windows title, subject and keywords fields, which were cleared: "
            "with them the EXIF block would have grown past 64 KB, which other programs cannot "
            "read.");
        if (!outcome.message.isEmpty())
            warning += QLatin1Char('\n') + outcome.message;
    }
    if (!outcome.written)
        m_errors << entry(row, outcome.message);
    else if (!warning.isEmpty())
        m_warnings << entry(row, warning);
    if (outcome.written)
        ++m_written;
    // Only what the full lines wrote may be taken as held: after a write
    // without the Windows fields, the next Save tries them again.
    if (outcome.written && full_lines && m_saved)
        m_saved->remember(row.path, lines);
}
