#pragma once

#include "core/journalrecord.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QSqlError;
class QSqlQuery;

/// What reading the journal found.
struct JournalLoad {
    /// What the journal holds; empty when there was none or it was damaged.
    JournalSnapshot snapshot;
    /// Why the journal could not be read, as one clause ("it is not a
    /// database"); empty when it was read or there was none.
    QString damage;
    /// Where the damaged journal was kept; empty when it could not be moved
    /// aside (`kept_failure` says why) or was not damaged.
    QString kept_as;
    QString kept_failure;
    /// Another Tessarin running from the same folder holds the journal: this
    /// one keeps none.
    bool in_use = false;
};

/// The journal file: a SQLite database beside the settings file, written
/// ahead (WAL) and synced at every commit, so that a crash, a kill or a
/// power cut loses no transaction that was committed, and a write cut short
/// loses only itself. One connection holds it for the life of the store,
/// with an exclusive lock that a second Tessarin in the same folder meets.
///
/// Tables: `facts` (key, value: the format, how the session ended, the
/// view's sort, order, filter and search), `files` (id, place, path,
/// checked: one per listed row) and `sides` (side, file, field, shown,
/// in_file, conflict: one per field the user edited).
///
/// A store is used from one thread at a time, the journal's writer's in the
/// program; it knows nothing of signals or of the interface.
class JournalStore final
{
public:
    /// Nothing is opened yet: load() reads the journal, write() creates one
    /// where there is none.
    explicit JournalStore(const QString &path);
    /// Closes the journal; a clean close folds its write-ahead log into it.
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    /// Beside the journal, named with ".damaged" and ".discarded".
    static QString damaged_path(const QString &path);
    static QString discarded_path(const QString &path);

    /// Reads the journal at the path and keeps it open for writing. One
    /// that cannot be opened or read is moved to damaged_path (replacing an
    /// older copy, its write-ahead log with it), and the load says why.
    JournalLoad load();
    /// Moves the journal read by load() to discarded_path (replacing an
    /// older copy); the next write starts a new journal. False, with the
    /// reason, when it could not be moved.
    bool discard(QString *reason);
    /// Writes the batch as one transaction, creating the journal when there
    /// is none and the batch holds rows. False, with the reason, when it could not be written;
    /// nothing of the batch is then in the journal, and the next batch must
    /// hold every row (JournalBatch::whole).
    bool write(const JournalBatch &batch, QString *reason);

private:
    bool _open(QString *reason);
    /// Puts the journal open in its writing mode: written ahead, synced.
    bool _ready_to_write(QString *reason);
    /// Makes a new, empty journal at the path: under another name first,
    /// so that a journal that is there is always one that was whole once.
    bool _create(QString *reason);
    void _close();
    /// Notes whether the failure was another connection's lock; false.
    bool _failed(const QSqlError &error, QString *reason);
    /// Prepares or runs the query; false, with the database's reason, when
    /// it fails.
    bool _prepare(QSqlQuery &query, const QString &statement, QString *reason);
    bool _exec(QSqlQuery &query, QString *reason);
    bool _run(const QString &statement, QString *reason);
    bool _read(JournalSnapshot &snapshot, QString *reason);
    bool _write_rows(const JournalBatch &batch, QString *reason);
    /// Replaces the row's sides, those it had cleared by `clear_sides`.
    bool _write_sides(const JournalRow &row, const std::function<bool(quint64)> &clear_sides,
                      QSqlQuery &side, QString *reason);
    bool _write_facts(const JournalBatch &batch, QString *reason);

    QString m_path;
    /// The name of the store's database connection, its own.
    QString m_connection;
    bool m_open = false;
    /// The last statement failed because another connection holds the journal.
    bool m_busy = false;
    /// Every row written in this session, with its place, as written: a row
    /// handed over again unchanged (a thumbnail came, say) is not written.
    QHash<quint64, std::pair<int, JournalRow>> m_written;
    /// Nothing of this session is in the journal yet: the first batch
    /// replaces whatever it holds.
    bool m_fresh = true;
    /// The view as last handed over, for a journal written anew.
    std::optional<JournalView> m_view;
};
