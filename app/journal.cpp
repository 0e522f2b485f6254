#include "app/journal.h"

#include "app/journalwriter.h"
#include "core/rowlist.h"
#include "core/rowview.h"

Journal::Journal(const QString &path, int delay_ms, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_writer(new JournalWriter(path))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay_ms);
    connect(&m_timer, &QTimer::timeout, this, &Journal::flush);
    m_thread.setObjectName(QStringLiteral("Journal writer"));
    m_writer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    connect(m_writer, &JournalWriter::loaded, this, [this](const JournalLoad &load) {
        m_off = load.in_use || !load.kept_failure.isEmpty();
        emit loaded(load);
    });
    connect(m_writer, &JournalWriter::written, this, [this](quint64 noted, bool ended) {
        emit committed(noted);
        if (ended)
            emit this->ended();
    });
    connect(m_writer, &JournalWriter::failed, this, [this](const QString &reason, bool ended) {
        // What the journal holds is not known any more: the next batch
        // holds every row, and comes after the delay, as any change would.
        if (following()) {
            m_whole = true;
            if (!m_timer.isActive())
                m_timer.start();
        }
        emit failed(reason);
        if (ended)
            emit this->ended();
    });
    m_thread.start();
}

Journal::~Journal()
{
    // Queued after whatever the writer was handed, so that it is all written.
    QMetaObject::invokeMethod(
        m_writer, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    m_thread.wait();
}

void Journal::load()
{
    QMetaObject::invokeMethod(m_writer, &JournalWriter::load, Qt::QueuedConnection);
}

void Journal::discard_loaded()
{
    QMetaObject::invokeMethod(m_writer, &JournalWriter::discard, Qt::QueuedConnection);
}

void Journal::follow(const RowList &rows, const RowView &view)
{
    if (m_off || following() || m_ending)
        return;
    m_rows = &rows;
    m_view = &view;
    m_connections << connect(&rows, &RowList::rows_appended, this, &Journal::_note_rows)
                  << connect(&rows, &RowList::rows_changed, this, &Journal::_note_rows)
                  << connect(&rows, &RowList::cleared, this, &Journal::_note_whole)
                  << connect(&rows, &RowList::rows_renumbered, this, &Journal::_note_whole)
                  << connect(&view, &RowView::reordered, this, &Journal::_note_view);
    // The list as it is now is the first change: it replaces the last session's.
    m_whole = true;
    ++m_noted;
    flush();
}

void Journal::_note_rows(int first, int last)
{
    // A change over most of the list (new limits, checking every row) is
    // handed over whole rather than id by id.
    if (m_whole || 2 * (last - first + 1) > m_rows->size()) {
        m_whole = true;
    } else {
        for (int row = first; row <= last; ++row)
            m_dirty.insert(m_rows->at(row).id);
    }
    _noted();
}

void Journal::_note_whole()
{
    m_whole = true;
    _noted();
}

void Journal::_note_view()
{
    // Compared with what was written when the delay ends: a view that only
    // took new rows in has nothing new to write.
    _noted();
}

void Journal::_noted()
{
    ++m_noted;
    if (!m_timer.isActive())
        m_timer.start();
}

JournalBatch Journal::_batch()
{
    JournalBatch batch;
    batch.noted = m_noted;
    batch.whole = m_whole;
    if (m_whole) {
        batch.rows.reserve(std::size_t(m_rows->size()));
        for (int row = 0; row < m_rows->size(); ++row)
            batch.rows.emplace_back(row, journal_row(m_rows->at(row)));
    } else {
        batch.rows.reserve(std::size_t(m_dirty.size()));
        for (const quint64 id : std::as_const(m_dirty)) {
            // A row gone since was noted as a renumbering, and with it the
            // whole list.
            if (const int row = m_rows->row_of_id(id); row >= 0)
                batch.rows.emplace_back(row, journal_row(m_rows->at(row)));
        }
    }
    const JournalView now{m_view->sort_key(), m_view->sort_order(), m_view->filter(),
                          m_view->search()};
    if (!m_view_known || now != m_view_written) {
        batch.view = now;
        m_view_written = now;
        m_view_known = true;
    }
    m_dirty.clear();
    m_whole = false;
    return batch;
}

void Journal::flush()
{
    m_timer.stop();
    if (!following())
        return;
    QMetaObject::invokeMethod(
        m_writer, [writer = m_writer, batch = _batch()] { writer->write(batch); },
        Qt::QueuedConnection);
}

void Journal::end(SessionEnd end)
{
    if (m_ending)
        return;
    m_ending = true;
    m_timer.stop();
    if (!following()) {
        QMetaObject::invokeMethod(this, &Journal::ended, Qt::QueuedConnection);
        return;
    }
    JournalBatch batch = _batch();
    batch.end = end;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_rows = nullptr;
    m_view = nullptr;
    QMetaObject::invokeMethod(
        m_writer, [writer = m_writer, batch = std::move(batch)] { writer->write(batch); },
        Qt::QueuedConnection);
}
