/*
 * Times an import from raw CSV bytes to changed rows. The list and the CSV are both made from the
 * same row numbers before the clock starts, so line i names the photo of row i. The timed part is
 * a chain: the table read feeds the plan, and the plan is then applied to the list.
 */
#include "importbench.h"

#include "benchreport.h"
#include "benchrows.h"

#include "core/csvimport.h"
#include "core/rowlist.h"

#include <QElapsedTimer>

void bench_import()
{
    constexpr int ROWS = 10000;
    constexpr int TAGS = 50;
    RowList list;
    append_bench_rows(list, ROWS, [](int i) {
        RowData row;
        row.path = QStringLiteral("/bench/folder_%1/photo_%2.jpg").arg(i % 20).arg(i);
        row.title = QStringLiteral("Old title %1").arg(i);
        row.tags = QStringLiteral("old, tags");
        return row;
    });

    // As a spreadsheet saves it: UTF-8, CR LF, the keywords quoted.
    QByteArray csv("Filename,Title,Description,Keywords\r\n");
    for (int i = 0; i < ROWS; ++i) {
        // "%1" stands here twice, and the first arg() fills both places.
        csv += QStringLiteral("photo_%1.jpg,\"Mountain lake at sunrise, number %1\",A calm "
                              "lake below snowy peaks,\"%2\"\r\n")
                   .arg(i)
                   .arg(bench_keywords(i, TAGS).join(QLatin1Char(',')))
                   .toUtf8();
    }

    QElapsedTimer timer;
    timer.start();
    const CsvTable table = CsvRead::read(csv);
    const ImportPlan plan = CsvImport::plan(table, list.rows(), CsvImport::names_ignore_case());
    const RowList::TextsOutcome outcome = CsvImport::apply(list, plan, ImportModes());
    const double s = seconds(timer);
    // Printed only when the count is off, as the time would then be for different work.
    if (outcome.rows != ROWS)
        print("rows changed (expected 10,000)", outcome.rows, "rows");
    print_against("CSV import of 10,000 rows", s, "s", "<=", 0.5);
}
