#pragma once

#include "app/journalstore.h"

#include <QObject>
#include <QSet>
#include <QThread>
#include <QTimer>

class JournalWriter;
class RowList;
class RowView;

/// Keeps the list and every edit of the user's on the disk as they are
/// made, so that a crash, a kill or a power cut loses at most the last
/// moment's work: the files listed, their order, their check boxes, the
/// view's sort, filter and search, and for each field the user edited, the
/// text shown and what the file held under it (see JournalStore).
///
/// The interface thread only notes which rows changed, which costs next to
/// nothing per keystroke. A while after the first change noted (the delay,
/// one second unless told otherwise), it hands the writer, on a thread of
/// its own, a copy of those rows' small data (JournalBatch); the writer
/// commits it and committed() says so. Nothing here ever waits for the disk.
class Journal final : public QObject
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_DELAY_MS = 1000;

    /// The journal at `path`; nothing is read or written until asked.
    explicit Journal(const QString &path, int delay_ms = DEFAULT_DELAY_MS,
                     QObject *parent = nullptr);
    /// Lets the writer finish what it was handed, then ends its thread.
    ~Journal() override;

    const QString &path() const { return m_path; }
    int delay_ms() const { return m_timer.interval(); }

    /// Reads the journal off the interface thread; loaded() follows.
    void load();
    /// Before following: keeps the journal read aside as a discarded one
    /// (JournalStore::discarded_path), so that a wrong answer is not final.
    void discard_loaded();
    /// From now on every change of the rows and the view is written; the
    /// list as it is now replaces what the journal held, at once. Nothing
    /// is written when the load found the journal in another Tessarin's
    /// hands or damaged beyond moving aside.
    void follow(const RowList &rows, const RowView &view);
    /// Hands what is noted to the writer now, without waiting for the delay.
    void flush();
    /// Writes what is noted and how the session ended (a clean close drops
    /// the edits, a kept one keeps them); ended() follows once it is on the
    /// disk, or at once when nothing is followed. Nothing is noted after.
    void end(SessionEnd end);

    bool following() const { return m_rows != nullptr; }
    /// Changes noted since following began; committed() counts in the same.
    quint64 noted() const { return m_noted; }

signals:
    void loaded(const JournalLoad &load);
    /// Every change noted up to `noted` is on the disk.
    void committed(quint64 noted);
    /// A write failed; what it held is handed over again with the next one.
    void failed(const QString &reason);
    void ended();

private:
    void _note_rows(int first, int last);
    void _note_whole();
    void _note_view();
    void _noted();
    JournalBatch _batch();

    QString m_path;
    QThread m_thread;
    /// Lives on m_thread; deleted there when it ends.
    JournalWriter *m_writer;
    /// Set while following.
    const RowList *m_rows = nullptr;
    const RowView *m_view = nullptr;
    /// Ids of the rows changed since the last hand-over.
    QSet<quint64> m_dirty;
    /// Rows went or moved: the next batch holds every row.
    bool m_whole = false;
    JournalView m_view_written;
    bool m_view_known = false;
    quint64 m_noted = 0;
    /// The load found the journal not ours to write.
    bool m_off = false;
    bool m_ending = false;
    QTimer m_timer;
    QList<QMetaObject::Connection> m_connections;
};
