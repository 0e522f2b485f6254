#pragma once

#include "core/agency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct RowData;

/// The layouts of an exported CSV file: the columns an agency's uploader
/// reads, or every text of the rows (Full).
enum class ExportFormat { AdobeStock, Shutterstock, Full };

/// The texts of one row as an export takes them. A copy, so that the files
/// can be written away from the interface thread.
struct ExportRow {
    QString path;
    QString title;
    QString description;
    QString tags;
};

/// Which rows an export takes, and why those.
struct ExportScope {
    enum class Kind {
        Checked, ///< the checked rows (of those shown, while a search or filter is on)
        Shown,   ///< the rows shown, none of them checked
        All      ///< every row, none checked and no search or filter on
    };
    Kind kind = Kind::All;
    /// The rows exported, in the order shown: the scope's rows that were read.
    std::vector<int> rows;
    /// The scope's rows that were never read, left out.
    int unread = 0;
};

/// A row that breaks an agency's rules: its file and what is wrong.
struct ExportProblem {
    QString path;
    QString text;
};

/// What writing the files did: the files written, in order, and the first
/// that failed with the reason (none failed: both empty). Files after a
/// failed one are not written.
struct ExportOutcome {
    QStringList written;
    QString failed;
    QString reason;
};

namespace CsvExport {

/// Adobe Stock's uploader takes at most this many rows and bytes per file.
inline constexpr int ADOBE_MAX_ROWS = Agencies::rules(Agency::AdobeStock).csv_max_rows;
inline constexpr qsizetype ADOBE_MAX_BYTES = Agencies::rules(Agency::AdobeStock).csv_max_bytes;

/// "Adobe Stock", "Shutterstock", "Full".
QString format_name(ExportFormat format);

/// The rows an export takes, in the order of `shown` (the rows the list
/// shows, in the order it shows them; every row unless `filtering`): the
/// checked ones among them, or all of them when none is checked. Rows never
/// read are left out and counted.
ExportScope scope(const std::vector<RowData> &rows, const std::vector<int> &shown, bool filtering);
/// What the dialog says of the scope: "the 3 checked files", "the 12 files shown",
/// "all 500 files".
QString scope_text(const ExportScope &scope);

/// The exported rows' texts, in the order given.
std::vector<ExportRow> export_rows(const std::vector<RowData> &rows, const std::vector<int> &which);

/// The keywords of a tags text, split as Save splits it.
QStringList keywords(const QString &tags);

/// The header record's fields.
QStringList header(ExportFormat format);
/// One row's fields, its texts as the row shows them: nothing trimmed or cut.
/// Agencies get the keywords joined with ","; Full gets the tags joined with
/// ", " and the folder in the platform's separators. Shutterstock's
/// Description is the title, or the description when the title is empty.
QStringList fields(const ExportRow &row, ExportFormat format);

/// Every row that breaks the agency's rules, in row order and one entry per
/// broken rule; nothing for Full. A keyword given twice in any letter case
/// ("sea, Sea") is one of them.
std::vector<ExportProblem> check(const std::vector<ExportRow> &rows, ExportFormat format);
/// "IMG_0001.jpg: the title holds a comma, …".
QString problem_line(const ExportProblem &problem);

/// The files' bytes: the header record and the rows' records. Adobe Stock
/// exports are split into as many files as its limits need, each with the
/// header; other formats make one file.
std::vector<QByteArray> files(const std::vector<ExportRow> &rows, ExportFormat format);
/// Splits encoded records into files of at most `max_rows` records and
/// `max_bytes` bytes each, header included; a record too large for any file
/// still gets one of its own.
std::vector<QByteArray> split(const QByteArray &header_record,
                              const std::vector<QByteArray> &records, int max_rows,
                              qsizetype max_bytes);

/// The paths `count` files go to: the target itself for one, else the
/// target's name numbered from 1 ("export.csv": "export-1.csv", "export-2.csv").
QStringList file_paths(const QString &target, int count);

/// Writes each file whole or not at all, in order, stopping at the first failure.
ExportOutcome write(const QStringList &paths, const std::vector<QByteArray> &contents);

/// The closing note: which files were written, why there are several, the
/// rows left out unread; or which file failed, why, and what was written.
QString outcome_text(const ExportOutcome &outcome, int exported, int unread);

} // namespace CsvExport
