#pragma once

#include "metadata/filestamp.h"

#include <QObject>
#include <QStringList>

#include <utility>
#include <vector>

struct RowData;

/// The stamp a row's file had when it was last read or saved; a file whose
/// stamp differs now was changed by another program since.
FileStamp known_stamp(const RowData &row);

/// Finds, off the interface thread, the listed files that another program
/// changed since they were read or saved (a stat of each file: on a slow
/// network folder that takes a while).
class ChangedFiles final : public QObject
{
    Q_OBJECT

public:
    using Known = std::vector<std::pair<QString, FileStamp>>;

    explicit ChangedFiles(QObject *parent = nullptr);

    /// The files among `known` whose stamps differ now, in their order.
    static QStringList changed(const Known &known);

    /// Looks through the rows that would be written; found() follows.
    void start(const std::vector<RowData> &rows);

signals:
    void found(const QStringList &paths);
};
