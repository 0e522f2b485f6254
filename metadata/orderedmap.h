#pragma once

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

/// A map from path text to a value that keeps insertion order. Storing a key
/// that is already present keeps its first place and takes the new value, the
/// rule both metadata maps follow when two paths lead to one file. Keys are
/// found through a hash, so a batch of ten thousand files costs no more per
/// file than a batch of ten.
template <typename V> class OrderedMap final
{
public:
    using Entry = std::pair<QString, V>;

    void insert_or_assign(const QString &key, V value)
    {
        const auto at = m_index.constFind(key);
        if (at != m_index.constEnd()) {
            m_entries[*at].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }

    /// The value stored under the key, or null.
    const V *find(const QString &key) const
    {
        const auto at = m_index.constFind(key);
        return at == m_index.constEnd() ? nullptr : &m_entries[*at].second;
    }

    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    const Entry &front() const { return m_entries.front(); }
    typename std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    QHash<QString, std::size_t> m_index;
};
