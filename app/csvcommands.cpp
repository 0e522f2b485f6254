#include "app/csvcommands.h"

#include "app/jobreport.h"
#include "app/settingskeeper.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "widgets/exportdialog.h"
#include "widgets/importdialog.h"
#include "widgets/mainwidgets.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

CsvCommands::CsvCommands(QWidget *window, RowList &rows, SettingsKeeper &settings,
                         MainWidgets &widgets)
    : QObject(window)
    , m_window(window)
    , m_rows(rows)
    , m_settings(settings)
    , m_widgets(widgets)
{}

void CsvCommands::choose_import()
{
    const QString chosen = QFileDialog::getOpenFileName(
        m_window, QStringLiteral("Import CSV"), m_settings.open_dir(FileDialogKind::Csv),
        QStringLiteral("CSV files (*.csv *.txt);;All files (*.*)"));
    if (chosen.isEmpty())
        return;
    m_settings.remember_open_dir(FileDialogKind::Csv, chosen, m_window);
    import_file(chosen);
}

namespace {

// What reading a file to import gave: its table, or why it could not be read.
struct ReadFile {
    CsvTable table;
    /// A file read line by line as UTF-8 or Windows-1252 can also be read
    /// as Windows-1252 throughout: that reading, for the user to choose.
    std::optional<CsvTable> other;
    QString error;
};

QString too_large()
{
    return QStringLiteral("It is larger than %1 MB, far more than a CSV of titles, descriptions "
                          "and tags takes even for tens of thousands of photos.")
        .arg(CsvCommands::MAX_IMPORT_BYTES >> 20);
}

ReadFile read_file(const QString &path)
{
    ReadFile read;
    if (QFileInfo(path).size() > CsvCommands::MAX_IMPORT_BYTES) {
        read.error = too_large();
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = QStringLiteral("It could not be read: %1").arg(file.errorString());
        return read;
    }
    // It may have grown since its size was looked at.
    const QByteArray bytes = file.read(CsvCommands::MAX_IMPORT_BYTES + 1);
    if (file.error() != QFileDevice::NoError)
        read.error = QStringLiteral("It could not be read: %1").arg(file.errorString());
    else if (bytes.size() > CsvCommands::MAX_IMPORT_BYTES)
        read.error = too_large();
    else
        read.table = CsvRead::read(bytes);
    if (read.table.encoding == CsvTable::Encoding::Mixed)
        read.other = CsvRead::read_windows1252(bytes);
    return read;
}

} // namespace

void CsvCommands::import_file(const QString &path)
{
    // A large file takes seconds to read and parse: the window goes on
    // answering meanwhile, and the preview opens when it is done.
    auto *reading = new QFutureWatcher<ReadFile>(this);
    connect(reading, &QFutureWatcher<ReadFile>::finished, this, [this, reading, path] {
        reading->deleteLater();
        const ReadFile read = reading->result();
        show_import(path, read.table, read.other, read.error);
    });
    reading->setFuture(QtConcurrent::run(read_file, path));
}

void CsvCommands::show_import(const QString &path, const CsvTable &table,
                              const std::optional<CsvTable> &other, const QString &error)
{
    const QString title = QStringLiteral("Import CSV");
    if (!error.isEmpty()) {
        open_notice(title,
                    QStringLiteral("Nothing was imported from %1.\n\n%2")
                        .arg(QDir::toNativeSeparators(path), error),
                    m_window);
        return;
    }
    ImportPlan plan;
    if (table.ok())
        plan = CsvImport::plan(table, m_rows.rows(), CsvImport::names_ignore_case());
    // Nothing is imported from a file that is not read whole.
    if (const QString fault = table.ok() ? plan.error : table.error; !fault.isEmpty()) {
        open_notice(title,
                    QStringLiteral("Nothing was imported from %1.\n\n%2")
                        .arg(QDir::toNativeSeparators(path), fault),
                    m_window);
        return;
    }
    auto *dialog = new ImportDialog(path, table, std::move(plan), m_rows, other, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ImportDialog::imported, this, [this](const RowList::TextsOutcome &outcome) {
        QString note = QStringLiteral("Imported CSV: %1 of %2 files changed")
                           .arg(outcome.rows)
                           .arg(m_rows.size());
        if (outcome.over == 1)
            note += QStringLiteral(" \u00b7 1 value over its limit");
        else if (outcome.over > 1)
            note += QStringLiteral(" \u00b7 %1 values over their limits").arg(outcome.over);
        m_widgets.show_step_note(note);
    });
    dialog->open();
}

void CsvCommands::export_rows()
{
    // The rows go out in the order the list shows them.
    const RowView &view = *m_widgets.view;
    ExportDialog *dialog =
        ExportDialog::start(m_rows.rows(), view.shown(), view.filtering(), m_settings.values.agency,
                            m_settings.open_dir(FileDialogKind::Csv), m_window);
    connect(dialog, &ExportDialog::target_chosen, this, [this](const QString &target) {
        m_settings.remember_open_dir(FileDialogKind::Csv, target, m_window);
    });
}
