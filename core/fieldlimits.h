#pragma once

#include "core/fieldtext.h"
#include "core/limits.h"
#include "core/rowdata.h"

#include <optional>

/// How each field of a row keeps to its limit, and what a new text given to
/// a field makes of it: whatever sets, previews or plans new texts for many
/// rows goes through the same rules, so that a preview counts exactly what
/// the change then does.
namespace FieldLimits {

/// What the field counts against its limit: characters, or tags for the tags.
inline FieldText::Count count_of(RowField field)
{
    return field == RowField::Tags ? FieldText::Count::Tags : FieldText::Count::Chars;
}

/// The field's own limit among the three.
inline int limit_of(const Limits &limits, RowField field)
{
    return field == RowField::Title         ? limits.title
           : field == RowField::Description ? limits.description
                                            : limits.tags;
}

/// What a caller knows of a text already, so that the text of each of
/// thousands of rows is not walked once more to learn it.
struct Known {
    /// The text is an editor text: FieldText::as_editor_text returns it as it is.
    bool editor_text = false;
    /// Its number of tags, when it is an editor text and they were counted; -1: not counted.
    int tags = -1;
};

/// How far the text goes past the field's limit (count 0 for the empty text).
FieldOver over_of(const QString &text, RowField field, const Limits &limits);
/// Some field of the row is longer than its limit.
bool any_over(const RowData &row, const Limits &limits);
/// What Save writes for the text: the text itself, or, past the limit, its
/// beginning within the limit (by the editors' rules).
QString written_text(const QString &text, RowField field, const Limits &limits);
/// "61 of 50 tags: Save writes the first 50", said where the value is shown.
QString over_note(RowField field, const FieldOver &over);

/// The text a field would hold, and how far it goes past the limit.
struct Entry {
    QString text;
    FieldOver over;
};

/// What giving `text` to a field that shows `held` makes of it: the text is
/// made an editor text and kept whole, marked when it goes past the field's
/// limit. None when the field keeps what it shows.
std::optional<Entry> entry_of(const QString &held, const QString &text, RowField field,
                              const Limits &limits, Known known = {});

} // namespace FieldLimits
