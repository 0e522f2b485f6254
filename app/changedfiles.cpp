#include "app/changedfiles.h"

#include "core/rowdata.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

FileStamp known_stamp(const RowData &row)
{
    return row.facts.saved_stamp.exists ? row.facts.saved_stamp : row.facts.stamp;
}

ChangedFiles::ChangedFiles(QObject *parent)
    : QObject(parent)
{}

QStringList ChangedFiles::changed(const Known &known)
{
    QStringList paths;
    for (const auto &[path, stamp] : known) {
        if (!stamp.exists)
            continue;
        // A file that is gone is no change to keep: Save reports it as such.
        const FileStamp now = file_stamp(path);
        if (now.exists && now != stamp)
            paths << path;
    }
    return paths;
}

void ChangedFiles::start(const std::vector<RowData> &rows)
{
    Known known;
    for (const RowData &row : rows) {
        // An unread row is never written, whatever became of its file.
        if (!row.facts.unread)
            known.emplace_back(row.path, known_stamp(row));
    }
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        watcher->deleteLater();
        emit found(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([known = std::move(known)] { return changed(known); }));
}
