#include "core/tagrules.h"

namespace {

bool is_trailing_separator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || is_tag_delimiter(c);
}

bool is_tag(const QString &piece)
{
    return !piece.trimmed().isEmpty();
}

} // namespace

int count_tags(const QString &text)
{
    // A carriage return is deliberately not a delimiter here: it is white space
    // that trimming removes, so "a\r\nb" still splits through its line feed.
    // A piece is a tag when anything but white space is left after trimming;
    // noting that as the walk goes costs no copy of the piece, which counts
    // when thousands of rows are counted at once.
    int count = 0;
    bool in_tag = false;
    for (const QChar c : text) {
        if (is_tag_delimiter(c)) {
            count += in_tag ? 1 : 0;
            in_tag = false;
        } else if (!c.isSpace()) {
            in_tag = true;
        }
    }
    return count + (in_tag ? 1 : 0);
}

QString enforce_tags_limit(const QString &text, int max_tags)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QString output;
    QString piece;
    int count = 0;
    for (const QChar c : std::as_const(normalized)) {
        if (!is_tag_delimiter(c)) {
            piece.append(c);
            output.append(c);
            continue;
        }
        if (is_tag(piece) && ++count > max_tags)
            break; // the overflowing tag is still in `piece` and goes below
        output.append(c);
        piece.clear();
    }

    // Drop the overflowing tag together with the spaces in front of it, back
    // to the delimiter that preceded it.
    if (is_tag(piece) && ++count > max_tags)
        output.chop(piece.size());

    if (count >= max_tags) {
        while (!output.isEmpty() && is_trailing_separator(output.back()))
            output.chop(1);
    }
    return output;
}
