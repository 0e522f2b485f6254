#pragma once

#include "widgets/thumbnail.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

class RowList;

/// Decodes row thumbnails on worker threads and hands each to its row in the
/// list as soon as it is ready, so a row shows before its picture is decoded.
/// The workers only decode plain images; the pixmaps are made on the thread
/// that owns the list. A thumbnail whose row is gone (the list was cleared)
/// is dropped.
class ThumbnailLoader final : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailLoader(RowList &rows, QObject *parent = nullptr);
    /// Drops what no worker has started and waits for the others.
    ~ThumbnailLoader() override;

    /// Threads that decode at once, at least one.
    void set_threads(int threads);
    int threads() const { return m_pool.maxThreadCount(); }

    /// Decodes the file's thumbnail for the row; the row's path must be `path`
    /// when it arrives.
    void request(int row, const QString &path);
    /// Drops every thumbnail not yet handed over (the list was cleared).
    void drop_all();
    /// Thumbnails asked for and not yet handed over or dropped.
    int pending() const { return m_pending; }

signals:
    /// Every thumbnail asked for has been handed over or dropped.
    void idle();

private:
    void deliver(int generation, int row, const QString &path, const QImage &image);

    RowList &m_rows;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_int> m_generation = std::make_shared<std::atomic_int>(0);
    int m_pending = 0;
};
