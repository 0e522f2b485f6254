/*
 * Carries the list of the last session over to this one. The journal's loaded signal leads to
 * _loaded, which stops after a notice, asks whether to restore, or goes straight to _bring_back.
 * That sets the view, and _list_more adds the rows in batches through the event loop, keeping its
 * place in m_listed between passes. After the last batch it asks for the files to be read again,
 * and only then does the journal follow the list.
 */
#include "app/lastsession.h"

#include "app/jobreport.h"
#include "app/settings.h"
#include "app/userquestions.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "widgets/filterbar.h"
#include "widgets/mainwidgets.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

// The journal is a child of this object and this object a child of the window, so Qt deletes both
// with it.
LastSession::LastSession(RowList &rows, MainWidgets &ui, bool reopen_list, int delay_ms,
                         QWidget *window)
    : QObject(window)
    , m_rows(rows)
    , m_ui(ui)
    , m_reopen_list(reopen_list)
    , m_window(window)
    , m_journal(new Journal(journal_file_path(), delay_ms, this))
{
    connect(m_journal, &Journal::loaded, this, &LastSession::_loaded);
    connect(m_journal, &Journal::ended, this, &LastSession::ended);
}

void LastSession::start()
{
    m_journal->load();
}

void LastSession::end(SessionEnd end)
{
    m_journal->end(end);
}

void LastSession::_loaded(const JournalLoad &load)
{
    const QString journal = QDir::toNativeSeparators(m_journal->path());
    if (load.in_use) {
        open_notice(QStringLiteral("Journal in use"),
                    QStringLiteral("Another Tessarin started from this folder keeps its unsaved "
                                   "edits in %1. This window keeps none there: if it ends without "
                                   "being closed, its unsaved edits are lost, so save as you go.")
                        .arg(journal),
                    m_window);
        // Leaving here skips _bring_back, and with it the follow() at the end of _list_more.
        return;
    }
    if (!load.kept_failure.isEmpty()) {
        open_notice(
            QStringLiteral("Journal damaged"),
            QStringLiteral("The journal of unsaved edits %1 is damaged (%2) and could not "
                           "be kept as %3 (%4). Tessarin leaves it as it is and starts "
                           "with an empty list; the edits of this session are not kept "
                           "in it.")
                .arg(journal, load.damage,
                     QDir::toNativeSeparators(JournalStore::damaged_path(m_journal->path())),
                     load.kept_failure),
            m_window);
        return;
    }
    // No return after this notice: a damaged journal gives an empty snapshot, so the code below
    // lists nothing but still reaches follow().
    if (!load.damage.isEmpty()) {
        open_notice(QStringLiteral("Journal damaged"),
                    QStringLiteral("The journal of unsaved edits %1 was damaged (%2), so Tessarin "
                                   "starts with an empty list. The damaged journal is kept as %3.")
                        .arg(journal, load.damage, QDir::toNativeSeparators(load.kept_as)),
                    m_window);
    }
    const JournalSnapshot &last = load.snapshot;
    if (last.end == SessionEnd::Open && last.edits() > 0) {
        // Until the answer, the journal holds the last session as it was: a
        // crash now asks again at the next start.
        open_restore_question(m_window, last.edits(), int(last.rows.size()),
                              [this, last](bool restore) {
                                  if (!restore)
                                      m_journal->discard_loaded();
                                  // Declining with m_reopen_list set still lists the rows, but
                                  // without their edits. The callback holds its own copy of the
                                  // snapshot, since the answer can come after `load` is gone.
                                  _bring_back(last, restore || m_reopen_list, restore);
                              });
        return;
    }
    const bool kept = last.end == SessionEnd::Kept;
    _bring_back(last, kept || m_reopen_list, kept);
}

void LastSession::_bring_back(const JournalSnapshot &snapshot, bool listed, bool with_sides)
{
    m_with_sides = with_sides;
    // When not listed, m_coming stays empty: the view is left alone too, and _list_more goes
    // straight to its end.
    if (listed)
        m_coming = snapshot.rows;
    if (!m_coming.empty()) {
        // The view first, so that every row comes in where it is shown.
        const JournalView &view = snapshot.view;
        m_ui.view->set_sort(view.sort, view.order);
        // findData gives -1 for a filter the box does not hold; max turns that into the first
        // entry.
        m_ui.filter_bar->quick_filter->setCurrentIndex(
            std::max(0, m_ui.filter_bar->quick_filter->findData(int(view.filter))));
        m_ui.filter_bar->search->setText(view.search);
        // Emptied meanwhile: the rest does not come either.
        m_cleared =
            connect(&m_rows, &RowList::cleared, this, [this] { m_coming.resize(m_listed); });
    }
    _list_more();
}

void LastSession::_list_more()
{
    // With 600 rows the passes end at 250, 500 and 600. If the list is cleared after the first,
    // m_coming shrinks to 250, so `end` equals m_listed, nothing is added and the finishing steps
    // run.
    const std::size_t end = std::min(m_listed + ROWS_AT_A_TIME, m_coming.size());
    std::vector<RowData> rows;
    rows.reserve(end - m_listed);
    for (; m_listed < end; ++m_listed) {
        const JournalRow &row = m_coming[m_listed];
        // A file the user listed meanwhile keeps the row it has.
        if (m_rows.contains_key(RowList::_path_key(row.path)))
            continue;
        rows.push_back(restored_row(row, m_with_sides));
        m_paths << row.path;
    }
    m_rows.restore(std::move(rows));
    if (m_listed < m_coming.size()) {
        QTimer::singleShot(0, this, &LastSession::_list_more);
        return;
    }
    // Must come before later clears of the list: the handler would resize the emptied m_coming
    // back up to m_listed blank rows.
    disconnect(m_cleared);
    m_coming.clear();
    // The reading and the journal's first write each take a turn of their
    // own, after the last rows.
    QTimer::singleShot(0, this, [this] {
        if (!m_paths.isEmpty())
            emit reread_wanted(std::exchange(m_paths, {}));
        QTimer::singleShot(0, this, [this] { m_journal->follow(m_rows, *m_ui.view); });
    });
}
