/*
 * Makes repeatable rows: the keywords follow from the row number and count alone, with nothing
 * random.
 */
#include "benchrows.h"

#include "core/rowlist.h"

#include <vector>

QStringList bench_keywords(int row, int count)
{
    QStringList keywords;
    keywords.reserve(count);
    // Wraps past the end: row 398 with 4 keywords gets 398, 399, 0 and 1.
    for (int k = 0; k < count; ++k)
        keywords << QStringLiteral("keyword %1").arg((row + k) % 400);
    return keywords;
}

void append_bench_rows(RowList &list, int count, const std::function<RowData(int)> &make)
{
    std::vector<RowData> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(make(i));
    list.append(std::move(rows));
}
