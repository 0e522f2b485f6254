#include "core/fieldlimits.h"

#include "core/tagduplicates.h"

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
    const QLocale locale(QLocale::English);
    return QStringLiteral("%1 of %2 %3: Save writes the first %2")
        .arg(locale.toString(over.count), locale.toString(over.limit),
             field == RowField::Tags ? QStringLiteral("tags") : QStringLiteral("characters"));
}

std::optional<Entry> entry_of(const QString &held, const QString &text, RowField field,
                              const Limits &limits, Known known)
{
    QString entered = known.editor_text ? text : FieldText::as_editor_text(text);
    // An operation never gives a row a tag it holds already. A repeat the
    // user typed before stays as it is (it is marked where it stands).
    bool counted = known.tags >= 0;
    if (field == RowField::Tags && !TagDuplicates::has_duplicate_tags(held)) {
        QString single = TagDuplicates::without_duplicate_tags(entered);
        counted = counted && single.size() == entered.size();
        entered = std::move(single);
    }
    if (entered == held)
        return std::nullopt;
    // A tags text whose tags are counted already is not walked again: for
    // thousands of rows that would cost more than the change itself.
    const int limit = limit_of(limits, field);
    const int count = field == RowField::Tags && counted
                          ? known.tags
                          : FieldText::count(entered, count_of(field));
    return Entry{entered, {count, limit}};
}

} // namespace FieldLimits
