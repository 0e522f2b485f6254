// The tag index following a list through random edits: rows appended, tags
// retyped, rows removed, the list cleared, steps undone and redone. After
// every step it must answer as an index built afresh over the rows, and as a
// plain count made straight from them. Tags are spelled alike but for letter
// case, accents and spaces, so that a row often holds one tag twice.
#include "core/rowlist.h"
#include "core/tagindex.h"

#include <QRegularExpression>
#include <QTest>

#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Spellings that fold to a few keys: "blue" five ways (the accent once as
// one character, once combined), "calm" three ways, and tags that only
// start like them, so that prefixes find several keys; blanks hold no tag.
const QStringList SPELLINGS = {
    QStringLiteral("blue"),
    QStringLiteral("Blue"),
    QStringLiteral(" BLUE "),
    QStringLiteral("bl\u00fce"),
    QStringLiteral("blu\u0308e"),
    QStringLiteral("bluebird"),
    QStringLiteral("Bluebird "),
    QStringLiteral("calm"),
    QStringLiteral("Calm"),
    QStringLiteral("c\u00e4lm"),
    QStringLiteral("calmer"),
    QStringLiteral(" "),
    QString(),
};
const QStringList DELIMITERS = {QStringLiteral(","), QStringLiteral(", "), QStringLiteral(";"),
                                QStringLiteral("\n")};

/// What the indexes are asked after each step: the uses of every spelling
/// and of two more, and the candidates for what might be typed.
const QStringList USES_ASKED =
    SPELLINGS + QStringList{QStringLiteral("BL\u00dcE"), QStringLiteral("bluebirds")};
const QStringList TYPED = {QStringLiteral("b"),     QStringLiteral("BL"),
                           QStringLiteral(" blue"), QStringLiteral("bl\u00fce"),
                           QStringLiteral("c"),     QStringLiteral("C\u00c4L"),
                           QStringLiteral("x"),     QString()};

/// A tags text of up to six spellings, each delimited from the one before.
QString tags_text()
{
    const int pieces = *rc::gen::inRange(0, 7);
    const auto spellings =
        *rc::gen::container<std::vector<int>>(pieces, rc::gen::inRange(0, int(SPELLINGS.size())));
    const auto delimiters =
        *rc::gen::container<std::vector<int>>(pieces, rc::gen::inRange(0, int(DELIMITERS.size())));
    QString text;
    for (int i = 0; i < pieces; ++i) {
        if (i > 0)
            text += DELIMITERS[delimiters[std::size_t(i)]];
        text += SPELLINGS[spellings[std::size_t(i)]];
    }
    return text;
}

std::string shown(const QString &text)
{
    return '"' + QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString() + '"';
}

/// The index's answers, counted straight from the rows: for each key the
/// rows holding it, and per spelling (a row's first one) the rows using it.
class Reference
{
public:
    explicit Reference(const RowList &rows)
    {
        static const QRegularExpression delimiter(QStringLiteral("[,;\n]"));
        for (const RowData &row : rows.rows()) {
            QStringList keys;
            for (const QString &piece : row.tags.split(delimiter)) {
                const QString key = TagIndex::key_of(piece);
                if (key.isEmpty() || keys.contains(key))
                    continue;
                keys << key;
                Tag &tag = m_tags[key];
                ++tag.uses;
                ++tag.spellings[piece.trimmed()];
            }
        }
    }

    int uses(const QString &tag) const
    {
        const auto it = m_tags.find(TagIndex::key_of(tag));
        return it == m_tags.end() ? 0 : it->second.uses;
    }
    int size() const { return int(m_tags.size()); }

    QStringList candidates(const QString &typed, int max, const QStringList &held = {}) const
    {
        const QString prefix = TagIndex::key_of(typed);
        if (prefix.isEmpty())
            return {};
        std::vector<std::pair<QString, const Tag *>> found;
        for (const auto &[key, tag] : m_tags) {
            const bool is_held = std::any_of(held.begin(), held.end(), [&key](const QString &h) {
                return TagIndex::key_of(h) == key;
            });
            if (key.startsWith(prefix) && key != prefix && !is_held)
                found.emplace_back(key, &tag);
        }
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
            return a.second->uses != b.second->uses ? a.second->uses > b.second->uses
                                                    : a.first < b.first;
        });
        QStringList result;
        for (std::size_t i = 0; i < found.size() && result.size() < max; ++i) {
            // The spelling most rows use; std::map is in order, so the first
            // of those tied is the first alphabetically.
            const auto &spellings = found[i].second->spellings;
            result << std::max_element(
                          spellings.begin(), spellings.end(),
                          [](const auto &a, const auto &b) { return a.second < b.second; })
                          ->first;
        }
        return result;
    }

private:
    struct Tag {
        int uses = 0;
        std::map<QString, int> spellings;
    };
    std::map<QString, Tag> m_tags;
};

/// What an index answers to a fixed set of questions, one answer each.
template <typename Index> std::vector<std::string> answers(const Index &index)
{
    std::vector<std::string> out;
    const auto answer = [&out](const auto &...parts) {
        std::ostringstream line;
        ((line << parts << ' '), ...);
        out.push_back(line.str());
    };
    answer("size", index.size());
    for (const QString &tag : USES_ASKED)
        answer("uses", shown(tag), index.uses(tag));
    const auto ask = [&answer, &index](const QString &typed, int max, const QStringList &held) {
        answer("candidates", shown(typed), max, shown(held.join(QLatin1Char('|'))),
               shown(index.candidates(typed, max, held).join(QLatin1Char('|'))));
    };
    for (const QString &typed : TYPED) {
        for (const int max : {1, 2, 10})
            ask(typed, max, {});
    }
    ask(QStringLiteral("bl"), 10, {QStringLiteral("BLUE")});
    ask(QStringLiteral("b"), 10, {QStringLiteral(" bluebird"), QStringLiteral("calm")});
    return out;
}

