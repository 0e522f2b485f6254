#include "core/fieldlimits.h"

namespace FieldLimits {

std::optional<Entry> entry_of(const QString &held, const QString &text, RowField field,
                              const Limits &limits, Known known)
{
    const QString entered = known.editor_text ? text : FieldText::as_editor_text(text);
    if (entered == held)
        return std::nullopt;
    const FieldText::Count what = count_of(field);
    const int limit = limit_of(limits, field);
    // A tags text within the limit is never cut; when its tags are counted
    // already, counting them again for every row would cost more than the
    // change that produced it.
    const bool within = field == RowField::Tags && known.tags >= 0 && known.tags <= limit;
    Entry entry{within ? entered : FieldText::cut_to_limit(entered, what, limit), {}};
    if (entry.text == held)
        return std::nullopt;
    if (entry.text != entered)
        entry.cut = {FieldText::count(entered, what), limit};
    return entry;
}

} // namespace FieldLimits
