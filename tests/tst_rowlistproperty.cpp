// Random sequences of what happens to the list — rows added, typing, Multi
// Edit, check boxes, an import, new limits, removal, Clear List, undo and
// redo, another program changing a file, Save, and changes refused while a
// save holds the rows — run on a real RowList and on a small model of what
// it should hold. After each one the two must agree on every row's texts,
// both sides of each field, the counts the status line shows, and what the
// filtered views show. The model keeps its own history of per-field changes,
// given back only where a field still shows what the step left in it.
#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/multiedit.h"
#include "core/outsidechange.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "widgets/listcount.h"

#include <QCoreApplication>
#include <QTest>

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Texts = std::array<QString, 3>;

// Few values, so that rows often hold the same text, a field gets back a
// value it held before, and tags differ only by letter case or spacing.
const std::vector<QString> TITLES{QString(), QStringLiteral("sea"), QStringLiteral("Sea"),
                                  QStringLiteral("sky"), QStringLiteral("evening sea")};
const std::vector<QString> TAGS{QString(),
                                QStringLiteral("sea"),
                                QStringLiteral("Sea"),
                                QStringLiteral(" sea "),
                                QStringLiteral("sea, sky"),
                                QStringLiteral("sky; Sea"),
                                QStringLiteral("sea, Sea, sky"),
                                QStringLiteral("boat,sea;sky")};
// Files and imports may hold line breaks an editor does not keep as they are.
const QString TWO_LINES = QStringLiteral("two\r\nlines");

const std::vector<Limits> PRESETS{{70, 200, 50}, {200, 200, 50}, {5, 5, 2}};

const std::vector<QuickFilter> FILTERS{
    QuickFilter::None,    QuickFilter::MissingTitle,  QuickFilter::MissingDescription,
    QuickFilter::FewTags, QuickFilter::OverLimit,     QuickFilter::Unsaved,
    QuickFilter::NotRead, QuickFilter::PlacesDisagree};
const std::vector<SortKey> SORTS{SortKey::TagCount,     SortKey::Title,     SortKey::Description,
                                 SortKey::UnsavedFirst, SortKey::ListOrder, SortKey::FileName};

std::string str(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return '"' + shown.toStdString() + '"';
}

RowField field_of(std::size_t i)
{
    return ROW_FIELDS[i];
}

// A field's value as the user could type it (no carriage return: the editor
// has made it a line feed already).
QString typed_value(std::size_t field)
{
    return *rc::gen::elementOf(field == 2 ? TAGS : TITLES);
}

// A field's value as a file or an import gives it.
QString given_value(std::size_t field)
{
    if (*rc::gen::inRange(0, 8) == 0)
        return TWO_LINES;
    return typed_value(field);
}

// ---- The model ----------------------------------------------------------

struct RefRow {
    quint64 id = 0;
    QString path;
    bool checked = false;
    bool unread = false;
    Texts file;  ///< what the file holds
    Texts shown; ///< what the row shows
    std::array<bool, 3> conflict{};
    /// Fields some operation of the user's (or its undo) changed.
    std::array<bool, 3> touched{};

    bool unsaved() const { return !unread && shown != file; }
};

struct FieldStep {
    quint64 id = 0;
    std::size_t field = 0;
    QString before;
    QString after;
};

struct Step {
    enum class Kind { Fields, Remove, Clear } kind = Kind::Fields;
    std::vector<FieldStep> fields;
    /// Remove: the rows taken out, each with the position it had; Clear: all.
    std::vector<std::pair<int, RefRow>> rows;
};

struct Model {
    std::vector<RefRow> rows;
    quint64 next_id = 1;
    int next_path = 0;
    Limits limits = DEFAULT_LIMITS;
    std::vector<Step> steps;
    std::size_t done = 0;
    /// The field being typed in, and what it showed before: one step once
    /// the user moves on.
    struct Typing {
        quint64 id = 0;
        std::size_t field = 0;
        QString before;
    };
    std::optional<Typing> typing;

