#pragma once

#include <QLabel>

class RowList;
class RowView;

/// "500 files · 12 shown · 3 checked · 2 unsaved": the count under the list.
/// "shown" appears while a search or filter hides rows, the others when
/// they are not zero.
QString list_count_text(int files, int shown, bool filtering, int checked, int unsaved);

/// The label that keeps that count. It counts once per turn of the event
/// loop however many changes came, since counting unsaved rows walks the list.
class ListCount final : public QLabel
{
    Q_OBJECT

public:
    ListCount(const RowList &rows, const RowView &view, QWidget *parent = nullptr);

private:
    void _schedule();
    void _count();

    const RowList &m_rows;
    const RowView &m_view;
    bool m_scheduled = false;
};
