#include "core/findreplace.h"

#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/multiedit.h"
#include "core/tagrules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <optional>

namespace {

bool holds_delimiter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), is_tag_delimiter);
}

// One piece of a tags text: the white space around the tag, the tag itself
// and the delimiter after it, if any. The views point into the text.
struct Piece {
    QStringView lead;
    QStringView core;
    QStringView trail;
    QStringView delimiter;
    std::optional<QString> renamed;
};

std::vector<Piece> pieces_of(const QString &text)
{
    std::vector<Piece> pieces;
    const QStringView all(text);
    for_each_tag_piece(all, [&pieces, all](const TagPiece &at) {
        Piece piece;
        piece.lead = all.mid(at.begin, at.core_begin - at.begin);
        piece.core = all.mid(at.core_begin, at.core_end - at.core_begin);
        piece.trail = all.mid(at.core_end, at.end - at.core_end);
        if (at.end < all.size())
            piece.delimiter = all.mid(at.end, 1);
        pieces.push_back(piece);
    });
    return pieces;
}

// Takes a piece out with one delimiter, so that the separators around it
// read as before: the next piece takes the removed one's leading space (a
// first tag stays flush with the start), and a last piece takes the previous
// delimiter with it.
void remove_piece(std::vector<Piece> &pieces, std::size_t at)
{
    const Piece gone = pieces[at];
    if (at + 1 < pieces.size()) {
        pieces[at + 1].lead = gone.lead;
    } else if (at > 0) {
        pieces[at - 1].delimiter = {};
        pieces[at - 1].trail = gone.trail;
    }
    pieces.erase(pieces.begin() + std::ptrdiff_t(at));
}

QString joined(const std::vector<Piece> &pieces, qsizetype size)
{
    QString text;
    text.reserve(size);
    for (const Piece &piece : pieces) {
        text += piece.lead;
        if (piece.renamed)
            text += *piece.renamed;
        else
            text += piece.core;
        text += piece.trail;
        text += piece.delimiter;
    }
    return text;
}

bool same_tag(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A rename prepared once for many rows.
class TagRename
{
public:
    TagRename(const QString &find, const QString &replacement)
        : m_find(find.trimmed())
        , m_new(tags_of(replacement))
    {
        // A tag holds no delimiter: such a text finds nothing.
        if (holds_delimiter(m_find))
            m_find.clear();
    }

    /// `count`, when given, takes the number of tags of the result.
    QString apply(const QString &tags, int *count = nullptr) const
    {
        if (m_find.isEmpty() || !tags.contains(m_find, Qt::CaseInsensitive))
            return tags;
        std::vector<Piece> pieces = pieces_of(tags);
        std::vector<std::size_t> found;
        int held_tags = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].core.isEmpty())
                continue;
            ++held_tags;
            if (same_tag(pieces[i].core, m_find))
                found.push_back(i);
        }
        if (found.empty())
            return tags;
        // The new tags the row does not hold already, each once.
        QStringList fresh;
        for (const QString &tag : m_new) {
            bool held = false;
            for (std::size_t i = 0; i < pieces.size() && !held; ++i)
                held = !same_tag(pieces[i].core, m_find) && same_tag(pieces[i].core, tag);
            for (const QString &taken : std::as_const(fresh))
                held = held || same_tag(taken, tag);
            if (!held)
                fresh << tag;
        }
        std::size_t first_removed = 0;
        if (!fresh.isEmpty()) {
            pieces[found.front()].renamed = fresh.join(QStringLiteral(", "));
            first_removed = 1;
        }
        // From the end, so that the positions still to remove stay valid.
        for (std::size_t i = found.size(); i > first_removed; --i)
            remove_piece(pieces, found[i - 1]);
        if (count)
            *count = held_tags - int(found.size()) + int(fresh.size());
        const QString result = joined(pieces, tags.size() + m_new.join(QString()).size());
        return result == tags ? tags : result;
    }

private:
    QString m_find;
    QStringList m_new;
};

bool is_word_char(char32_t c)
{
    if (c == U'_')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// A text replacement prepared once for many rows.
class TextReplace
{
public:
    TextReplace(const QString &find, const QString &replacement, bool whole_words, bool match_case)
        : m_find(find)
        , m_replacement(replacement)
        , m_case(match_case ? Qt::CaseSensitive : Qt::CaseInsensitive)
    {
        if (!whole_words || find.isEmpty())
            return;
        // A word's edge is checked only where the text found has one: "-x"
        // is found in "a -x" as well as in "a-x".
        static const QString WORD = QStringLiteral("[\\p{L}\\p{M}\\p{N}_]");
        const QList<uint> ends = find.toUcs4();
        QString pattern = QRegularExpression::escape(find);
        if (is_word_char(ends.front()))
            pattern.prepend(QStringLiteral("(?<!") + WORD + QLatin1Char(')'));
        if (is_word_char(ends.back()))
            pattern.append(QStringLiteral("(?!") + WORD + QLatin1Char(')'));
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!match_case)
            options |= QRegularExpression::CaseInsensitiveOption;
        m_words.emplace(pattern, options);
    }

    QString apply(const QString &text) const
    {
        if (m_find.isEmpty() || !text.contains(m_find, m_case))
            return text;
        if (!m_words) {
            QString result = text;
            return result.replace(m_find, m_replacement, m_case);
        }
        // Built by hand: QString::replace would read "\1" in the replacement
        // as a back-reference, and the user's text is meant literally.
        QString result;
        qsizetype done = 0;
        QRegularExpressionMatchIterator it = m_words->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            result += QStringView(text).mid(done, match.capturedStart() - done);
            result += m_replacement;
            done = match.capturedEnd();
        }
        if (done == 0)
            return text;
        result += QStringView(text).mid(done);
        return result;
    }

