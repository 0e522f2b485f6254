/*
 * Works out what a multi-edit makes of one row's three texts and leaves storing them to the
 * caller. Tags texts are split into trimmed tags and compared case-folded, so letter case never
 * tells two tags apart. When nothing is added or removed the text comes back exactly as given,
 * which lets the caller see the row as unchanged.
 */
#include "core/multiedit.h"

#include "core/fieldtext.h"
#include "core/tagduplicates.h"
#include "core/tagrules.h"

#include <QSet>

namespace {
QString folded(const QString &tag)
{
    return tag.toCaseFolded();
}

// Converts before cutting, so that the limit is measured on the form the row will hold.
QString entered(const QString &text, FieldText::Count what, int limit)
{
    return FieldText::cut_to_limit(FieldText::as_editor_text(text), what, limit);
}
} // namespace

QStringList tags_of(const QString &text)
{
    const QString editor_text = FieldText::as_editor_text(text);
    QStringList tags;
    for_each_tag_piece(editor_text, [&editor_text, &tags](const TagPiece &piece) {
        if (piece.core_end > piece.core_begin)
            tags << editor_text.mid(piece.core_begin, piece.core_end - piece.core_begin);
    });
    return tags;
}

QString add_tags(const QString &text, const QStringList &added, int limit, int *left_out)
{
    const QStringList held = tags_of(text);
    QSet<QString> known;
    for (const QString &tag : held)
        known.insert(folded(tag));
    QStringList fresh;
    int over = 0;
    for (const QString &piece : added) {
        const QString tag = piece.trimmed();
        if (tag.isEmpty() || known.contains(folded(tag)))
            continue;
        // Noted before the limit is checked, so a tag given twice counts once in `left_out` even
        // when it does not fit. With 49 tags held, a limit of 50 and three new ones, one is added
        // and two are left out.
        known.insert(folded(tag));
        if (int(held.size() + fresh.size()) >= limit)
            ++over;
        else
            fresh << tag;
    }
    if (left_out)
        *left_out = over;
    if (fresh.isEmpty())
        return text;
    // The row's own text stays as it was typed; the new tags follow it.
    QString result = text;
    // Trailing space goes so that the joint comes out alike: adding c to "a, b" or to "a, b, "
    // gives "a, b, c".
    while (!result.isEmpty() && result.back().isSpace())
        result.chop(1);
    if (!held.isEmpty() && !result.endsWith(QLatin1Char(',')) && !result.endsWith(QLatin1Char(';')))
        result += QLatin1Char(',');
    // A text without a single tag may still hold stray separators; it is dropped, so that the
    // result starts with the first new tag.
    if (!held.isEmpty())
        result += QLatin1Char(' ');
    else
        result.clear();
    return result + fresh.join(QStringLiteral(", "));
}

QString remove_tags(const QString &text, const QStringList &removed)
{
    QSet<QString> gone;
    for (const QString &tag : removed)
        gone.insert(folded(tag.trimmed()));
    const QStringList held = tags_of(text);
    QStringList kept;
    for (const QString &tag : held) {
        if (!gone.contains(folded(tag)))
            kept << tag;
    }
    // Equal counts mean nothing was found. Otherwise the tags are joined anew and the row's own
    // separators are lost: "a; b; c" without b becomes "a, c".
    if (kept.size() == held.size())
        return text;
    return kept.join(QStringLiteral(", "));
}

MultiEditResult apply_multi_edit(const MultiEdit &edit, const QString &title,
                                 const QString &description, const QString &tags,
                                 const Limits &limits)
{
    using Mode = MultiEdit::Mode;
    using FieldText::Count;
    // Starts from the row's own texts, so a mode not handled below leaves its field as it was.
    MultiEditResult result{title, description, tags, 0};
    if (edit.title_mode == Mode::Replace)
        result.title = entered(edit.title, Count::Chars, limits.title);
    if (edit.description_mode == Mode::Replace)
        result.description = entered(edit.description, Count::Chars, limits.description);
    switch (edit.tags_mode) {
    case Mode::Replace:
        // Repeats go before the cut, so that they take no room from the tags
        // after them.
        result.tags = FieldText::cut_to_limit(
            TagDuplicates::without_duplicate_tags(FieldText::as_editor_text(edit.tags)),
            Count::Tags, limits.tags);
        break;
    case Mode::Keep:
        break;
    case Mode::Add:
        result.tags = add_tags(tags, tags_of(edit.tags), limits.tags, &result.tags_left_out);
        break;
    case Mode::Remove:
        result.tags = remove_tags(tags, tags_of(edit.tags));
        break;
    }
    // After the mode, so that tags a replacement or an addition brought in
    // twice go as well.
    if (edit.remove_duplicate_tags)
        result.tags = TagDuplicates::without_duplicate_tags(result.tags);
    return result;
}
