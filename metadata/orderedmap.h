#pragma once

#include <QString>

#include <utility>
#include <vector>

/// A map from path text to a value that keeps insertion order. Storing a key
/// that is already present keeps its first place and takes the new value, the
/// rule both metadata maps follow when two paths lead to one file.
template <typename V> class OrderedMap final
{
public:
    using Entry = std::pair<QString, V>;

    void insert_or_assign(const QString &key, V value)
    {
        for (Entry &e : m_entries) {
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        }
        m_entries.emplace_back(key, std::move(value));
    }

    /// The value stored under the key, or null.
    const V *find(const QString &key) const
    {
        for (const Entry &e : m_entries) {
            if (e.first == key)
                return &e.second;
        }
        return nullptr;
    }

    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    const Entry &front() const { return m_entries.front(); }
    typename std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};
