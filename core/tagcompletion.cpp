#include "core/tagcompletion.h"

#include "core/tagrules.h"

#include <algorithm>

namespace TagCompletion {

namespace {

/// The piece around the cursor: from after the delimiter before it to the
/// delimiter after it (or the ends of the text).
struct Piece {
    int begin = 0;
    int end = 0;
};

Piece piece_at(const QString &text, int cursor)
{
    Piece piece{cursor, cursor};
    while (piece.begin > 0 && !is_tag_delimiter(text.at(piece.begin - 1)))
        --piece.begin;
    while (piece.end < text.size() && !is_tag_delimiter(text.at(piece.end)))
        ++piece.end;
    return piece;
}

int first_non_space(const QString &text, int from, int to)
{
    while (from < to && text.at(from).isSpace())
        ++from;
    return from;
}

} // namespace

QString typed_at(const QString &text, int cursor)
{
    cursor = std::clamp(cursor, 0, int(text.size()));
    const Piece piece = piece_at(text, cursor);
    if (!QStringView(text).mid(cursor, piece.end - cursor).trimmed().isEmpty())
        return QString();
    const int begin = first_non_space(text, piece.begin, cursor);
    return QStringView(text).mid(begin, cursor - begin).trimmed().toString();
}

QStringList other_tags(const QString &text, int cursor)
{
    const Piece current = piece_at(text, std::clamp(cursor, 0, int(text.size())));
    QStringList tags;
    for_each_tag_piece(text, [&tags, &text, &current](const TagPiece &at) {
        if (at.begin != current.begin && at.core_end > at.core_begin)
            tags << text.mid(at.core_begin, at.core_end - at.core_begin);
    });
    return tags;
}

Edit completed(const QString &text, int cursor, const QString &tag, bool separate)
{
    const Piece piece = piece_at(text, std::clamp(cursor, 0, int(text.size())));
    Edit edit;
    edit.begin = first_non_space(text, piece.begin, piece.end);
    edit.end = piece.end;
    edit.insert = tag;
    if (piece.end < text.size()) {
        // A delimiter follows already: the cursor steps over it, and over
        // the space that usually follows it, to where the next tag starts.
        edit.cursor = edit.begin + int(tag.size()) + 1;
        if (piece.end + 1 < text.size() && text.at(piece.end + 1) == QLatin1Char(' '))
            ++edit.cursor;
        return edit;
    }
    if (separate)
        edit.insert += QStringLiteral(", ");
    edit.cursor = edit.begin + int(edit.insert.size());
    return edit;
}

} // namespace TagCompletion
