#include "app/journalstore.h"

#include "metadata/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

/// The layout of the tables; a journal of another one is not read.
constexpr int FORMAT = 1;

/// Fields per row, as the sides table counts them.
constexpr qint64 FIELDS = qint64(ROW_FIELDS.size());

// SQLite's own code for a database another connection has locked.
const QString BUSY = QStringLiteral("5");

const char *const SCHEMA[] = {
    "CREATE TABLE facts(key TEXT PRIMARY KEY, value) WITHOUT ROWID",
    "CREATE TABLE files(id INTEGER PRIMARY KEY, place INTEGER NOT NULL, path TEXT NOT NULL, "
    "checked INTEGER NOT NULL)",
    // Keyed by the row's id and the field together (FIELDS * file + field),
    // so that a side of a thousand characters sits in the table's own pages
    // rather than in a page of its own beside an index.
    "CREATE TABLE sides(side INTEGER PRIMARY KEY, file INTEGER NOT NULL, field INTEGER NOT NULL, "
    "shown TEXT NOT NULL, in_file TEXT NOT NULL, conflict INTEGER NOT NULL)",
};

QString wal_of(const QString &path)
{
    return path + QStringLiteral("-wal");
}

QString shm_of(const QString &path)
{
    return path + QStringLiteral("-shm");
}

// A text as a value to bind: an empty one, null or not, is an empty text,
// never SQL's NULL.
QVariant text_value(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString error_text(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// Moves the journal and its write-ahead log aside; its shared-memory index
// is rebuilt from them by whoever opens the copy.
bool move_journal(const QString &from, const QString &to, QString &reason)
{
    QFile::remove(wal_of(to));
    QFile::remove(shm_of(to));
    if (!move_entry(from, to, reason))
        return false;
    if (QFileInfo::exists(wal_of(from)))
        move_entry(wal_of(from), wal_of(to), reason);
    QFile::remove(shm_of(from));
    return true;
}

// Makes an empty journal in a file of its own, through a connection of its own.
bool make_journal(const QString &file, const QString &connection, QString *reason)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            // Pages freed by rows that go are given back to the disk at each
            // commit, so that the file is as large as what it holds.
            made = query.exec(QStringLiteral("PRAGMA auto_vacuum = FULL"));
            for (const char *statement : SCHEMA)
                made = made && query.exec(QString::fromLatin1(statement));
            if (made) {
                query.prepare(QStringLiteral("INSERT INTO facts(key, value) VALUES ('format', ?)"));
                query.addBindValue(FORMAT);
                made = query.exec();
            }
            if (!made && reason)
                *reason = error_text(query.lastError());
        } else if (reason) {
            *reason = error_text(db.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return made;
}

QVariant fact(QSqlDatabase &db, const QString &key)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM facts WHERE key = ?"));
    query.addBindValue(key);
    return query.exec() && query.next() ? query.value(0) : QVariant();
}

} // namespace

JournalStore::JournalStore(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("journal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

JournalStore::~JournalStore()
{
    _close();
}

QString JournalStore::damaged_path(const QString &path)
{
    return path + QStringLiteral(".damaged");
}

QString JournalStore::discarded_path(const QString &path)
{
    return path + QStringLiteral(".discarded");
}

bool JournalStore::_failed(const QSqlError &error, QString *reason)
{
    m_busy = error.nativeErrorCode() == BUSY;
    if (reason)
        *reason = error_text(error);
    return false;
}

bool JournalStore::_prepare(QSqlQuery &query, const QString &statement, QString *reason)
{
    // A journal that another connection holds is met here already: the
    // statement is made against its tables.
    return query.prepare(statement) || _failed(query.lastError(), reason);
}

bool JournalStore::_exec(QSqlQuery &query, QString *reason)
{
    return query.exec() || _failed(query.lastError(), reason);
}

bool JournalStore::_run(const QString &statement, QString *reason)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return _prepare(query, statement, reason) && _exec(query, reason);
}

bool JournalStore::_open(QString *reason)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // A journal that another Tessarin holds is met at once, not waited for.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        m_busy = db.lastError().nativeErrorCode() == BUSY;
        if (reason)
            *reason = error_text(db.lastError());
        _close();
        return false;
    }
    m_open = true;
    // Held alone for the connection's life, from its first reading on: the
    // write-ahead log then needs no shared-memory file, and a second
    // Tessarin finds the journal locked.
    if (!_run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), reason)) {
        _close();
        return false;
    }
    return true;
}

