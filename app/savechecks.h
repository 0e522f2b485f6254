#pragma once

#include <QObject>
#include <QPointer>

class QMessageBox;
class QWidget;
class RowList;

/// The questions a Save asks before it writes anything: about rows holding
/// values cut to the limits, then about files another program changed since
/// they were read. Each question opens over the window without a loop of its
/// own. The rows are read-only from the start, so that no edit can fall
/// between the checks and the save's copy of the rows.
class SaveChecks final : public QObject
{
    Q_OBJECT

public:
    SaveChecks(RowList &rows, QWidget *window);

    /// Starts the checks; passed() or dropped() follows, never before this
    /// returns.
    void start();
    /// Ends the checks without asking anything more: a question still open
    /// is closed, and dropped() follows.
    void cancel();

signals:
    /// The save may write: without the rows holding cut values when
    /// `skip_cut`, and over files changed by another program when `overwrite`.
    void passed(bool skip_cut, bool overwrite);
    /// The user cancelled, or cancel() was called; the rows are editable again.
    void dropped();
    /// The user asked to see this row of the list from a question; the
    /// question stays open.
    void show_row(int row);

private:
    void look_for_changed_files();
    void drop();

    RowList &m_rows;
    QWidget *m_window;
    QPointer<QMessageBox> m_question;
    bool m_skip_cut = false;
    bool m_cancelled = false;
};
