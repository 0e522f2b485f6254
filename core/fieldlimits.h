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

/// The text a field would hold, and how it was cut to get there (`from` 0: not cut).
struct Entry {
    QString text;
    FieldCut cut;
};

/// What giving `text` to a field that holds `held` makes of it: the text is
/// made an editor text and cut to the field's limit, a cut marked from the
/// count of the uncut text to the limit. None when the field keeps what it
/// holds: the text is what it holds already, or is cut back to it.
std::optional<Entry> entry_of(const QString &held, const QString &text, RowField field,
                              const Limits &limits, Known known = {});

} // namespace FieldLimits