    int position_of(quint64 id) const
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id)
                return int(i);
        }
        return -1;
    }
    bool listed(const QString &path) const
    {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const RefRow &row) { return row.path == path; });
    }
    void push(Step step)
    {
        if (step.kind == Step::Kind::Fields && step.fields.empty())
            return;
        steps.resize(done);
        steps.push_back(std::move(step));
        done = steps.size();
    }
    /// Changes a field as an operation of the user's, recorded into `step`.
    void change(std::size_t row, std::size_t field, const QString &to, Step &step)
    {
        RefRow &data = rows[row];
        if (data.shown[field] == to)
            return;
        step.fields.push_back({data.id, field, data.shown[field], to});
        data.shown[field] = to;
        data.touched[field] = true;
    }
    void type(std::size_t row, std::size_t field, const QString &text)
    {
        RefRow &data = rows[row];
        if (data.shown[field] == text)
            return;
        if (!typing || typing->id != data.id || typing->field != field) {
            end_typing();
            typing = Typing{data.id, field, data.shown[field]};
        }
        data.shown[field] = text;
        data.touched[field] = true;
    }
    void end_typing()
    {
        if (!typing)
            return;
        const Typing ended = *typing;
        typing.reset();
        const int at = position_of(ended.id);
        if (at < 0)
            return;
        const QString &now = rows[std::size_t(at)].shown[ended.field];
        if (now == ended.before)
            return;
        Step step;
        step.fields.push_back({ended.id, ended.field, ended.before, now});
        push(std::move(step));
    }
    /// Undoes or redoes the step; how many fields it left alone.
    int replay(Step &step, bool undoing)
    {
        int left = 0;
        switch (step.kind) {
        case Step::Kind::Fields:
            for (std::size_t n = 0; n < step.fields.size(); ++n) {
                // Undone last change first.
                const FieldStep &change = step.fields[undoing ? step.fields.size() - 1 - n : n];
                const int at = position_of(change.id);
                const QString &from = undoing ? change.after : change.before;
                if (at < 0 || rows[std::size_t(at)].shown[change.field] != from) {
                    ++left;
                    continue;
                }
                RefRow &row = rows[std::size_t(at)];
                row.shown[change.field] = undoing ? change.before : change.after;
                row.touched[change.field] = true;
            }
            break;
        case Step::Kind::Remove:
            if (undoing) {
                for (auto &[position, row] : step.rows)
                    rows.insert(rows.begin() + std::min<std::ptrdiff_t>(position, rows.size()),
                                row);
            } else {
                for (auto &[position, row] : step.rows) {
                    const int at = position_of(row.id);
                    row = rows[std::size_t(at)];
                    rows.erase(rows.begin() + at);
                }
            }
            break;
        case Step::Kind::Clear:
            if (undoing) {
                for (auto &entry : step.rows)
                    rows.push_back(entry.second);
            } else {
                step.rows.clear();
                for (RefRow &row : rows)
                    step.rows.emplace_back(0, row);
                rows.clear();
            }
            break;
        }
        return left;
    }
    bool over(const RefRow &row) const
    {
        for (std::size_t i = 0; i < 3; ++i) {
            const RowField field = field_of(i);
            if (FieldText::count(row.shown[i], FieldLimits::count_of(field)) >
                FieldLimits::limit_of(limits, field))
                return true;
        }
        return false;
    }
};

// ---- The list under test ------------------------------------------------

struct Sut {
    RowList list;
    struct Live {
        QuickFilter filter;
        SortKey key;
        Qt::SortOrder order;
        QString search;
        std::unique_ptr<RowView> view;
    };
    std::vector<Live> views;
    /// The footer's count, following the list and the first view row by row.
    std::unique_ptr<ListCount> count;
    int refused = 0;
    int left = 0;

    Sut()
    {
        QObject::connect(&list, &RowList::change_refused, [this] { ++refused; });
        QObject::connect(&list, &RowList::steps_left_fields, [this](int n) { left += n; });
        // Each filter with another order, half of them searching too, so that
        // the view's remembered search texts, sort keys and tag counts have
        // to follow every change of a row.
        for (std::size_t i = 0; i < FILTERS.size(); ++i) {
            Live live{FILTERS[i], SORTS[i % SORTS.size()],
                      i % 3 == 2 ? Qt::DescendingOrder : Qt::AscendingOrder,
                      i % 2 ? QStringLiteral("sea") : QString(), nullptr};
            live.view = std::make_unique<RowView>(list);
            configure(*live.view, live);
            views.push_back(std::move(live));
        }
        count = std::make_unique<ListCount>(list, *views.front().view);
    }
    static void configure(RowView &view, const Live &live)
    {
        view.set_fewer_than(2);
        view.set_filter(live.filter);
        view.set_sort(live.key, live.order);
        view.set_search(live.search);
    }
};

