#pragma once

#include "widgets/rowdata.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

/// One Save over the list: writes every row that may be written, through one
/// ExifTool session when one starts (one process per write otherwise), and
/// leaves alone the files that already hold what would be written. The
/// window starts it, follows its progress and reports its end.
class SavePass final : public QObject
{
    Q_OBJECT

public:
    SavePass(const QString &exiftool, std::vector<RowData> rows, QObject *parent = nullptr);

    /// Saves row after row, processing events after each, until the end or
    /// until stop() was called. False when the pass failed as a whole
    /// (failure() says why): ExifTool could not be started at all.
    bool run();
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
    void save_row(const RowData &row, class ExifToolSession *session);
    QString entry(const RowData &row, const QString &message) const;

    QString m_exiftool;
    std::vector<RowData> m_rows;
    QStringList m_errors;
    QStringList m_warnings;
    QString m_failure;
    int m_written = 0;
    bool m_stop = false;
};
