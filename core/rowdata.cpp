/*
 * Puts together a row from what reading a file gave; its id and file sides stay unset until
 * RowList lists it.
 */
#include "core/rowdata.h"

RowData new_row(const QString &path, const QString &title, const QString &description,
                const QStringList &tags, QImage thumbnail, const ReadFacts &facts, bool checked)
{
    RowData row;
    row.path = path;
    row.checked = checked;
    row.title = title;
    row.description = description;
    row.tags = tags.join(QStringLiteral(", "));
    if (!thumbnail.isNull())
        row.thumbnail = QPixmap::fromImage(std::move(thumbnail));
    row.facts = facts;
    return row;
}
