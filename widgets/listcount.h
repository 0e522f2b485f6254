#pragma once

#include <QLabel>

#include <vector>

class RowList;
class RowView;

/// "500 files · 12 shown · 3 checked · 2 unsaved": the count under the list.
/// "shown" appears while a search or filter hides rows, the others when
/// they are not zero.
QString list_count_text(int files, int shown, bool filtering, int checked, int unsaved);

/// The label that keeps that count. It knows which rows are unsaved and
/// looks again only at the rows that changed, so that a row added to ten
/// thousand costs no more than the first; the text is set once per turn of
/// the event loop however many changes came.
class ListCount final : public QLabel
{
    Q_OBJECT

public:
    ListCount(const RowList &rows, const RowView &view, QWidget *parent = nullptr);

private:
    /// Looks again at whether rows first to last are unsaved.
    void _look_at(int first, int last);
    void _look_at_all();
    void _schedule();
    void _count();

    const RowList &m_rows;
    const RowView &m_view;
    std::vector<bool> m_unsaved;
    int m_unsaved_count = 0;
    bool m_scheduled = false;
};
