#pragma once

#include "core/csvimport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

/// Shows what importing a CSV would do before it is done: how the file was
/// read, the columns found, the files matched, not in the list and
/// ambiguous, a mode per field, and how many rows and fields change and how
/// many values would be cut. Apply imports into the list as one undo step.
/// Open it with open(): it does not wait for the user.
class ImportDialog final : public QDialog
{
    Q_OBJECT

public:
    ImportDialog(const QString &file, const CsvTable &table, ImportPlan plan, RowList &rows,
                 QWidget *parent = nullptr);

    ImportModes modes() const;
    const ImportPlan &plan() const { return m_plan; }

    QLabel *const reading;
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

    ImportPlan m_plan;
    RowList &m_rows;
};
