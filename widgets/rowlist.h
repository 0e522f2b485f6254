#pragma once

#include "widgets/limits.h"
#include "widgets/rowdata.h"

#include <vector>

/// The rows of the image list in list order, kept to the limits by the rules
/// the editors follow: a text is cut as it enters, and a new limit cuts every
/// row at once.
class RowList final
{
public:
    /// Appends the row with its texts made editor texts and cut to the limits.
    void append(RowData row, const Limits &limits);
    void clear() { m_rows.clear(); }

    const std::vector<RowData> &rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const RowData &at(int row) const { return m_rows[std::size_t(row)]; }
    /// For the row's editors, which write every change back at once.
    RowData &edit(int row) { return m_rows[std::size_t(row)]; }

    void set_all_checked(bool checked);
    /// True when there are rows and every one is checked.
    bool all_checked() const;
    bool any_checked() const;

    /// Cuts every row's texts to the new limits.
    void apply_limits(const Limits &limits);
    /// Sets the three texts, made editor texts and cut, on every checked row
    /// that was read; rows never read take no edits.
    void set_on_checked(const QString &title, const QString &description, const QString &tags,
                        const Limits &limits);

private:
    std::vector<RowData> m_rows;
};
