#include "core/fieldtext.h"

#include "core/tagrules.h"

#include <algorithm>

namespace FieldText {

namespace {

bool is_surrogate_pair_at(const QString &text, int index)
{
    return text.at(index).isHighSurrogate() && index + 1 < text.size() &&
           text.at(index + 1).isLowSurrogate();
}

} // namespace

int code_point_count(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); i += is_surrogate_pair_at(text, i) ? 2 : 1)
        ++count;
    return count;
}

QString first_code_points(const QString &text, int count)
{
    int end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += is_surrogate_pair_at(text, end) ? 2 : 1;
    return text.left(end);
}

QString as_editor_text(const QString &text)
{
    // The document starts a new block at each of these, and a block boundary
    // reads back as a line feed.
    const auto breaks_line = [](QChar c) {
        return c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
               c == QChar(0xfdd1);
    };
    // Most texts hold none: they are returned as they are, without a copy.
    if (std::none_of(text.begin(), text.end(), breaks_line))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char('\n');
        } else if (c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1)) {
            // The last two are the marks the document uses for frames.
            result += QLatin1Char('\n');
        } else {
            result += c;
        }
    }
    return result;
}

int count(const QString &text, Count what)
{
    return what == Count::Tags ? count_tags(text) : code_point_count(text);
}

QString cut_to_limit(const QString &text, Count what, int limit)
{
    if (what == Count::Tags)
        return count_tags(text) <= limit ? text : enforce_tags_limit(text, limit);
    return first_code_points(text, limit);
}

} // namespace FieldText
