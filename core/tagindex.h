#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include <map>
#include <vector>

class RowList;

/// The tags of a list's rows, for completing a tag as it is typed: how many
/// rows hold each tag, letter case and accents aside, and the spelling most
/// of them use. It follows the list through its signals, one changed row at
/// a time, so that typing and adding files cost no more than the rows they
/// touch.
class TagIndex final : public QObject
{
    Q_OBJECT

public:
    explicit TagIndex(const RowList &rows, QObject *parent = nullptr);

    /// The key a tag is known by: trimmed, accents and letter case folded.
    static QString key_of(const QString &tag);

    /// Up to `max` tags whose key starts with the key of `typed`, in the
    /// spelling most rows use: those held by the most rows first, then in
    /// alphabetical order of their keys. A tag whose key is that of `typed`
    /// or of one of the `held` tags (those the row has already) is left out.
    QStringList candidates(const QString &typed, int max,
                           const QStringList &held = QStringList()) const;

    /// How many rows hold the tag (any spelling); 0 for an unknown one.
    int uses(const QString &tag) const;
    /// Tags known, one per key.
    int size() const { return int(m_tags.size()); }

private:
    struct Entry {
        int uses = 0;
        /// Rows holding each spelling.
        QHash<QString, int> spellings;
        /// The spelling most rows hold; ties go to the first alphabetically.
        QString shown;
        /// The last count that took this tag in or out: a row holding the
        /// tag in two spellings counts it once.
        quint64 counted_in = 0;
    };

    void _rows_appended(int first, int last);
    void _rows_changed(int first, int last);
    void _cleared();
    void _rows_renumbered();
    /// Counts a tags text's tags (once per row) in or out by `delta`.
    void _count(const QString &tags, int delta);
    /// The spelling most rows hold becomes the one shown.
    void _pick_shown(Entry &entry);

    const RowList &m_rows;
    /// Each row's tags text as last counted, to take it out again when the
    /// row changes. Texts are shared with the rows, not copied.
    std::vector<QString> m_texts;
    /// Keyed by key_of, so a prefix finds its tags as one run of the map.
    std::map<QString, Entry> m_tags;
    /// Numbers the counts, for Entry::counted_in.
    quint64 m_counts = 0;
};
