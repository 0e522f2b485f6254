#pragma once

#include <QObject>

class QWidget;
class RowList;

/// The questions a Save asks before it writes anything: about rows holding
/// values cut to the limits, then about files another program changed since
/// they were read. The rows are read-only from the first answer on, so that
/// no edit can fall between the checks and the save's copy of the rows.
class SaveChecks final : public QObject
{
    Q_OBJECT

public:
    SaveChecks(RowList &rows, QWidget *window);

    /// Asks about cut values; false when the user cancelled there (nothing
    /// else follows). Otherwise the look for changed files has started and
    /// passed() or dropped() follows.
    bool start();
    /// Ends the checks without asking anything more: dropped() follows.
    void cancel() { m_cancelled = true; }

signals:
    /// The save may write: without the rows holding cut values when
    /// `skip_cut`, and over files changed by another program when `overwrite`.
    void passed(bool skip_cut, bool overwrite);
    /// The user cancelled, or cancel() was called; the rows are editable again.
    void dropped();

private:
    RowList &m_rows;
    QWidget *m_window;
    bool m_skip_cut = false;
    bool m_cancelled = false;
};
