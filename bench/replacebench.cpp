/*
 * Times a find and replace through the real dialog on a generated list. The rows are built before
 * the clock starts. Setting the find text then stands for the preview, and clicking Apply finishes
 * the run.
 */
#include "replacebench.h"

#include "benchreport.h"
#include "benchrows.h"

#include "widgets/findreplacedialog.h"
#include "core/rowlist.h"
#include "core/rowview.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

void bench_replace()
{
    constexpr int ROWS = 10000;
    constexpr int TAGS = 50;
    RowList list;
    append_bench_rows(list, ROWS, [](int i) {
        QStringList tags = bench_keywords(i, TAGS);
        // The tag renamed stands somewhere else in every row.
        tags[i % TAGS] = QStringLiteral("Landscape");
        RowData row;
        row.path = QStringLiteral("/bench/photo_%1.jpg").arg(i);
        row.title = QStringLiteral("Mountain lake at sunrise, number %1").arg(i);
        row.tags = tags.join(QStringLiteral(", "));
        return row;
    });
    RowView view(list);
    FindReplaceDialog dialog(list, view);
    // Set before the clock starts, so that only the handling of the find text is timed, with its
    // replacement already in place.
    dialog.replace_edit->setText(QStringLiteral("Scenery"));

    QElapsedTimer timer;
    timer.start();
    dialog.find_edit->setText(QStringLiteral("landscape"));
    const double preview_ms = seconds(timer) * 1000.0;
    dialog.apply_button->click();
    // The timer was not restarted, so this holds the preview and Apply together.
    const double total_ms = seconds(timer) * 1000.0;

    print("find and replace preview, 10,000 rows", preview_ms, "ms");
    print_against("find and replace over 10,000 rows", total_ms, "ms", "<=", 300);
    if (list.at(ROWS - 1).tags.contains(QStringLiteral("Landscape")) ||
        !list.at(ROWS - 1).tags.contains(QStringLiteral("Scenery")))
        print("rows left unrenamed (should be 0)", 1, "");
}