/// The first answer in which two indexes part, or nothing: a failure shows
/// that answer rather than all of them.
std::string difference(const std::vector<std::string> &live, const std::vector<std::string> &other)
{
    const auto parted = std::mismatch(live.begin(), live.end(), other.begin(), other.end());
    if (parted.first == live.end() && parted.second == other.end())
        return {};
    return "live: " + (parted.first == live.end() ? std::string() : *parted.first) +
           "| other: " + (parted.second == other.end() ? std::string() : *parted.second);
}

/// The list as the program has it: rows and the index following them.
struct Lists {
    RowList rows;
    TagIndex index{rows};
    int next_file = 0;

    Lists()
    {
        // No text is ever cut here: the index sees the texts as given.
        rows.set_limits({100000, 100000, 100000});
    }
};

/// The commands change the list only; what the list does with them is the
/// list's own business, and the rows it ends up with are checked. A row is
/// picked by any number, taken modulo the rows there are.
struct Model {
};

struct Step : rc::state::Command<Model, Lists> {
    void run(const Model &, Lists &lists) const override
    {
        act(lists);
        const auto live = answers(lists.index);
        RC_ASSERT(difference(live, answers(TagIndex(lists.rows))) == std::string());
        RC_ASSERT(difference(live, answers(Reference(lists.rows))) == std::string());
    }
    virtual void act(Lists &lists) const = 0;
};

struct Append : Step {
    std::vector<QString> texts;
    Append()
    {
        const int rows = *rc::gen::inRange(1, 4);
        for (int i = 0; i < rows; ++i)
            texts.push_back(tags_text());
    }
    void act(Lists &lists) const override
    {
        std::vector<RowData> rows;
        for (const QString &text : texts) {
            rows.push_back(new_row(QStringLiteral("/photos/%1.jpg").arg(lists.next_file++),
                                   QString(), QString(), {text}, QImage(), ReadFacts(), false));
        }
        lists.rows.append(std::move(rows));
    }
    void show(std::ostream &os) const override
    {
        os << "append";
        for (const QString &text : texts)
            os << ' ' << shown(text);
    }
};

/// The tags field of a row set to a text, or the text typed at its end.
struct SetTags : Step {
    unsigned row = *rc::gen::arbitrary<unsigned>();
    bool at_end = *rc::gen::arbitrary<bool>();
    QString text = tags_text();
    void act(Lists &lists) const override
    {
        if (lists.rows.empty())
            return;
        const int n = int(row % unsigned(lists.rows.size()));
        lists.rows.set_text(n, RowField::Tags, at_end ? lists.rows.at(n).tags + text : text);
    }
    void show(std::ostream &os) const override
    {
        os << (at_end ? "type at the end of row " : "set the tags of row ") << row << ' '
           << shown(text);
    }
};

struct Remove : Step {
    std::vector<unsigned> picks = *rc::gen::container<std::vector<unsigned>>(
        *rc::gen::inRange<std::size_t>(1, 4), rc::gen::arbitrary<unsigned>());
    void act(Lists &lists) const override
    {
        if (lists.rows.empty())
            return;
        std::vector<int> rows;
        for (const unsigned pick : picks)
            rows.push_back(int(pick % unsigned(lists.rows.size())));
        lists.rows.remove(rows);
    }
    void show(std::ostream &os) const override
    {
        os << "remove rows";
        for (const unsigned pick : picks)
            os << ' ' << pick;
    }
};

struct Clear : Step {
    void act(Lists &lists) const override { lists.rows.clear(); }
    void show(std::ostream &os) const override { os << "clear"; }
};

struct Undo : Step {
    void act(Lists &lists) const override { lists.rows.undo(); }
    void show(std::ostream &os) const override { os << "undo"; }
};

struct Redo : Step {
    void act(Lists &lists) const override { lists.rows.redo(); }
    void show(std::ostream &os) const override { os << "redo"; }
};

struct EndTyping : Step {
    void act(Lists &lists) const override { lists.rows.end_typing(); }
    void show(std::ostream &os) const override { os << "end typing"; }
};

} // namespace

class TestTagIndexProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void indexAnswersAsTheRowsSay();
};

void TestTagIndexProperty::initTestCase()
{
    // A fixed number of cases, few enough for a sanitizer build on a busy
    // machine. RapidCheck prints the seed it used; RC_PARAMS="seed=..." (or
    // the "reproduce=..." it prints on a failure) runs the same cases again.
    if (!qEnvironmentVariableIsSet("RC_PARAMS"))
        qputenv("RC_PARAMS", "max_success=150 max_size=40");
}

void TestTagIndexProperty::indexAnswersAsTheRowsSay()
{
    QVERIFY(rc::check("the index answers as the rows say", [] {
        Lists lists;
        rc::state::check(Model(), lists, [](const Model &model) {
            using rc::state::gen::execOneOfWithArgs;
            return rc::gen::weightedOneOf<std::shared_ptr<const Step::CommandType>>({
                {4, execOneOfWithArgs<Append>()(model)},
                {6, execOneOfWithArgs<SetTags>()(model)},
                {2, execOneOfWithArgs<Remove>()(model)},
                {1, execOneOfWithArgs<Clear>()(model)},
                {2, execOneOfWithArgs<Undo>()(model)},
                {2, execOneOfWithArgs<Redo>()(model)},
                {2, execOneOfWithArgs<EndTyping>()(model)},
            });
        });
    }));
}

QTEST_MAIN(TestTagIndexProperty)
#include "tst_tagindexproperty.moc"
