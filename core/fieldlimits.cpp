/*
 * Measures a row's texts against their limits and cuts or reports what goes past. The field picks
 * both the unit and the limit, so measuring, cutting and planning a change agree. No state is kept
 * and no row is changed.
 */
#include "core/fieldlimits.h"

#include <QLocale>

namespace FieldLimits {

FieldOver over_of(const QString &text, RowField field, const Limits &limits)
{
    return {FieldText::count(text, count_of(field)), limit_of(limits, field)};
}

bool any_over(const RowData &row, const Limits &limits)
{
    for (const RowField field : ROW_FIELDS) {
        if (over_of(row.text(field), field, limits).over())
            return true;
    }
    return false;
}

QString written_text(const QString &text, RowField field, const Limits &limits)
{
    return FieldText::cut_to_limit(text, count_of(field), limit_of(limits, field));
}

QString over_note(RowField field, const FieldOver &over)
{
    // Digits are grouped the English way whatever the system's locale: 2500 reads "2,500".
    const QLocale locale(QLocale::English);
    return QStringLiteral("%1 of %2 %3: Save writes the first %2")
        .arg(locale.toString(over.count), locale.toString(over.limit),
             field == RowField::Tags ? QStringLiteral("tags") : QStringLiteral("characters"));
}

std::optional<Entry> entry_of(const QString &held, const QString &text, RowField field,
                              const Limits &limits, Known known)
{
    const QString entered = known.editor_text ? text : FieldText::as_editor_text(text);
    // `held` is compared as given, so it must be an editor text already: "a\r\nb" would differ
    // from its own "a\nb".
    if (entered == held)
        return std::nullopt;
    // A tags text whose tags are counted already is not walked again: for
    // thousands of rows that would cost more than the change itself.
    const int limit = limit_of(limits, field);
    // Zero is a known count; only a negative one leads to counting.
    const int count = field == RowField::Tags && known.tags >= 0
                          ? known.tags
                          : FieldText::count(entered, count_of(field));
    return Entry{entered, {count, limit}};
}

} // namespace FieldLimits
