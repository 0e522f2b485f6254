#include "app/savepass.h"

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "metadata/rowwriter.h"
#include "metadata/saveargs.h"
#include "metadata/unchangedcheck.h"

#include <memory>

SavePass::SavePass(const QString &exiftool, std::vector<RowData> rows, QObject *parent)
    : QObject(parent)
    , m_exiftool(exiftool)
    , m_rows(std::move(rows))
{}

bool SavePass::run()
{
    // One ExifTool writes every row of the pass and ends with it; without
    // one, each write runs a process of its own. Its start lets events in,
    // so the window marks the pass as running before it starts the pass.
    const std::unique_ptr<ExifToolSession> session = ExifToolSession::open(m_exiftool);
    try {
        for (std::size_t i = 0; i < m_rows.size() && !m_stop; ++i) {
            save_row(m_rows[i], session.get());
            emit progress(int(i) + 1);
        }
    } catch (const PassFailure &failure) {
        m_failure = failure.reason();
        return false;
    }
    return true;
}

QString SavePass::entry(const RowData &row, const QString &message) const
{
    return row.path + QStringLiteral("\nExifTool: ") + m_exiftool + QLatin1Char('\n') + message;
}

void SavePass::save_row(const RowData &row, ExifToolSession *session)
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
    const QString title = SaveArguments::written_value(row.title, row.facts.title);
    const QString description =
        SaveArguments::written_value(row.description, row.facts.description);
    const QString tags = row.tags;
    if (session &&
        UnchangedCheck::file_holds(*session, title, description, tags, row.facts, row.path)) {
        // The file holds all of it already: it counts as saved and is left
        // as it is, bytes, modification time and all.
        ++m_written;
        return;
    }
    const auto write = [&](bool windows_fields) {
        const QStringList lines = SaveArguments::argument_lines(title, description, tags, row.path,
                                                                row.facts, windows_fields);
        if (session)
            return write_row(*session, lines, row.path);
        return write_row(m_exiftool, ExifToolLocator::working_directory(m_exiftool),
                         ExifToolLocator::_filename_charset_args(), lines, row.path);
    };
    WriteOutcome outcome = write(true);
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
}
