/*
 * Times the CSV export of generated rows, from rows in memory to files in a temporary folder. The
 * rows are built once, before the clock starts, and both formats export the same ones. Each export
 * runs check, build and write in one go, and its seconds go to the report.
 */
#include "exportbench.h"

#include "benchreport.h"

#include "core/csvexport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

namespace {

std::vector<ExportRow> make_rows(int count)
{
    std::vector<ExportRow> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QStringList tags;
        for (int t = 0; t < 50; ++t)
            tags << QStringLiteral("keyword %1").arg((i + t) % 400);
        // Row 1234 gets the path "/photos/shoot 2/IMG_01234.jpg". The quotes, commas and line
        // break in the texts are what a CSV field can hold only when quoted, so that work is timed
        // too.
        rows.push_back(
            {QStringLiteral("/photos/shoot %1/IMG_%2.jpg")
                 .arg(i / 500)
                 .arg(i, 5, 10, QLatin1Char('0')),
             QStringLiteral("Sunset over the harbour, boats \"moored\" %1").arg(i),
             QStringLiteral("Evening light over the old harbour.\nBoats at rest, number %1.")
                 .arg(i),
             tags.join(QStringLiteral(", "))});
    }
    return rows;
}

// What the dialog does once the target is chosen, with the check before it.
double export_seconds(const std::vector<ExportRow> &rows, ExportFormat format,
                      const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    const std::vector<ExportProblem> problems = CsvExport::check(rows, format);
    const std::vector<QByteArray> contents = CsvExport::files(rows, format);
    // The number of paths follows the number of contents, since an export may be split over
    // several files.
    const ExportOutcome outcome =
        CsvExport::write(CsvExport::file_paths(target, int(contents.size())), contents);
    const double s = seconds(timer);
    if (!outcome.failed.isEmpty() || problems.size() > rows.size() * 10)
        return -1;
    return s;
}

} // namespace

void bench_export()
{
    const std::vector<ExportRow> rows = make_rows(10000);
    // Removed with its files when the function returns.
    QTemporaryDir dir;
    const double full =
        export_seconds(rows, ExportFormat::Full, dir.filePath(QStringLiteral("full.csv")));
    print_against("CSV export of 10,000 rows", full, "s", "<=", 0.5);
    const double adobe =
        export_seconds(rows, ExportFormat::AdobeStock, dir.filePath(QStringLiteral("adobe.csv")));
    print("Adobe Stock export of 10,000 rows (checked, split)", adobe, "s");
}
