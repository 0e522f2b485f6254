#include "app/intakepass.h"

#include "metadata/exiftoolsession.h"
#include "metadata/exifvalues.h"
#include "metadata/fieldextraction.h"
#include "metadata/shellreader.h"
#include "metadata/unchangedcheck.h"
#include "widgets/thumbnailbatch.h"

#include <QCoreApplication>

IntakePass::IntakePass(const std::optional<QString> &exiftool, const QStringList &paths,
                       QObject *parent)
    : QObject(parent)
    , m_exiftool(exiftool)
    , m_paths(paths)
{}

IntakePass::~IntakePass() = default;

void IntakePass::use_session(std::unique_ptr<ExifToolSession> session)
{
    m_session = std::move(session);
    m_session_given = true;
}

void IntakePass::read()
{
    // Decoding a photo's thumbnail costs a good part of an ExifTool run, so
    // workers decode them while this thread waits for ExifTool; the rows
    // take them in order.
    m_thumbnails = std::make_unique<ThumbnailBatch>(m_paths);
    QCoreApplication::processEvents();
    // A stamp taken before the reading tells Save whether the file is still
    // as read: any change after it, during the reading too, moves it.
    m_stamps.clear();
    for (const QString &path : m_paths)
        m_stamps.push_back(file_stamp(path));
    m_reading.first_run_read = [this](const QString &path, const ExifRecord &record) {
        m_first_runs.insert(path, record);
    };
    m_reading.file_done = [this](int done) {
        if (done <= m_files_read)
            return;
        m_files_read = done;
        emit progress(done);
    };
    std::unique_ptr<ExifToolSession> session = std::move(m_session);
    if (m_exiftool && !m_paths.isEmpty()) {
        // One ExifTool serves every read of the pass; without one, each read
        // runs a process of its own.
        if (!session && !m_session_given)
            session = ExifToolSession::open(*m_exiftool);
        m_reading.session = session.get();
        m_metadata = ExifToolReader::read_batch(*m_exiftool, m_paths, &m_reading);
    }
    m_shell = ShellReader::_read_windows_shell_metadata(m_paths);
    if (m_metadata.empty() && m_exiftool)
        m_metadata = ExifToolReader::retry_batch(*m_exiftool, m_paths, &m_reading);
    session.reset();
    m_reading.session = nullptr;
    if (m_shell.empty())
        m_shell = ShellReader::_retry_read_windows_metadata_individually(m_paths);
}

IntakeRow IntakePass::take_row(int index)
{
    static const ShellRecord no_shell;
    IntakeRow row;
    row.path = m_paths.at(index);
    const ExifRecord *found = m_metadata.find(row.path);
    const ShellRecord *found_shell = m_shell.find(row.path);
    const ShellRecord &shell_record = found_shell ? *found_shell : no_shell;
    const ExifRecord record =
        found ? ExifValues::decoded_record(ExifValues::without_extra_iptc(*found))
              : JsonValue::object();
    row.facts.unread = !found;
    row.facts.legacy_iptc = found && ExifValues::has_legacy_iptc(*found);
    row.facts.title_tags = FieldExtraction::title_sources(record, shell_record);
    row.facts.description_tags = FieldExtraction::description_sources(record, shell_record);
    row.facts.title = FieldExtraction::pick_title(record, shell_record);
    row.facts.description = FieldExtraction::pick_description(record, shell_record);
    row.tags = FieldExtraction::pick_tags(record, shell_record);
    const auto first_run = m_first_runs.constFind(row.path);
    if (found && first_run != m_first_runs.constEnd() && std::size_t(index) < m_stamps.size()) {
        row.facts.held_known = true;
        row.facts.held = UnchangedCheck::held_fields(*first_run, row.facts);
        row.facts.stamp = m_stamps[std::size_t(index)];
    }
    row.thumbnail = m_thumbnails ? m_thumbnails->take(index) : QImage();
    return row;
}
