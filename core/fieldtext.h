#pragma once

#include <QString>

/// The rules an editor applies to its text, as free functions, so that rows
/// whose editors are not on screen follow them to the character.
namespace FieldText {

/// What a field counts against its limit: characters or tags.
enum class Count { Chars, Tags };

/// Number of Unicode code points; a character outside the BMP counts once.
int code_point_count(const QString &text);

/// The first `count` code points of the text, never splitting a surrogate pair.
QString first_code_points(const QString &text, int count);

/// The text as an editor holds it once it is set: each line break it takes
/// for one (CR LF, a lone CR, LF, the paragraph separator) becomes a line feed.
QString as_editor_text(const QString &text);

/// The count the field's counter shows for the text.
int count(const QString &text, Count what);

/// The text cut to the limit as an editor cuts it: characters after the
/// limit go; a tags text is cut only when it holds more tags than the limit.
QString cut_to_limit(const QString &text, Count what, int limit);

} // namespace FieldText