std::vector<int> shown_rows(const RowView &view)
{
    std::vector<int> rows;
    for (int place = 0; place < view.size(); ++place)
        rows.push_back(view.list_row(place));
    return rows;
}

std::string describe(const std::vector<int> &rows)
{
    std::ostringstream out;
    for (const int row : rows)
        out << row << ' ';
    return out.str();
}

void expect(bool same, const std::string &what)
{
    if (!same)
        RC_FAIL(what);
}

void expect_text(const QString &got, const QString &want, const std::string &what)
{
    expect(got == want, what + ": list " + str(got) + ", model " + str(want));
}

void expect_count(int got, int want, const std::string &what)
{
    expect(got == want, what + ": list " + std::to_string(got) + ", model " + std::to_string(want));
}

/// Everything the list shows agrees with the model.
void verify(const Model &model, Sut &sut)
{
    const RowList &list = sut.list;
    expect_count(list.size(), int(model.rows.size()), "rows");
    expect(list.limits() == model.limits, "limits");
    int unsaved = 0;
    int over = 0;
    for (std::size_t r = 0; r < model.rows.size(); ++r) {
        const RowData &got = list.at(int(r));
        const RefRow &want = model.rows[r];
        const std::string row = "row " + std::to_string(r);
        expect_text(got.path, want.path, row + " path (order)");
        expect(got.checked == want.checked, row + " checked");
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string field = row + " field " + std::to_string(i);
            expect_text(got.text(field_of(i)), want.shown[i], field + " shown");
            expect_text(got.in_file[i], want.file[i], field + " in file");
            expect(got.conflicts[i].has_value() == want.conflict[i], field + " conflict");
        }
        expect(got.unsaved() == want.unsaved(), row + " unsaved");
        unsaved += want.unsaved() ? 1 : 0;
        over += !want.unread && model.over(want) ? 1 : 0;
    }
    expect_count(list.unsaved_count(), unsaved, "unsaved count");
    expect_count(list.over_limit_count(), over, "over limit count");
    RowList &history = sut.list;
    expect(history.undo_stack().canUndo() == (model.done > 0), "something to undo");
    expect(history.undo_stack().canRedo() == (model.done < model.steps.size()),
           "something to redo");
    // An edit leaves its row where it is shown until the view chooses again;
    // chosen again, the view that followed every change must show what one
    // made just now shows.
    for (Sut::Live &live : sut.views) {
        live.view->refresh();
        RowView fresh(list);
        Sut::configure(fresh, live);
        const std::vector<int> followed = shown_rows(*live.view);
        const std::vector<int> made = shown_rows(fresh);
        expect(followed == made, "view with filter " + std::to_string(int(live.filter)) +
                                     ": followed " + describe(followed) + "| fresh " +
                                     describe(made));
    }
    // The footer's count looked again only at the rows that changed; one
    // made now looks at every row. It sets its text on the next turn of the
    // event loop, which a test has to give it.
    QCoreApplication::processEvents();
    ListCount fresh_count(list, *sut.views.front().view);
    QCoreApplication::processEvents();
    expect_text(sut.count->text(), fresh_count.text(), "footer count against a fresh one");
    const RowView &first = *sut.views.front().view;
    expect_text(sut.count->text(),
                list_count_text(int(model.rows.size()), first.size(), first.filtering(),
                                list.checked_count(), unsaved),
                "footer count against the model");
}

using Command = rc::state::Command<Model, Sut>;

/// One or two rows of the model (possibly the same one twice).
std::vector<int> some_rows(const Model &model)
{
    std::vector<int> rows;
    const int count = *rc::gen::inRange(1, 3);
    for (int n = 0; n < count; ++n)
        rows.push_back(*rc::gen::inRange<int>(0, int(model.rows.size())));
    return rows;
}

/// A shrunk sequence may have taken rows out before a command about them.
void rows_listed(const Model &model, const std::vector<int> &rows)
{
    for (const int r : rows)
        RC_PRE(r < int(model.rows.size()));
}

// ---- Commands -----------------------------------------------------------

