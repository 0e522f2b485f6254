#pragma once

#include "app/journal.h"

#include <QObject>
#include <QStringList>

#include <vector>

class MainWidgets;
class QWidget;
class RowList;

/// The session between two starts: at start it brings back what the last
/// one left in the journal, asking first when that one ended without
/// closing and left unsaved edits; from then on the journal follows the list
/// and the view, and the end of the session is written when the window
/// closes.
///
/// What comes back: after a crash (when the user restores) and after "Keep
/// for next time", the list, its view and the user's edits; after a clean
/// close, the list alone when the user asked for it ("Reopen the last list
/// at start"). Rows come back at once, not read; their files are read again
/// through the intake (reread_wanted), which merges each file's values with
/// the edits kept, as a reload does. A long list comes back a few hundred
/// rows at a time, so that the window shows the first ones at once and never
/// stops answering.
class LastSession final : public QObject
{
    Q_OBJECT

public:
    /// Rows listed at a time when a list comes back.
    static constexpr int ROWS_AT_A_TIME = 250;

    /// `window` is where questions and notices open; `reopen_list` is the
    /// user's setting; `delay_ms` the journal's (see Journal).
    LastSession(RowList &rows, MainWidgets &ui, bool reopen_list, int delay_ms, QWidget *window);

    /// Reads the journal; the rest follows without waiting.
    void start();
    /// Ends the session as `end` says; ended() follows once it is written.
    void end(SessionEnd end);
    /// The journal is written: "Keep for next time" can keep.
    bool keeps() const { return m_journal->following(); }
    Journal &journal() { return *m_journal; }

signals:
    /// Rows came back from the journal: their files are to be read again.
    void reread_wanted(const QStringList &paths);
    void ended();

private:
    void _loaded(const JournalLoad &load);
    /// Lists the snapshot's rows and view when `listed`, the user's sides
    /// with `with_sides`; the journal follows once they are all listed.
    void _bring_back(const JournalSnapshot &snapshot, bool listed, bool with_sides);
    void _list_more();

    RowList &m_rows;
    MainWidgets &m_ui;
    bool m_reopen_list;
    QWidget *m_window;
    Journal *m_journal;
    /// Rows coming back, how many of them are listed, and whether with the
    /// user's sides.
    std::vector<JournalRow> m_coming;
    std::size_t m_listed = 0;
    bool m_with_sides = false;
    QStringList m_paths;
    /// While rows come back: Clear List drops those still to come.
    QMetaObject::Connection m_cleared;
};
