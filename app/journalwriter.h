#pragma once

#include "app/journalstore.h"

#include <QObject>

/// The journal's own thread's side: it holds the journal's store, and so
/// its database connection, and does every read and write of it there, in
/// the order they are asked for. The interface thread only hands it work
/// (see Journal).
class JournalWriter final : public QObject
{
    Q_OBJECT

public:
    explicit JournalWriter(const QString &path);

    /// Reads the journal; loaded() follows.
    void load();
    /// Keeps the journal read aside as a discarded one; the next write
    /// starts a new journal. A failure is told with failed().
    void discard();
    /// Writes the batch; written() follows, or failed().
    void write(const JournalBatch &batch);

signals:
    void loaded(const JournalLoad &load);
    /// Everything noted up to `noted` is on the disk; `ended`: the batch
    /// ended the session.
    void written(quint64 noted, bool ended);
    void failed(const QString &reason, bool ended);

private:
    JournalStore m_store;
};