struct Append : Command {
    struct New {
        QString path;
        bool checked = false;
        bool unread = false;
        Texts texts;
    };
    std::vector<New> rows;

    explicit Append(const Model &model)
    {
        // Now and then a file that a removal in the history would put back.
        std::vector<QString> gone;
        for (std::size_t s = 0; s < model.steps.size(); ++s) {
            if (model.steps[s].kind != Step::Kind::Remove)
                continue;
            for (const auto &entry : model.steps[s].rows) {
                if (!model.listed(entry.second.path))
                    gone.push_back(entry.second.path);
            }
        }
        const int count = *rc::gen::inRange(1, 3);
        for (int n = 0; n < count; ++n) {
            New row;
            if (n == 0 && !gone.empty() && *rc::gen::inRange(0, 4) == 0)
                row.path = *rc::gen::elementOf(gone);
            else
                row.path = QStringLiteral("/photos/p%1.jpg").arg(model.next_path + n);
            row.checked = *rc::gen::arbitrary<bool>();
            row.unread = *rc::gen::inRange(0, 6) == 0;
            for (std::size_t i = 0; i < 3; ++i)
                row.texts[i] = given_value(i);
            rows.push_back(row);
        }
    }
    void checkPreconditions(const Model &model) const override
    {
        // A few rows, so that operations keep meeting the same fields.
        RC_PRE(model.rows.size() < 5);
        // The program never lists a file twice.
        for (const New &row : rows)
            RC_PRE(!model.listed(row.path));
    }
    void apply(Model &model) const override
    {
        // Steps of an emptied list, or ones that would list a file again,
        // cannot be undone any more.
        bool forget = model.rows.empty();
        for (const Step &step : model.steps) {
            for (const auto &entry : step.rows) {
                for (const New &row : rows)
                    forget = forget ||
                             (step.kind == Step::Kind::Remove && entry.second.path == row.path);
            }
        }
        if (forget) {
            model.steps.clear();
            model.done = 0;
        }
        for (const New &row : rows) {
            RefRow data;
            data.id = model.next_id++;
            data.path = row.path;
            data.checked = row.checked;
            data.unread = row.unread;
            for (std::size_t i = 0; i < 3; ++i)
                data.file[i] = data.shown[i] = FieldText::as_editor_text(row.texts[i]);
            model.rows.push_back(data);
        }
        model.next_path += int(rows.size());
    }
    void run(const Model &model, Sut &sut) const override
    {
        std::vector<RowData> data;
        for (const New &row : rows) {
            RowData read;
            read.path = row.path;
            read.checked = row.checked;
            read.facts.unread = row.unread;
            read.title = row.texts[0];
            read.description = row.texts[1];
            read.tags = row.texts[2];
            data.push_back(read);
        }
        sut.list.append(std::move(data));
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override
    {
        os << "Append";
        for (const New &row : rows)
            os << " [" << row.path.toStdString() << (row.checked ? " checked" : "")
               << (row.unread ? " unread" : "") << ' ' << str(row.texts[0]) << ' '
               << str(row.texts[1]) << ' ' << str(row.texts[2]) << ']';
    }
};

/// A command on one row that was read.
struct OnReadRow : Command {
    int row = 0;
    explicit OnReadRow(const Model &model)
    {
        RC_PRE(!model.rows.empty());
        row = *rc::gen::inRange<int>(0, int(model.rows.size()));
    }
    void checkPreconditions(const Model &model) const override
    {
        RC_PRE(row < int(model.rows.size()));
        RC_PRE(!model.rows[std::size_t(row)].unread);
    }
};

/// Typing in a field; the user moves on at once, or the typing stays open
/// while the file is read again, the row is saved or another command comes.
struct Type : OnReadRow {
    std::size_t field = 0;
    std::vector<QString> keys;
    bool move_on = true;
    explicit Type(const Model &model)
        : OnReadRow(model)
    {
        field = std::size_t(*rc::gen::inRange(0, 3));
        const int count = *rc::gen::inRange(1, 3);
        for (int n = 0; n < count; ++n)
            keys.push_back(typed_value(field));
        move_on = *rc::gen::inRange(0, 3) != 0;
    }
    void apply(Model &model) const override
    {
        for (const QString &text : keys)
            model.type(std::size_t(row), field, text);
        if (move_on)
            model.end_typing();
    }
    void run(const Model &model, Sut &sut) const override
    {
        for (const QString &text : keys)
            sut.list.set_text(row, field_of(field), text);
        if (move_on)
            sut.list.end_typing();
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override
    {
        os << "Type row " << row << " field " << field << ':';
        for (const QString &text : keys)
            os << ' ' << str(text);
        if (!move_on)
            os << " (still typing)";
    }
};

struct MultiEditCommand : Command {
    MultiEdit edit;
    bool scoped = false;
    std::vector<int> scope;

