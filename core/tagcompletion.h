#pragma once

#include <QString>
#include <QStringList>

/// Where completing a tag acts in a tags text: the tag being typed at the
/// cursor, and how a chosen tag takes its place.
namespace TagCompletion {

/// What is typed of the tag at the cursor: the piece between the
/// delimiters around the cursor, from its first non-space character up to
/// the cursor. Empty when nothing is typed there, or when more of the tag
/// follows the cursor: a tag is completed only at its end.
QString typed_at(const QString &text, int cursor);

/// The tags of the text other than the one at the cursor, trimmed.
QStringList other_tags(const QString &text, int cursor);

/// A chosen tag in place of the one at the cursor: the characters from
/// `begin` to `end` give way to `insert`, and the cursor goes to `cursor`.
struct Edit {
    int begin = 0;
    int end = 0;
    QString insert;
    int cursor = 0;
};

/// The chosen tag replaces the piece at the cursor (its leading spaces
/// stay), followed by ", " unless a delimiter follows already, in which
/// case the cursor goes past that delimiter and one space after it, or
/// `separate` is false (the editor holds as many tags as it may).
Edit completed(const QString &text, int cursor, const QString &tag, bool separate);

} // namespace TagCompletion