private:
    QString m_find;
    QString m_replacement;
    Qt::CaseSensitivity m_case;
    std::optional<QRegularExpression> m_words;
};

QString counted(int count, RowField field)
{
    static const char *const ONE[] = {"title", "description", "tag"};
    static const char *const MANY[] = {"titles", "descriptions", "tags"};
    const std::size_t i = std::size_t(field);
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? ONE[i] : MANY[i]));
}

QStringList counted_fields(const std::array<int, 3> &counts)
{
    QStringList parts;
    for (const RowField field : ROW_FIELDS) {
        if (counts[std::size_t(field)] > 0)
            parts << counted(counts[std::size_t(field)], field);
    }
    return parts;
}

QString rows_text(int count, const char *kind)
{
    const QString which = kind ? QLatin1String(kind) + QLatin1Char(' ') : QString();
    return count == 1 ? QStringLiteral("1 %1row").arg(which)
                      : QStringLiteral("%1 %2rows").arg(count).arg(which);
}

} // namespace

QString rename_tag(const QString &tags, const QString &find, const QString &replacement)
{
    return TagRename(find, replacement).apply(tags);
}

QString replace_text(const QString &text, const QString &find, const QString &replacement,
                     bool whole_words, bool match_case)
{
    return TextReplace(find, replacement, whole_words, match_case).apply(text);
}

ReplacePlan plan_replace(const std::vector<RowData> &rows, const std::vector<int> &scope,
                         const ReplaceQuery &query, const Limits &limits)
{
    ReplacePlan plan;
    const TagRename rename(query.find, query.replacement);
    const TextReplace replace(query.find, query.replacement, query.whole_words, query.match_case);
    // The rows hold editor texts already: only a replacement can bring in a
    // line break that an editor would turn into another.
    const bool plain = FieldText::as_editor_text(query.replacement) == query.replacement;
    for (const int at : scope) {
        const RowData &row = rows[std::size_t(at)];
        if (row.facts.unread)
            continue;
        RowList::TextChange change;
        change.row = at;
        bool changed = false;
        for (const RowField field : ROW_FIELDS) {
            const std::size_t i = std::size_t(field);
            if (!query.fields[i])
                continue;
            const QString &old = row.text(field);
            int tags = -1;
            const QString replaced =
                field == RowField::Tags ? rename.apply(old, &tags) : replace.apply(old);
            if (replaced == old)
                continue;
            // As the row will hold it: an editor's text, whole.
            // The rename knows how many tags its result holds, and counting
            // the tags of thousands of rows again would cost more than it.
            const QString entered = plain ? replaced : FieldText::as_editor_text(replaced);
            const std::optional<FieldLimits::Entry> entry =
                FieldLimits::entry_of(old, entered, field, limits, {true, plain ? tags : -1});
            if (!entry)
                continue;
            change.texts[i] = entered;
            ++plan.fields[i];
            if (entry->over.over())
                ++plan.over[i];
            changed = true;
        }
        if (!changed)
            continue;
        ++plan.rows;
        plan.changes.push_back(std::move(change));
    }
    return plan;
}

QString plan_summary(const ReplacePlan &plan)
{
    if (plan.empty())
        return QStringLiteral("No row changes");
    return QStringLiteral("Changes %1: %2")
        .arg(rows_text(plan.rows, nullptr), counted_fields(plan.fields).join(QStringLiteral(", ")));
}

QString plan_over_warning(const ReplacePlan &plan)
{
    const QStringList parts = counted_fields(plan.over);
    if (parts.isEmpty())
        return QString();
    return parts.join(QStringLiteral(", ")) +
           QStringLiteral(" would go past the limit: kept whole and marked, written shortened "
                          "by Save");
}

ReplaceScope replace_scope(const std::vector<RowData> &rows, const std::vector<int> *shown)
{
    std::vector<int> all;
    if (!shown) {
        all.reserve(rows.size());
        for (int i = 0; i < int(rows.size()); ++i)
            all.push_back(i);
    }
    const std::vector<int> &candidates = shown ? *shown : all;
    ReplaceScope scope;
    for (const int row : candidates) {
        if (rows[std::size_t(row)].checked)
            scope.rows.push_back(row);
    }
    if (!scope.rows.empty()) {
        const int count = int(scope.rows.size());
        scope.text = QStringLiteral("In ") + rows_text(count, "checked") +
                     (shown ? QStringLiteral(" shown") : QString());
        return scope;
    }
    scope.rows = candidates;
    const int count = int(scope.rows.size());
    if (count == 0)
        scope.text = shown ? QStringLiteral("No rows shown") : QStringLiteral("No rows listed");
    else if (shown)
        scope.text = QStringLiteral("In ") + rows_text(count, "shown");
    else
        scope.text = count == 1 ? QStringLiteral("In the only row")
                                : QStringLiteral("In all %1 rows").arg(count);
    return scope;
}
