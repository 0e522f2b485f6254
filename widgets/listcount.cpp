/*
 * Keeps a label's text in step with the row list. Signals that name rows recheck just those,
 * signals that move or remove rows start over, and changes of check state or view go straight to
 * scheduling. Every path ends in _count, run later from the event loop.
 */
#include "widgets/listcount.h"

#include "core/rowlist.h"
#include "core/rowview.h"

#include <QLocale>
#include <QTimer>

QString list_count_text(int files, int shown, bool filtering, int checked, int unsaved)
{
    if (files == 0)
        return QString();
    // English grouping whatever the system's locale: 12500 files read "12,500 files".
    const QLocale locale(QLocale::English);
    QStringList parts{files == 1 ? QStringLiteral("1 file")
                                 : QStringLiteral("%1 files").arg(locale.toString(files))};
    if (filtering)
        parts << QStringLiteral("%1 shown").arg(locale.toString(shown));
    if (checked > 0)
        parts << QStringLiteral("%1 checked").arg(locale.toString(checked));
    if (unsaved > 0)
        parts << QStringLiteral("%1 unsaved").arg(locale.toString(unsaved));
    return parts.join(QStringLiteral(" \u00b7 "));
}

ListCount::ListCount(const RowList &rows, const RowView &view, QWidget *parent)
    : QLabel(parent)
    , m_rows(rows)
    , m_view(view)
{
    setObjectName(QStringLiteral("listCount"));
    connect(&rows, &RowList::rows_changed, this, &ListCount::_look_at);
    connect(&rows, &RowList::rows_appended, this, &ListCount::_look_at);
    // Rows may now stand elsewhere or be gone, so the flags kept by position no longer fit.
    connect(&rows, &RowList::cleared, this, &ListCount::_look_at_all);
    connect(&rows, &RowList::rows_renumbered, this, &ListCount::_look_at_all);
    connect(&rows, &RowList::check_state_changed, this, &ListCount::_schedule);
    connect(&view, &RowView::reordered, this, &ListCount::_schedule);
    _look_at_all();
}

void ListCount::_look_at(int first, int last)
{
    // New rows start as not unsaved, so m_unsaved_count stays the number of true flags and the
    // loop adds 1 for each that is.
    m_unsaved.resize(std::size_t(m_rows.size()), false);
    for (int row = first; row <= last && row < m_rows.size(); ++row) {
        const bool unsaved = m_rows.at(row).unsaved();
        if (unsaved != m_unsaved[std::size_t(row)]) {
            m_unsaved[std::size_t(row)] = unsaved;
            m_unsaved_count += unsaved ? 1 : -1;
        }
    }
    _schedule();
}

void ListCount::_look_at_all()
{
    m_unsaved.assign(std::size_t(m_rows.size()), false);
    m_unsaved_count = 0;
    // With no rows, last is -1: the loop is skipped but the text is still scheduled.
    _look_at(0, m_rows.size() - 1);
}

void ListCount::_schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &ListCount::_count);
}

void ListCount::_count()
{
    m_scheduled = false;
    setText(list_count_text(m_rows.size(), m_view.size(), m_view.filtering(),
                            m_rows.checked_count(), m_unsaved_count));
}