    explicit MultiEditCommand(const Model &model)
    {
        using Mode = MultiEdit::Mode;
        edit.title_mode = *rc::gen::element(Mode::Replace, Mode::Keep);
        edit.description_mode = *rc::gen::element(Mode::Replace, Mode::Keep);
        edit.tags_mode = *rc::gen::element(Mode::Replace, Mode::Keep, Mode::Add, Mode::Remove);
        edit.title = typed_value(0);
        edit.description = typed_value(1);
        edit.tags = typed_value(2);
        edit.remove_duplicate_tags = *rc::gen::arbitrary<bool>();
        scoped = !model.rows.empty() && *rc::gen::inRange(0, 3) == 0;
        if (scoped) {
            for (int r = 0; r < int(model.rows.size()); ++r) {
                if (*rc::gen::arbitrary<bool>())
                    scope.push_back(r);
            }
        }
    }
    void checkPreconditions(const Model &model) const override
    {
        for (const int r : scope)
            RC_PRE(r < int(model.rows.size()));
    }
    /// The dialog's texts as its editors hold them: within the limits.
    MultiEdit within(const Limits &limits) const
    {
        MultiEdit given = edit;
        given.title = FieldLimits::written_text(edit.title, RowField::Title, limits);
        given.description =
            FieldLimits::written_text(edit.description, RowField::Description, limits);
        given.tags = FieldLimits::written_text(edit.tags, RowField::Tags, limits);
        return given;
    }
    int edit_model(Model &model) const
    {
        model.end_typing();
        const MultiEdit given = within(model.limits);
        Step step;
        int changed = 0;
        for (std::size_t r = 0; r < model.rows.size(); ++r) {
            if (scoped && std::find(scope.begin(), scope.end(), int(r)) == scope.end())
                continue;
            const RefRow &row = model.rows[r];
            if (!row.checked || row.unread)
                continue;
            const MultiEditResult result =
                ::apply_multi_edit(given, row.shown[0], row.shown[1], row.shown[2], model.limits);
            const std::size_t before = step.fields.size();
            model.change(r, 0, result.title, step);
            model.change(r, 1, result.description, step);
            model.change(r, 2, result.tags, step);
            changed += step.fields.size() > before ? 1 : 0;
        }
        model.push(std::move(step));
        return changed;
    }
    void apply(Model &model) const override { edit_model(model); }
    void run(const Model &model, Sut &sut) const override
    {
        Model after = model;
        const int changed = edit_model(after);
        const MultiEdit given = within(model.limits);
        expect_count(sut.list.multi_edit_changes(given, scoped ? &scope : nullptr), changed,
                     "rows a multi edit would change");
        const RowList::MultiEditOutcome outcome =
            sut.list.apply_multi_edit(given, scoped ? &scope : nullptr);
        expect_count(outcome.changed, changed, "rows the multi edit changed");
        verify(after, sut);
    }
    void show(std::ostream &os) const override
    {
        os << "Multi Edit modes " << int(edit.title_mode) << '/' << int(edit.description_mode)
           << '/' << int(edit.tags_mode) << ' ' << str(edit.title) << ' ' << str(edit.description)
           << ' ' << str(edit.tags) << (edit.remove_duplicate_tags ? " dedupe" : "");
        if (scoped)
            os << " scope " << describe(scope);
    }
};

struct Check : Command {
    int kind = 0; ///< one row, all rows, some rows
    bool checked = false;
    std::vector<int> rows;
    explicit Check(const Model &model)
    {
        RC_PRE(!model.rows.empty());
        kind = *rc::gen::inRange(0, 3);
        checked = *rc::gen::arbitrary<bool>();
        if (kind != 1)
            rows = some_rows(model);
    }
    void checkPreconditions(const Model &model) const override { rows_listed(model, rows); }
    void apply(Model &model) const override
    {
        if (kind == 1) {
            for (RefRow &row : model.rows)
                row.checked = checked;
        } else {
            for (const int r : rows)
                model.rows[std::size_t(r)].checked = checked;
        }
    }
    void run(const Model &model, Sut &sut) const override
    {
        if (kind == 0) {
            for (const int r : rows)
                sut.list.set_checked(r, checked);
        } else if (kind == 1) {
            sut.list.set_all_checked(checked);
        } else {
            sut.list.set_checked_rows(rows, checked);
        }
        const Model after = nextState(model);
        const int count = int(std::count_if(after.rows.begin(), after.rows.end(),
                                            [](const RefRow &row) { return row.checked; }));
        expect_count(sut.list.checked_count(), count, "checked rows");
        verify(after, sut);
    }
    void show(std::ostream &os) const override
    {
        os << (kind == 0   ? "Check"
               : kind == 1 ? "Check all"
                           : "Check rows")
           << ' ' << checked << ' ' << describe(rows);
    }
};

struct Import : Command {
    std::vector<RowList::TextChange> changes;
    explicit Import(const Model &model)
    {
        RC_PRE(!model.rows.empty());
        // Each row at most once, as an import and Find and Replace give them.
        for (int r = 0; r < int(model.rows.size()); ++r) {
            if (!*rc::gen::arbitrary<bool>())
                continue;
            RowList::TextChange change;
            change.row = r;
            for (std::size_t i = 0; i < 3; ++i) {
                if (*rc::gen::arbitrary<bool>())
                    change.texts[i] = given_value(i);
            }
            changes.push_back(change);
        }
    }
    void checkPreconditions(const Model &model) const override
    {
        for (const RowList::TextChange &change : changes)
            RC_PRE(change.row < int(model.rows.size()));
    }
    RowList::TextsOutcome import(Model &model) const
    {
        model.end_typing();
        RowList::TextsOutcome outcome;
        Step step;
        for (const RowList::TextChange &change : changes) {
            const std::size_t r = std::size_t(change.row);
            if (model.rows[r].unread)
                continue;
            int fields = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                if (!change.texts[i])
                    continue;
                const QString text = FieldText::as_editor_text(*change.texts[i]);
                if (text == model.rows[r].shown[i])
                    continue;
                model.change(r, i, text, step);
                ++fields;
                const RowField field = field_of(i);
                if (FieldText::count(text, FieldLimits::count_of(field)) >
                    FieldLimits::limit_of(model.limits, field))
                    ++outcome.over;
            }
            outcome.fields += fields;
            outcome.rows += fields > 0 ? 1 : 0;
        }
        model.push(std::move(step));
        return outcome;
    }
    void apply(Model &model) const override { import(model); }
    void run(const Model &model, Sut &sut) const override
    {
        Model after = model;
        const RowList::TextsOutcome want = import(after);
        const RowList::TextsOutcome preview = sut.list.preview_texts(changes);
        const RowList::TextsOutcome got = sut.list.set_texts(changes, QStringLiteral("Import"));
        expect_count(got.rows, want.rows, "rows imported");
        expect_count(got.fields, want.fields, "fields imported");
        expect_count(got.over, want.over, "fields imported past their limit");
        expect(preview.rows == got.rows && preview.fields == got.fields && preview.over == got.over,
               "preview of the import");
        verify(after, sut);
    }
    void show(std::ostream &os) const override
    {
        os << "Import";
        for (const RowList::TextChange &change : changes) {
            os << " [row " << change.row;
            for (const auto &text : change.texts)
                os << ' ' << (text ? str(*text) : std::string("-"));
            os << ']';
        }
    }
};

struct ChangeLimits : Command {
    Limits limits;
    explicit ChangeLimits(const Model &) { limits = *rc::gen::elementOf(PRESETS); }
    void apply(Model &model) const override
    {
        model.end_typing();
        model.limits = limits;
    }
    void run(const Model &model, Sut &sut) const override
    {
        expect(sut.list.change_limits(limits), "new limits taken");
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override
    {
        os << "Limits " << limits.title << '/' << limits.description << '/' << limits.tags;
    }
};

struct Remove : Command {
    std::vector<int> rows;
    explicit Remove(const Model &model)
    {
        RC_PRE(!model.rows.empty());
        rows = some_rows(model);
    }
    void checkPreconditions(const Model &model) const override { rows_listed(model, rows); }
    void apply(Model &model) const override
    {
        model.end_typing();
        std::vector<int> sorted = rows;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        Step step;
        step.kind = Step::Kind::Remove;
        for (const int r : sorted)
            step.rows.emplace_back(r, model.rows[std::size_t(r)]);
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
            model.rows.erase(model.rows.begin() + *it);
        model.push(std::move(step));
    }
    void run(const Model &model, Sut &sut) const override
    {
        expect(sut.list.remove(rows), "removal done");
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override { os << "Remove " << describe(rows); }
};

struct Clear : Command {
    explicit Clear(const Model &) {}
    void apply(Model &model) const override
    {
        model.end_typing();
        if (model.rows.empty())
            return;
        Step step;
        step.kind = Step::Kind::Clear;
        for (const RefRow &row : model.rows)
            step.rows.emplace_back(0, row);
        model.rows.clear();
        model.push(std::move(step));
    }
    void run(const Model &model, Sut &sut) const override
    {
        expect(sut.list.clear(), "list cleared");
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override { os << "Clear"; }
};

struct UndoRedo : Command {
    bool undoing = true;
    explicit UndoRedo(const Model &) { undoing = *rc::gen::arbitrary<bool>(); }
    /// Whether there was a step to take, and how many fields it left alone.
    std::pair<bool, int> take(Model &model) const
    {
        model.end_typing();
        if (undoing ? model.done == 0 : model.done == model.steps.size())
            return {false, 0};
        if (undoing)
            --model.done;
        const int left = model.replay(model.steps[model.done], undoing);
        if (!undoing)
            ++model.done;
        return {true, left};
    }
    void apply(Model &model) const override { take(model); }
    void run(const Model &model, Sut &sut) const override
    {
        Model after = model;
        const auto [taken, left] = take(after);
        sut.left = 0;
        const bool got = undoing ? sut.list.undo() : sut.list.redo();
        expect(got == taken, undoing ? "undo taken" : "redo taken");
        expect_count(sut.left, left, "fields the step left alone");
        verify(after, sut);
    }
    void show(std::ostream &os) const override { os << (undoing ? "Undo" : "Redo"); }
};

/// Another program changed some fields of the row's file; the list takes
/// the new reading merged with the row.
struct Reload : OnReadRow {
    std::array<std::optional<QString>, 3> values;
    explicit Reload(const Model &model)
        : OnReadRow(model)
    {
        for (std::size_t i = 0; i < 3; ++i) {
            if (*rc::gen::arbitrary<bool>())
                values[i] = given_value(i);
        }
    }
    void apply(Model &model) const override
    {
        RefRow &data = model.rows[std::size_t(row)];
        for (std::size_t i = 0; i < 3; ++i) {
            const QString now = values[i] ? FieldText::as_editor_text(*values[i]) : data.file[i];
            const bool edited = data.shown[i] != data.file[i];
            // An unedited field shows the file; an edit the file now holds
            // too is none; an edit the other program changed under the
            // user's hands is a conflict, and stays one while the file keeps
            // the value it was found with.
            data.conflict[i] =
                edited && now != data.shown[i] && (now != data.file[i] || data.conflict[i]);
            if (!edited)
                data.shown[i] = now;
            data.file[i] = now;
        }
    }
    void run(const Model &model, Sut &sut) const override
    {
        const RowData &listed = sut.list.at(row);
        RowData fresh;
        fresh.path = listed.path;
        for (std::size_t i = 0; i < 3; ++i)
            fresh.text(field_of(i)) = values[i] ? *values[i] : listed.in_file[i];
        const OutsideChange merged = merge_outside_change(listed, fresh);
        sut.list.take_outside_change(row, merged.row);
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override
    {
        os << "Reload row " << row;
        for (const auto &value : values)
            os << ' ' << (value ? str(*value) : std::string("-"));
    }
};

/// Save writes the row (as the save job does, only a row without a conflict).
struct Save : OnReadRow {
    explicit Save(const Model &model)
        : OnReadRow(model)
    {}
    void checkPreconditions(const Model &model) const override
    {
        OnReadRow::checkPreconditions(model);
        const RefRow &data = model.rows[std::size_t(row)];
        RC_PRE(!(data.conflict[0] || data.conflict[1] || data.conflict[2]));
    }
    void apply(Model &model) const override
    {
        RefRow &data = model.rows[std::size_t(row)];
        for (std::size_t i = 0; i < 3; ++i) {
            data.file[i] = FieldLimits::written_text(data.shown[i], field_of(i), model.limits);
            data.shown[i] = data.file[i];
        }
    }
    void run(const Model &model, Sut &sut) const override
    {
        sut.list.mark_saved(row);
        const RefRow &before = model.rows[std::size_t(row)];
        // What the user never changed is the file's own value, written back
        // within the limits.
        for (std::size_t i = 0; i < 3; ++i) {
            if (!before.touched[i])
                expect_text(sut.list.at(row).in_file[i],
                            FieldLimits::written_text(before.file[i], field_of(i), model.limits),
                            "untouched field " + std::to_string(i) + " after Save");
        }
        verify(nextState(model), sut);
    }
    void show(std::ostream &os) const override { os << "Save row " << row; }
};

/// While a save holds the rows, a change of the user's is refused and
/// changes nothing.
struct Refused : Command {
    int what = 0;
    QString text;
    explicit Refused(const Model &)
    {
        what = *rc::gen::inRange(0, 8);
        text = typed_value(0);
    }
    void checkPreconditions(const Model &model) const override
    {
        // Typing needs a row to type in.
        RC_PRE(what != 0 || !model.rows.empty());
    }
    void run(const Model &model, Sut &sut) const override
    {
        RowList &list = sut.list;
        list.set_read_only(true);
        const int refused = sut.refused;
        bool done = false;
        switch (what) {
        case 0:
            list.set_text(0, RowField::Title, text);
            break;
        case 1: {
            MultiEdit edit;
            edit.title_mode = MultiEdit::Mode::Replace;
            edit.title = text;
            done = list.apply_multi_edit(edit).changed > 0;
            break;
        }
        case 2: {
            RowList::TextChange change;
            change.row = 0;
            change.texts[0] = text;
            done = list.set_texts({change}, QStringLiteral("Import")).rows > 0;
            break;
        }
        case 3:
            done = list.remove({0});
            break;
        case 4:
            done = list.clear();
            break;
        case 5:
            done = list.undo();
            break;
        case 6:
            done = list.redo();
            break;
        default:
            done = list.change_limits(list.limits() == PRESETS[2] ? PRESETS[0] : PRESETS[2]);
            break;
        }
        list.set_read_only(false);
        expect(!done, "a change made while read-only");
        expect_count(sut.refused, refused + 1, "refusals");
        verify(model, sut);
    }
    void show(std::ostream &os) const override { os << "Refused " << what << ' ' << str(text); }
};

} // namespace

class TestRowListProperty : public QObject
{
    Q_OBJECT

private slots:
    void list_follows_model();
};

void TestRowListProperty::list_follows_model()
{
    // Enough cases to reach the rarer sequences, few enough for a sanitizer
    // build on a busy machine; RC_PARAMS may ask for more (or a seed).
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    const QByteArray asked = qgetenv("RC_PARAMS");
    if (!asked.contains("max_success"))
        params.maxSuccess = 300;
    if (!asked.contains("max_size"))
        params.maxSize = 80;
    rc::detail::TestMetadata metadata;
    metadata.id = "rowlist";
    metadata.description = "RowList follows its model";
    const rc::detail::TestResult result = rc::detail::checkProperty(
        rc::detail::toProperty([] {
            Sut sut;
            rc::state::check(
                Model{}, sut,
                rc::state::gen::execOneOfWithArgs<
                    // Undo and typing twice as often: most faults of a history
                    // show when a step is undone over later changes.
                    Append, Type, Type, MultiEditCommand, Check, Import, ChangeLimits, Remove,
                    Clear, UndoRedo, UndoRedo, UndoRedo, Reload, Save, Refused>());
        }),
        metadata, params);
    std::ostringstream message;
    rc::detail::printResultMessage(result, message);
    qInfo("%s", message.str().c_str());
    QVERIFY2(result.template is<rc::detail::SuccessResult>(),
             qPrintable(QStringLiteral("seed %1: %2")
                            .arg(params.seed)
                            .arg(QString::fromStdString(message.str()))));
}

QTEST_MAIN(TestRowListProperty)
#include "tst_rowlistproperty.moc"
