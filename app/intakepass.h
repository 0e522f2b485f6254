#pragma once

#include "metadata/exiftoolreader.h"
#include "metadata/filestamp.h"
#include "metadata/readfacts.h"
#include "metadata/shellrecord.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ExifToolSession;
class ThumbnailBatch;

/// What one file's row shows and what reading it learned.
struct IntakeRow {
    QString path;
    QStringList tags;
    QImage thumbnail; ///< null: "No preview"
    ReadFacts facts;  ///< the title and description shown are in here too
};

/// The reading behind Add File and Add Directory: every file's metadata
/// through one ExifTool session (one process per run when none starts), the
/// Windows shell's properties, and the thumbnails, decoded by workers
/// meanwhile. The window starts it, then takes the rows one by one.
class IntakePass final : public QObject
{
    Q_OBJECT

public:
    /// `exiftool` as found for this pass; without one no metadata is read.
    IntakePass(const std::optional<QString> &exiftool, const QStringList &paths,
               QObject *parent = nullptr);
    ~IntakePass() override;

    /// Reads every file; the session ends before this returns. Throws
    /// PassFailure when ExifTool cannot be started at all.
    void read();

    /// Ends the reading before its next ExifTool run.
    void stop() { m_reading.stop = true; }
    /// The session that proved ExifTool works, to serve the reading; without
    /// one (none could start) each read runs a process of its own.
    void use_session(std::unique_ptr<ExifToolSession> session);
    /// Time limit of one ExifTool read in the session.
    void set_read_time_limit(int ms) { m_reading.timeout_ms = ms; }

    /// Neither ExifTool nor the shell gave anything for any file.
    bool nothing_read() const { return m_metadata.empty() && m_shell.empty(); }
    /// The reading stopped early because ExifTool kept running past its time limit.
    bool exiftool_hung() const { return m_reading.gave_up(); }

    /// The row of the file at this index of the paths; its thumbnail is
    /// handed over, so each row is taken once.
    IntakeRow take_row(int index);

signals:
    /// The number of files read so far. It never goes back, also when the
    /// reading tries every file a second time.
    void progress(int files_read);

private:
    std::optional<QString> m_exiftool;
    QStringList m_paths;
    std::unique_ptr<ThumbnailBatch> m_thumbnails;
    ReadContext m_reading;
    MetadataMap m_metadata;
    ShellMap m_shell;
    int m_files_read = 0;
    /// Each file's stamp from before its reading, and its first run's record.
    std::vector<FileStamp> m_stamps;
    QHash<QString, ExifRecord> m_first_runs;
    std::unique_ptr<ExifToolSession> m_session;
    bool m_session_given = false;
};