bool JournalStore::_ready_to_write(QString *reason)
{
    // Every commit is synced, the log as well, so that a power cut loses no
    // transaction that was committed. A checkpoint folds the log into the
    // file every 1,000 pages, and the log is cut back to 4 MB after it.
    for (const char *pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL",
                               "PRAGMA journal_size_limit = 4194304"}) {
        if (!_run(QString::fromLatin1(pragma), reason)) {
            _close();
            return false;
        }
    }
    return true;
}

void JournalStore::_close()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_open = false;
}

bool JournalStore::_create(QString *reason)
{
    const QString fresh = m_path + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    if (!make_journal(fresh, m_connection + QStringLiteral("-new"), reason)) {
        QFile::remove(fresh);
        return false;
    }
    // A log left without its journal belongs to none that is here: SQLite
    // would take its pages into the new one.
    QFile::remove(wal_of(m_path));
    QFile::remove(shm_of(m_path));
    QString why;
    if (QFileInfo::exists(m_path) || !move_entry(fresh, m_path, why)) {
        if (reason)
            *reason = why.isEmpty() ? QStringLiteral("another journal is in its place") : why;
        QFile::remove(fresh);
        return false;
    }
    return _open(reason) && _ready_to_write(reason);
}

JournalLoad JournalStore::load()
{
    JournalLoad load;
    _close();
    m_written.clear();
    m_fresh = true;
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return load;
    // A folder may hold anything: it is not Tessarin's to move, and the
    // first write says that it stands in the way.
    if (info.isDir())
        return load;
    QString reason;
    m_busy = false;
    if (!info.isFile())
        load.damage = QStringLiteral("it is not a regular file");
    else if (!_open(&reason))
        load.damage = QStringLiteral("it could not be opened: %1").arg(reason);
    else if (!_read(load.snapshot, &reason))
        load.damage = reason;
    // Nothing is changed in a file until it was found to be a journal.
    else if (!_ready_to_write(&reason))
        load.damage = QStringLiteral("it could not be opened: %1").arg(reason);
    if (load.damage.isEmpty())
        return load;

    _close();
    load.snapshot = JournalSnapshot();
    if (m_busy) {
        load.damage.clear();
        load.in_use = true;
        return load;
    }
    const QString copy = damaged_path(m_path);
    QString why;
    if (move_journal(m_path, copy, why))
        load.kept_as = copy;
    else
        load.kept_failure = why;
    return load;
}

