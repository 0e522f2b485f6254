#include "core/tagindex.h"

#include "core/rowfilter.h"
#include "core/rowlist.h"
#include "core/tagrules.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

/// Calls `visit` with each tag of an editor's tags text, trimmed. Rows hold
/// editor texts, so only line feeds break lines; no pattern is needed for
/// the half million tags of a long list.
template <typename Visit> void for_each_tag(const QString &text, Visit visit)
{
    for_each_tag_piece(text, [&text, &visit](const TagPiece &piece) {
        if (piece.core_end > piece.core_begin)
            visit(text.mid(piece.core_begin, piece.core_end - piece.core_begin));
    });
}

} // namespace

TagIndex::TagIndex(const RowList &rows, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
{
    connect(&rows, &RowList::rows_appended, this, &TagIndex::_rows_appended);
    connect(&rows, &RowList::rows_changed, this, &TagIndex::_rows_changed);
    connect(&rows, &RowList::cleared, this, &TagIndex::_cleared);
    connect(&rows, &RowList::rows_renumbered, this, &TagIndex::_rows_renumbered);
    if (!rows.empty())
        _rows_appended(0, rows.size() - 1);
}

QString TagIndex::key_of(const QString &tag)
{
    return RowFilter::fold(tag.trimmed());
}

QStringList TagIndex::candidates(const QString &typed, int max, const QStringList &held) const
{
    const QString prefix = key_of(typed);
    if (prefix.isEmpty() || max <= 0)
        return {};
    QSet<QString> held_keys;
    for (const QString &tag : held)
        held_keys.insert(key_of(tag));
    std::vector<const std::pair<const QString, Entry> *> found;
    for (auto it = m_tags.lower_bound(prefix); it != m_tags.end() && it->first.startsWith(prefix);
         ++it) {
        if (it->first != prefix && !held_keys.contains(it->first))
            found.push_back(&*it);
    }
    const std::size_t kept = std::min(found.size(), std::size_t(max));
    std::partial_sort(found.begin(), found.begin() + kept, found.end(),
                      [](const auto *a, const auto *b) {
                          if (a->second.uses != b->second.uses)
                              return a->second.uses > b->second.uses;
                          return a->first < b->first;
                      });
    QStringList result;
    result.reserve(int(kept));
    for (std::size_t i = 0; i < kept; ++i)
        result << found[i]->second.shown;
    return result;
}

int TagIndex::uses(const QString &tag) const
{
    const auto it = m_tags.find(key_of(tag));
    return it == m_tags.end() ? 0 : it->second.uses;
}

void TagIndex::_rows_appended(int first, int last)
{
    // Rows are only appended at the end; a list put back by undo comes the same way.
    m_texts.resize(std::size_t(m_rows.size()));
    for (int row = first; row <= last; ++row) {
        m_texts[std::size_t(row)] = m_rows.at(row).tags;
        _count(m_texts[std::size_t(row)], 1);
    }
}

void TagIndex::_rows_changed(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        QString &counted = m_texts[std::size_t(row)];
        const QString &now = m_rows.at(row).tags;
        // A check box or a title changed: the tags are what was counted.
        if (counted == now)
            continue;
        _count(counted, -1);
        counted = now;
        _count(counted, 1);
    }
}

void TagIndex::_cleared()
{
    m_texts.clear();
    m_tags.clear();
}

void TagIndex::_rows_renumbered()
{
    // Rows went out or came back somewhere in the list, without saying
    // which: the texts counted and the texts now, as two bags, differ by
    // just those rows, and only their tags are counted again.
    QHash<QString, int> delta;
    for (const QString &text : m_texts)
        --delta[text];
    for (const RowData &row : m_rows.rows())
        ++delta[row.tags];
    for (auto it = delta.cbegin(); it != delta.cend(); ++it) {
        for (int n = 0; n < std::abs(it.value()); ++n)
            _count(it.key(), it.value() > 0 ? 1 : -1);
    }
    m_texts.clear();
    m_texts.reserve(std::size_t(m_rows.size()));
    for (const RowData &row : m_rows.rows())
        m_texts.push_back(row.tags);
}

void TagIndex::_count(const QString &tags, int delta)
{
    if (tags.isEmpty())
        return;
    const quint64 count = ++m_counts;
    for_each_tag(tags, [this, count, delta](const QString &tag) {
        // Folded anew each time: a record of spellings beside the map would
        // have to follow its entries as they come and go, and appending a
        // long list takes no longer without one.
        const QString key = RowFilter::fold(tag);
        if (key.isEmpty())
            return;
        auto it = delta > 0 ? m_tags.try_emplace(key).first : m_tags.find(key);
        // Taken out with an earlier spelling of this row, the tag may be gone.
        if (it == m_tags.end())
            return;
        Entry &entry = it->second;
        // A row that holds a tag twice uses it once; its first spelling counts.
        if (entry.counted_in == count)
            return;
        entry.counted_in = count;
        entry.uses += delta;
        if (entry.uses <= 0) {
            m_tags.erase(it);
            return;
        }
        int &spelled = entry.spellings[tag];
        spelled += delta;
        if (delta > 0) {
            const int shown = entry.spellings.value(entry.shown);
            if (tag != entry.shown && (spelled > shown || (spelled == shown && tag < entry.shown)))
                entry.shown = tag;
            return;
        }
        if (spelled <= 0)
            entry.spellings.remove(tag);
        if (tag == entry.shown)
            _pick_shown(entry);
    });
}

void TagIndex::_pick_shown(Entry &entry)
{
    QString best;
    int best_uses = 0;
    for (auto it = entry.spellings.cbegin(); it != entry.spellings.cend(); ++it) {
        if (it.value() > best_uses || (it.value() == best_uses && it.key() < best)) {
            best = it.key();
            best_uses = it.value();
        }
    }
    entry.shown = best;
}
