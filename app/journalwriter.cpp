/*
 * Passes each call to the store and reports the result by signal, except a discard that succeeds,
 * which emits nothing.
 */
#include "app/journalwriter.h"

JournalWriter::JournalWriter(const QString &path)
    : m_store(path)
{}

void JournalWriter::load()
{
    emit loaded(m_store.load());
}

void JournalWriter::discard()
{
    QString reason;
    if (!m_store.discard(&reason))
        emit failed(reason, false);
}

void JournalWriter::write(const JournalBatch &batch)
{
    QString reason;
    if (m_store.write(batch, &reason))
        emit written(batch.noted, batch.end.has_value());
    else
        emit failed(reason, batch.end.has_value());
}
