#pragma once

#include "widgets/limits.h"
#include "widgets/rowdata.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <utility>
#include <vector>

/// The rows of the image list in list order, and the one place they change.
/// Texts keep to the limits by the rules the editors follow: a text is cut as
/// it enters, and new limits cut every row at once. Every change is announced,
/// so that whatever shows the rows follows without being told.
class RowList final : public QObject
{
    Q_OBJECT

public:
    enum class Field { Title, Description, Tags };

    explicit RowList(QObject *parent = nullptr);

    const Limits &limits() const { return m_limits; }
    /// New limits cut every row at once; emits limits_changed, then
    /// rows_changed over all rows. The same limits again change nothing.
    void set_limits(const Limits &limits);

    /// Appends the rows, their texts made editor texts and cut to limits();
    /// one rows_appended for them all.
    void append(RowData row);
    void append(std::vector<RowData> rows);
    /// Empties the list; emits cleared().
    void clear();

    const std::vector<RowData> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const RowData &at(int row) const { return m_rows[std::size_t(row)]; }

    /// The key a row's path is known by: the path itself, lower-cased where
    /// file names ignore letter case. Paths given are already absolute with
    /// links followed.
    static QString path_key(const QString &resolved_path);
    /// Whether a row with this path key is listed.
    bool contains_key(const QString &key) const { return m_index.contains(key); }
    /// Every key listed, for a job that must skip listed files off the
    /// interface thread.
    QSet<QString> keys() const;
    /// The row with this key (the first, should a path be listed twice), or -1.
    int row_of_key(const QString &key) const { return m_index.value(key, -1); }

    // Edits. Each emits rows_changed for the rows whose data changed.
    /// Also emits check_state_changed.
    void set_checked(int row, bool checked);
    /// The text as an editor holds it, stored as given: the editor has cut it
    /// already. Refused while the list is read-only.
    void set_text(int row, Field field, const QString &text);
    /// One rows_changed over all rows and one check_state_changed, or nothing
    /// when every row is so already.
    void set_all_checked(bool checked);
    /// True when there are rows and every one is checked.
    bool all_checked() const { return !m_rows.empty() && m_checked == size(); }
    bool any_checked() const { return m_checked > 0; }
    int checked_count() const { return m_checked; }
    /// Sets the three texts, made editor texts and cut to limits(), on every
    /// checked row that was read; rows never read take no edits.
    void set_on_checked(const QString &title, const QString &description, const QString &tags);
    /// The row's thumbnail, decoded; a null one: the file has none to show.
    void set_thumbnail(int row, const QPixmap &thumbnail);
    /// What reading or saving learned of the row's file; an unread row takes
    /// no edits and shows why.
    void set_facts(int row, const ReadFacts &facts);

    /// While a save runs every row is read-only, so that no edit can be made
    /// that the save does not write. Check boxes stay live: Save writes every
    /// row, checked or not.
    void set_read_only(bool read_only);
    bool read_only() const { return m_read_only; }

signals:
    void rows_appended(int first, int last);
    void rows_changed(int first, int last);
    void cleared();
    void limits_changed();
    void check_state_changed();
    void read_only_changed(bool read_only);

private:
    /// Adds the row without announcing it.
    void _push(RowData row);

    std::vector<RowData> m_rows;
    /// Row of each path key, so that a file already listed is found at once
    /// among thousands.
    QHash<QString, int> m_index;
    /// Kept as rows change, so that the header's state costs nothing to ask.
    int m_checked = 0;
    Limits m_limits = DEFAULT_LIMITS;
    bool m_read_only = false;
};