bool JournalStore::_read(JournalSnapshot &snapshot, QString *reason)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // Read once, front to back: nothing is kept for going back.
    query.setForwardOnly(true);
    // Every page is looked at: a file cut short or overwritten anywhere is
    // found now, not at some later write.
    QString why;
    if (!_prepare(query, QStringLiteral("PRAGMA quick_check"), &why) || !_exec(query, &why)) {
        *reason = QStringLiteral("it could not be read: %1").arg(why);
        return false;
    }
    if (!query.next() || query.value(0).toString() != QLatin1String("ok")) {
        *reason = QStringLiteral("it is damaged");
        return false;
    }
    bool whole = false;
    if (fact(db, QStringLiteral("format")).toInt(&whole) != FORMAT || !whole) {
        *reason = QStringLiteral("it does not hold a journal this version of Tessarin can read");
        return false;
    }
    const int end = fact(db, QStringLiteral("end")).toInt();
    snapshot.end = end == int(SessionEnd::Open)   ? SessionEnd::Open
                   : end == int(SessionEnd::Kept) ? SessionEnd::Kept
                                                  : SessionEnd::Closed;
    // A choice this version does not know leaves the view as it starts.
    const int sort = fact(db, QStringLiteral("sort")).toInt();
    if (sort >= 0 && sort <= int(SortKey::UnsavedFirst))
        snapshot.view.sort = SortKey(sort);
    if (fact(db, QStringLiteral("order")).toInt() == int(Qt::DescendingOrder))
        snapshot.view.order = Qt::DescendingOrder;
    const int filter = fact(db, QStringLiteral("filter")).toInt();
    if (filter >= 0 && filter <= int(QuickFilter::PlacesDisagree))
        snapshot.view.filter = QuickFilter(filter);
    snapshot.view.search = fact(db, QStringLiteral("search")).toString();

    QHash<quint64, std::size_t> at;
    if (!_prepare(query, QStringLiteral("SELECT id, path, checked FROM files ORDER BY place"),
                  &why) ||
        !_exec(query, &why)) {
        *reason = QStringLiteral("it could not be read: %1").arg(why);
        return false;
    }
    while (query.next()) {
        JournalRow row;
        row.id = query.value(0).toULongLong();
        row.path = query.value(1).toString();
        row.checked = query.value(2).toBool();
        at.insert(row.id, snapshot.rows.size());
        snapshot.rows.push_back(std::move(row));
    }
    if (!_prepare(query, QStringLiteral("SELECT file, field, shown, in_file, conflict FROM sides"),
                  &why) ||
        !_exec(query, &why)) {
        *reason = QStringLiteral("it could not be read: %1").arg(why);
        return false;
    }
    while (query.next()) {
        const auto row = at.constFind(query.value(0).toULongLong());
        const int field = query.value(1).toInt();
        if (row == at.constEnd() || field < 0 || field >= int(ROW_FIELDS.size()))
            continue;
        snapshot.rows[*row].sides[std::size_t(field)] = JournalSide{
            query.value(2).toString(), query.value(3).toString(), query.value(4).toBool()};
    }
    // Of a session that ended cleanly, the restore would give the edits
    // back that it did not keep.
    if (snapshot.end == SessionEnd::Closed) {
        for (JournalRow &row : snapshot.rows)
            row.sides = {};
    }
    return true;
}

bool JournalStore::discard(QString *reason)
{
    _close();
    m_written.clear();
    m_fresh = true;
    QString why;
    if (!QFileInfo::exists(m_path) || move_journal(m_path, discarded_path(m_path), why))
        return true;
    if (reason)
        *reason = why;
    return false;
}

bool JournalStore::write(const JournalBatch &batch, QString *reason)
{
    if (batch.view)
        m_view = batch.view;
    // An empty list is nothing to keep: no journal is made for it.
    if (!m_open && batch.rows.empty() && !QFileInfo::exists(m_path))
        return true;
    if (!m_open) {
        // A journal that was not there, or was set aside: a new one. A
        // folder in its place, or no room, is told as any failed write.
        if (QFileInfo(m_path).isDir()) {
            if (reason)
                *reason = QStringLiteral("a folder of that name stands in its place");
            return false;
        }
        if (!(QFileInfo::exists(m_path) ? _open(reason) && _ready_to_write(reason)
                                        : _create(reason)))
            return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        if (reason)
            *reason = error_text(db.lastError());
        return false;
    }
    if (_write_rows(batch, reason) && _write_facts(batch, reason) && db.commit()) {
        m_fresh = false;
        return true;
    }
    if (reason && reason->isEmpty())
        *reason = error_text(db.lastError());
    db.rollback();
    // What the journal holds is not known any more: the next batch holds
    // every row and replaces it all.
    m_written.clear();
    m_fresh = true;
    return false;
}

