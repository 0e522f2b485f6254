#pragma once

#include "core/agency.h"
#include "core/csvexport.h"

#include <QDialog>
#include <QFutureWatcher>

#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

/// Exports rows to a CSV file in an agency's layout or in full. It says
/// which rows it takes and how many, lists the rows that break the chosen
/// agency's rules before anything is written ("Export anyway" or "Cancel"),
/// asks where to write, writes away from the interface thread and closes
/// with a note over its parent saying which files were written. Open it with
/// open(); it deletes itself when closed.
class ExportDialog final : public QDialog
{
    Q_OBJECT

public:
    /// `rows` are the texts of scope.rows, in that order; the file dialog
    /// starts in `folder`.
    ExportDialog(std::vector<ExportRow> rows, const ExportScope &scope, ExportFormat format,
                 const QString &folder, QWidget *parent = nullptr);

    /// Opens the export over `parent` of the list rows `shown`, in that
    /// order, as CsvExport::scope takes them; the format chosen first is the
    /// agency's, or Full. Returns at once.
    static ExportDialog *start(const std::vector<RowData> &rows, const std::vector<int> &shown,
                               bool filtering, Agency agency, const QString &folder,
                               QWidget *parent);

    ExportFormat format() const;

    QComboBox *const format_box;
    QLabel *const scope_label;
    QPushButton *export_button = nullptr;
    /// The rows that break the agency's rules, one line per rule broken.
    QListWidget *const problem_list;
    QPushButton *anyway_button = nullptr;
    QStackedWidget *const pages;

public slots:
    /// While files are written the dialog stays: the note follows.
    void reject() override;

signals:
    /// The files were written, or writing failed; the note is open.
    void exported(const ExportOutcome &outcome);
    /// The user chose the file to write: its folder is the one to open next time.
    void target_chosen(const QString &target);

private:
    void _check();
    void _choose_target();
    /// Makes the files' contents away from the interface thread.
    void _write(const QString &target);
    /// The contents are made: numbered files that would replace files of
    /// the same name are asked about first.
    void _built();
    void _write_files();
    void _written();

    std::vector<ExportRow> m_rows;
    int m_unread = 0;
    QString m_folder;
    QLabel *m_problem_heading = nullptr;
    QLabel *m_columns = nullptr;
    QFutureWatcher<std::vector<QByteArray>> m_building;
    QFutureWatcher<ExportOutcome> m_writing;
    QStringList m_paths;
};
