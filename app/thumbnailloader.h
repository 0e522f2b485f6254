#pragma once

#include "metadata/thumbnail.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <set>

class RowList;

/// Decodes row thumbnails on worker threads and hands each to its row in the
/// list as soon as it is ready, so a row shows before its picture is decoded.
/// Rows the table shows go first; the others follow in list order. The
/// workers only decode plain images; the pixmaps are made on the thread that
/// owns the list. A thumbnail whose row is gone (the list was cleared) is
/// dropped.
class ThumbnailLoader final : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailLoader(RowList &rows, QObject *parent = nullptr);
    /// Drops what no worker has started and waits for the others.
    ~ThumbnailLoader() override;

    /// Threads that decode at once, at least one.
    void set_threads(int threads);
    int threads() const { return m_threads; }

    /// Decodes the file's thumbnail for the row; the row's path must be `path`
    /// when it arrives.
    void request(int row, const QString &path);
    /// The rows on screen, whose thumbnails are decoded before the others.
    void prefer(int first, int last);
    /// Drops every thumbnail not yet handed over (the list was cleared).
    void drop_all();
    /// Thumbnails asked for and not yet handed over or dropped.
    int pending() const { return int(m_waiting.size()) + m_running; }

signals:
    /// Every thumbnail asked for has been handed over or dropped.
    void idle();

private:
    void start_next();
    void deliver(int generation, int row, const QString &path, const QImage &image);

    RowList &m_rows;
    QThreadPool m_pool;
    int m_threads = 1;
    int m_running = 0;
    /// Rows waiting for a worker, in list order, and their files.
    std::set<int> m_waiting;
    QHash<int, QString> m_paths;
    int m_preferred_first = 0;
    int m_preferred_last = -1;
    std::shared_ptr<std::atomic_int> m_generation = std::make_shared<std::atomic_int>(0);
};
