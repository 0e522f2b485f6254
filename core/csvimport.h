#pragma once

#include "core/csvread.h"
#include "core/multiedit.h"
#include "core/rowlist.h"

#include <array>
#include <optional>
#include <vector>

/// Which columns of a CSV header hold what, found by name in any letter case
/// with the names stock agencies and spreadsheets use. -1: no such column.
struct CsvColumns {
    int name = -1;   ///< the file's name
    int folder = -1; ///< the folder that holds it
    int path = -1;   ///< the file's full path
    /// Title, description and tags, in the order of RowField.
    std::array<int, 3> fields{-1, -1, -1};
    /// The file is Shutterstock's: its "Description" is the one-line caption
    /// that the other agencies call the title, so it fills the title.
    bool description_is_title = false;
    /// "Filename → file name", one per column used, in the file's order.
    QStringList used;
    /// Header names of the columns left out.
    QStringList ignored;

    bool names_files() const { return name >= 0 || path >= 0; }
};

/// One line of the CSV and the row it names: the line's values per field,
/// none where the CSV has no column for the field.
struct ImportMatch {
    int row = -1;
    int line = 0;
    std::array<std::optional<QString>, 3> values;
};

/// What an import would do before any mode is chosen: the rows the CSV's
/// lines name, and the names it gives that name no row or more than one.
struct ImportPlan {
    /// Why nothing can be imported; empty when the plan stands.
    QString error;
    CsvColumns columns;
    /// Lines are matched by full path (the CSV names folders), else by name.
    bool by_path = false;
    std::vector<ImportMatch> matched;
    /// Names (or paths) the CSV gives that no listed file has.
    QStringList unmatched;
    /// Names the CSV gives that two listed files have, or rows two lines
    /// name; none of them is imported.
    QStringList ambiguous;
};

/// What the import does with each field: "Replace" sets the CSV's value,
/// "Keep" leaves the row's (the field is not imported), and for the tags
/// "Add" puts the CSV's tags after the row's. An empty cell leaves the row's
/// value unless `empty_clears`: a spreadsheet that fills only some cells must
/// not wipe the others.
struct ImportModes {
    std::array<MultiEdit::Mode, 3> modes{MultiEdit::Mode::Replace, MultiEdit::Mode::Replace,
                                         MultiEdit::Mode::Replace};
    bool empty_clears = false;
};

namespace CsvImport {

/// The step name the import takes in the undo history.
QString step_name();

/// Whether file names differ only by letter case here (they do not on Windows).
bool names_ignore_case();

/// The columns of a header line.
CsvColumns map_columns(const QStringList &header);

/// Matches the CSV's lines with the rows. A file name matching two rows
/// (the same name in two folders) and a row named on two lines are
/// ambiguous and left out; with `ignore_case` names match in any letter case.
ImportPlan plan(const CsvTable &table, const std::vector<RowData> &rows, bool ignore_case);

/// The new texts of the matched rows under the modes; rows that would take
/// none are left out.
std::vector<RowList::TextChange> changes(const ImportPlan &plan, const ImportModes &modes,
                                         const std::vector<RowData> &rows);

/// Imports into the list as one undo step.
RowList::TextsOutcome apply(RowList &list, const ImportPlan &plan, const ImportModes &modes);

} // namespace CsvImport
