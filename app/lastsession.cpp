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
                                  if (restore || m_reopen_list)
                                      _bring_back(last, restore);
                                  _follow();
                              });
        return;
    }
    if (last.end == SessionEnd::Kept || m_reopen_list)
        _bring_back(last, last.end == SessionEnd::Kept);
    _follow();
}

void LastSession::_bring_back(const JournalSnapshot &snapshot, bool with_sides)
{
    std::vector<RowData> rows;
    rows.reserve(snapshot.rows.size());
    QStringList paths;
    for (const JournalRow &row : snapshot.rows) {
        // A file the user listed meanwhile keeps the row it has.
        if (m_rows.contains_key(RowList::_path_key(row.path)))
            continue;
        rows.push_back(restored_row(row, with_sides));
        paths << row.path;
    }
    if (rows.empty())
        return;
    m_rows.restore(std::move(rows));
    const JournalView &view = snapshot.view;
    m_ui.view->set_sort(view.sort, view.order);
    m_ui.filter_bar->quick_filter->setCurrentIndex(
        std::max(0, m_ui.filter_bar->quick_filter->findData(int(view.filter))));
    m_ui.filter_bar->search->setText(view.search);
    emit reread_wanted(paths);
}

void LastSession::_follow()
{
    m_journal->follow(m_rows, *m_ui.view);
}
