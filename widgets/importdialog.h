#pragma once

#include "core/csvimport.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

/// Shows what importing a CSV would do before it is done: how the file was
/// read, the columns found, the files matched, not in the list and
/// ambiguous, a mode per field, and how many rows and fields change and how
/// many values would be cut. A file read partly as UTF-8 and partly as
/// Windows-1252 can also be read as Windows-1252 throughout: the dialog then
/// lists the lines whose letters differ between the two and lets the user
/// choose. Apply imports into the list as one undo step.
/// Open it with open(): it does not wait for the user.
class ImportDialog final : public QDialog
{
    Q_OBJECT

public:
    /// `other_reading`: the same file read as Windows-1252 throughout, when
    /// `table` was read line by line.
    ImportDialog(const QString &file, const CsvTable &table, ImportPlan plan, RowList &rows,
                 std::optional<CsvTable> other_reading = std::nullopt, QWidget *parent = nullptr);

    ImportModes modes() const;
    const ImportPlan &plan() const { return m_plan; }

    QLabel *const reading;
    /// How the file is read, when it can be read two ways; hidden otherwise.
    QComboBox *const read_as;
    QLabel *const differing_label;
    /// The lines that read differently, with both readings.
    QListWidget *const differing;
    QLabel *const columns;
    QLabel *const matched;
    QLabel *const unmatched_label;
    QListWidget *const unmatched;
    QLabel *const ambiguous_label;
    QListWidget *const ambiguous;
    /// Per field, in the order of RowField.
    std::array<QComboBox *, 3> mode_boxes;
    QCheckBox *const empty_clears;
    QLabel *const empty_note;
    QLabel *const summary;
    QPushButton *apply_button = nullptr;

signals:
    /// The import was applied: what it changed.
    void imported(const RowList::TextsOutcome &outcome);

private:
    void update_summary();
    void apply();
    /// Plans the import from the reading chosen and shows what it finds.
    void choose_reading(int index);
    void show_plan();

    /// The file's readings: the first as read, the second (if any) as
    /// Windows-1252 throughout.
    std::vector<CsvTable> m_readings;
    int m_reading = 0;
    ImportPlan m_plan;
    RowList &m_rows;
};
