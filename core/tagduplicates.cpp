#include "core/tagduplicates.h"

#include "core/tagrules.h"

#include <QSet>

namespace TagDuplicates {

namespace {

/// One piece of a tags text: from just after the delimiter that precedes it
/// (or the start) up to the next delimiter (or the end), and its trimmed tag.
struct Piece {
    int begin = 0;
    int end = 0;
    Range tag;
};

/// Calls `visit` for each tag that occurs earlier in the text too.
template <typename Visit> void for_each_repeat(const QString &text, Visit visit)
{
    QSet<QString> seen;
    for_each_tag_piece(text, [&seen, &text, &visit](const TagPiece &at) {
        if (at.core_end == at.core_begin)
            return;
        const QString key = QStringView(text)
                                .mid(at.core_begin, at.core_end - at.core_begin)
                                .toString()
                                .toCaseFolded();
        if (seen.contains(key))
            visit(Piece{int(at.begin), int(at.end),
                        Range{int(at.core_begin), int(at.core_end - at.core_begin)}});
        else
            seen.insert(key);
    });
}

} // namespace

std::vector<Range> duplicate_tag_ranges(const QString &text)
{
    std::vector<Range> ranges;
    for_each_repeat(text, [&ranges](const Piece &piece) { ranges.push_back(piece.tag); });
    return ranges;
}

bool has_duplicate_tags(const QString &text)
{
    return !duplicate_tag_ranges(text).empty();
}

QString without_duplicate_tags(const QString &text)
{
    // A repeat is never the first piece, so a delimiter always stands in
    // front of it: taking that delimiter with it leaves the separators
    // between the tags kept as they were.
    std::vector<Piece> repeats;
    for_each_repeat(text, [&repeats](const Piece &piece) { repeats.push_back(piece); });
    if (repeats.empty())
        return text;
    QString result;
    result.reserve(text.size());
    int from = 0;
    for (const Piece &piece : repeats) {
        result += QStringView(text).mid(from, piece.begin - 1 - from);
        from = piece.end;
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace TagDuplicates
