#pragma once

#include "metadata/savedfiles.h"
#include "widgets/rowdata.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// One Save over the list: writes every row that may be written, through one
/// ExifTool session when one starts (one process per write otherwise), and
/// leaves alone the files that already hold what would be written. Files
/// this program wrote before and that have not changed since need no
/// ExifTool at all. The window starts it, follows its progress and reports
/// its end.
class SavePass final : public QObject
{
    Q_OBJECT

public:
    /// `saved` (when given) tells which files hold what they would be given,
    /// and learns what this pass writes.
    SavePass(std::vector<RowData> rows, SavedFiles *saved = nullptr, QObject *parent = nullptr);

    /// Whether any row needs ExifTool: one that may be written and whose file
    /// may not hold what it would be given.
    bool needs_exiftool() const;
    /// The ExifTool that writes, and the session that proved it works (none:
    /// each write runs a process of its own). A row that needs ExifTool
    /// while none is given is reported as not saved.
    void use_exiftool(const QString &exiftool, std::unique_ptr<class ExifToolSession> session);

    /// Saves row after row, processing events after each, until the end or
    /// until stop() was called. False when the pass failed as a whole
    /// (failure() says why): ExifTool could not be started at all.
    bool run();
    ~SavePass() override;
    /// Ends the pass after the row being saved.
    void stop() { m_stop = true; }

    /// One entry per row that was not saved, and per row saved with warnings.
    const QStringList &errors() const { return m_errors; }
    const QStringList &warnings() const { return m_warnings; }
    /// Rows saved, those left alone because they held it all included.
    int written() const { return m_written; }
    const QString &failure() const { return m_failure; }

signals:
    /// `done` rows of all are finished.
    void progress(int done);

private:
    /// The texts Save writes for the row.
    struct Values {
        QString title;
        QString description;
        QString tags;
    };
    static Values values_of(const RowData &row);
    /// The lines that write the row's values, with or without the Windows fields.
    static QStringList lines_of(const RowData &row, bool windows_fields = true);
    static bool may_write(const RowData &row);
    void save_row(const RowData &row);
    QString entry(const RowData &row, const QString &message) const;

    QString m_exiftool;
    std::vector<RowData> m_rows;
    SavedFiles *m_saved = nullptr;
    std::unique_ptr<class ExifToolSession> m_session;
    QStringList m_errors;
    QStringList m_warnings;
    QString m_failure;
    int m_written = 0;
    bool m_stop = false;
};