bool JournalStore::_write_rows(const JournalBatch &batch, QString *reason)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (m_fresh) {
        m_written.clear();
        if (!_run(QStringLiteral("DELETE FROM sides"), reason) ||
            !_run(QStringLiteral("DELETE FROM files"), reason))
            return false;
    }
    QSqlQuery file(db);
    QSqlQuery clear(db);
    QSqlQuery side(db);
    QSqlQuery drop_file(db);
    if (!_prepare(file,
                  QStringLiteral("INSERT INTO files(id, place, path, checked) VALUES (?, ?, ?, ?) "
                                 "ON CONFLICT(id) DO UPDATE SET place = excluded.place, path = "
                                 "excluded.path, checked = excluded.checked"),
                  reason) ||
        !_prepare(clear, QStringLiteral("DELETE FROM sides WHERE side BETWEEN ? AND ?"), reason) ||
        !_prepare(side,
                  QStringLiteral("INSERT INTO sides(side, file, field, shown, in_file, conflict) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  reason) ||
        !_prepare(drop_file, QStringLiteral("DELETE FROM files WHERE id = ?"), reason))
        return false;
    const auto clear_sides = [&](quint64 id) {
        clear.addBindValue(qint64(id) * FIELDS);
        clear.addBindValue(qint64(id) * FIELDS + FIELDS - 1);
        return _exec(clear, reason);
    };
    QSet<quint64> listed;
    if (batch.whole)
        listed.reserve(qsizetype(batch.rows.size()));
    for (const auto &[place, row] : batch.rows) {
        if (batch.whole)
            listed.insert(row.id);
        // Only what changed is written: a check box costs its file's line,
        // not the texts beside it.
        const auto written = m_written.constFind(row.id);
        const bool known = written != m_written.constEnd();
        const bool same_file = known && written->first == place &&
                               written->second.path == row.path &&
                               written->second.checked == row.checked;
        const bool same_sides = known && written->second.sides == row.sides;
        if (same_file && same_sides)
            continue;
        if (!same_file) {
            file.addBindValue(row.id);
            file.addBindValue(place);
            file.addBindValue(text_value(row.path));
            file.addBindValue(row.checked);
            if (!_exec(file, reason))
                return false;
        }
        if (!same_sides && !_write_sides(row, clear_sides, side, reason))
            return false;
        m_written.insert(row.id, {place, row});
    }
    if (!batch.whole)
        return true;
    for (auto it = m_written.begin(); it != m_written.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        drop_file.addBindValue(it.key());
        if (!_exec(drop_file, reason) || !clear_sides(it.key()))
            return false;
        it = m_written.erase(it);
    }
    return true;
}

bool JournalStore::_write_sides(const JournalRow &row,
                                const std::function<bool(quint64)> &clear_sides, QSqlQuery &side,
                                QString *reason)
{
    if (!clear_sides(row.id))
        return false;
    for (std::size_t field = 0; field < row.sides.size(); ++field) {
        const std::optional<JournalSide> &kept = row.sides[field];
        if (!kept)
            continue;
        side.addBindValue(qint64(row.id) * FIELDS + qint64(field));
        side.addBindValue(row.id);
        side.addBindValue(int(field));
        side.addBindValue(text_value(kept->shown));
        side.addBindValue(text_value(kept->in_file));
        side.addBindValue(kept->conflict);
        if (!_exec(side, reason))
            return false;
    }
    return true;
}

bool JournalStore::_write_facts(const JournalBatch &batch, QString *reason)
{
    QSqlQuery set(QSqlDatabase::database(m_connection, false));
    if (!_prepare(set, QStringLiteral("INSERT OR REPLACE INTO facts(key, value) VALUES (?, ?)"),
                  reason))
        return false;
    const auto put = [&](const char *key, const QVariant &value) {
        set.addBindValue(QString::fromLatin1(key));
        set.addBindValue(value);
        return _exec(set, reason);
    };
    // A session that writes has not ended, until it says it has.
    if ((m_fresh || batch.end) && !put("end", int(batch.end.value_or(SessionEnd::Open))))
        return false;
    if (batch.end == SessionEnd::Closed && !_run(QStringLiteral("DELETE FROM sides"), reason))
        return false;
    // A journal written anew takes the view as it was last handed over.
    const std::optional<JournalView> &view = m_fresh ? m_view : batch.view;
    if (!view)
        return true;
    return put("sort", int(view->sort)) && put("order", int(view->order)) &&
           put("filter", int(view->filter)) && put("search", text_value(view->search));
}
