// The journal follows the list by row ids and, where a change touches the
// list as a whole, by rewriting it. Random sequences of what can happen to a
// list — typing, check boxes, removal, Clear List, undo and redo, rows added,
// Save, another program changing a file, new limits, changes refused while a
// save holds the rows, and the view's sort, filter and search — with the
// writer catching up at random moments in between: whatever the sequence,
// once the journal says all is committed, a new start reads exactly the list
// and the view as they are.
#include "app/journal.h"

#include "core/outsidechange.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "support/testsupport.h"

#include <QTest>

#include <rapidcheck.h>

#include <memory>
#include <vector>

namespace {

const std::vector<QString> TEXTS{QString(), QStringLiteral("sea"), QStringLiteral("Sea"),
                                 QStringLiteral("evening sea, boat"), QStringLiteral("two\nlines")};
const std::vector<SortKey> SORTS{SortKey::ListOrder, SortKey::Title, SortKey::FileName,
                                 SortKey::UnsavedFirst};
const std::vector<QuickFilter> FILTERS{QuickFilter::None, QuickFilter::Unsaved,
                                       QuickFilter::MissingTitle, QuickFilter::OverLimit};

RowData new_row(int n)
{
    RowData data;
    data.path = QStringLiteral("/photos/IMG_%1.jpg").arg(n);
    data.title = *rc::gen::elementOf(TEXTS);
    data.tags = *rc::gen::elementOf(TEXTS);
    return data;
}

/// A list with its view and a journal following both, in a folder of its own.
struct Followed {
    QTemporaryDir dir;
    RowList rows;
    RowView view{rows};
    std::unique_ptr<Journal> journal;
    quint64 committed = 0;
    int next_path = 0;

    Followed()
    {
        rows.append({new_row(next_path++), new_row(next_path++)});
        journal = std::make_unique<Journal>(path(), 0);
        QObject::connect(journal.get(), &Journal::committed,
                         [this](quint64 noted) { committed = noted; });
        journal->follow(rows, view);
    }
    QString path() const { return dir.filePath(QStringLiteral("journal.db")); }
    void catch_up()
    {
        wait_until([this] { return committed == journal->noted(); });
    }
    int any_row() const { return *rc::gen::inRange(0, rows.size()); }
    RowField any_field() const { return ROW_FIELDS[std::size_t(*rc::gen::inRange(0, 3))]; }
};

/// One thing happening to the list, drawn at random.
void happen(Followed &list)
{
    RowList &rows = list.rows;
    // Operations on a row need one; the others can always happen.
    const int kinds = rows.empty() ? 7 : 14;
    switch (*rc::gen::inRange(0, kinds)) {
    case 0:
        rows.append(new_row(list.next_path++));
        break;
    case 1:
        rows.undo();
        break;
    case 2:
        rows.redo();
        break;
    case 3:
        rows.clear();
        break;
    case 4:
        rows.set_read_only(!rows.read_only());
        break;
    case 5:
        list.view.set_sort(*rc::gen::elementOf(SORTS),
                           *rc::gen::arbitrary<bool>() ? Qt::AscendingOrder : Qt::DescendingOrder);
        list.view.set_filter(*rc::gen::elementOf(FILTERS));
        list.view.set_search(*rc::gen::elementOf(TEXTS));
        break;
    case 6:
        rows.change_limits(*rc::gen::arbitrary<bool>() ? DEFAULT_LIMITS : Limits{3, 3, 1});
        break;
    case 7:
    case 8:
    case 9:
        rows.set_text(list.any_row(), list.any_field(), *rc::gen::elementOf(TEXTS));
        break;
    case 10:
        rows.set_checked(list.any_row(), *rc::gen::arbitrary<bool>());
        break;
    case 11:
        rows.remove({list.any_row()});
        break;
    case 12:
        rows.mark_saved(list.any_row());
        break;
    case 13: {
        // Another program wrote new values into the file.
        const int at = list.any_row();
        RowData fresh = rows.at(at);
        for (const RowField field : ROW_FIELDS)
            fresh.text(field) = *rc::gen::elementOf(TEXTS);
        rows.take_outside_change(at, merge_outside_change(rows.at(at), fresh).row);
        break;
    }
    }
}

} // namespace

class TestJournalProperty final : public QObject
{
    Q_OBJECT
private slots:
    void whatIsCommittedIsTheListAsItIs();
};

void TestJournalProperty::whatIsCommittedIsTheListAsItIs()
{
    const bool held = rc::check([] {
        Followed list;
        const int steps = *rc::gen::inRange(1, 40);
        for (int step = 0; step < steps; ++step) {
            happen(list);
            // The writer sometimes takes what was noted so far, so that
            // later changes land on a journal already holding earlier ones.
            if (*rc::gen::inRange(0, 5) == 0)
                list.catch_up();
        }
        list.rows.set_read_only(false);
        list.catch_up();
        std::vector<JournalRow> listed;
        for (const RowData &data : list.rows.rows())
            listed.push_back(journal_row(data));
        const JournalView view{list.view.sort_key(), list.view.sort_order(), list.view.filter(),
                               list.view.search()};

        list.journal.reset();
        JournalStore store(list.path());
        const JournalSnapshot read = store.load().snapshot;
        RC_ASSERT(read.rows.size() == listed.size());
        for (std::size_t at = 0; at < listed.size(); ++at) {
            RC_ASSERT(read.rows[at].path == listed[at].path);
            RC_ASSERT(read.rows[at] == listed[at]);
        }
        RC_ASSERT(read.view == view);
    });
    QVERIFY(held);
}

QTEST_GUILESS_MAIN(TestJournalProperty)
#include "tst_journalproperty.moc"
