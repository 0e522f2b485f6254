#pragma once

#include <QString>
#include <QStringView>

/// Whether the character ends a tag in a tags text: a line feed, a comma or
/// a semicolon. Inline: every tags walk asks it of each character.
inline bool is_tag_delimiter(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

/// One piece of a tags text, as positions in it: from just after the
/// delimiter before it (or the start) to the delimiter after it (or the end),
/// and its tag, the piece without the white space around it. A piece whose
/// tag is empty holds no tag.
struct TagPiece {
    qsizetype begin = 0;
    qsizetype core_begin = 0;
    qsizetype core_end = 0;
    qsizetype end = 0;
};

/// Calls `visit` with each piece of the text in order, those without a tag
/// included: a text of n delimiters has n + 1 pieces. A template, so that the
/// walk costs no call per piece on the lists of thousands of rows.
template <typename Visit> void for_each_tag_piece(QStringView text, Visit visit)
{
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_tag_delimiter(text[i]))
            continue;
        qsizetype first = begin;
        qsizetype last = i;
        while (first < last && text[first].isSpace())
            ++first;
        while (last > first && text[last - 1].isSpace())
            --last;
        visit(TagPiece{begin, first, last, i});
        begin = i + 1;
    }
}

/// Number of tags in a tags text: the pieces between line feeds, commas and
/// semicolons that are not empty after trimming.
int count_tags(const QString &text);

/// The text cut after its last permitted tag. Line breaks are normalized to
/// line feeds first; a text that reaches or passes the limit also loses the
/// separators and spaces that trail its last kept tag.
QString enforce_tags_limit(const QString &text, int max_tags);
