/*
 * Leads the user from a choice of format to CSV files on disk, without blocking the window's event
 * loop. The rows are first checked against the format's rules, and a second page lists what breaks
 * them; then a target is chosen, the contents are built in a worker thread, and a second worker
 * writes them. Two future watchers bring the results back to the dialog, which asks before a split
 * export replaces files and ends by reporting the outcome. The format box, the rows and the target
 * paths are the state these steps share, so each step relies on the one before it.
 */
#include "widgets/exportdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The order here is the order of the entries in the format box.
constexpr ExportFormat FORMATS[] = {ExportFormat::AdobeStock, ExportFormat::Shutterstock,
                                    ExportFormat::Full};

QString columns_note(ExportFormat format)
{
    QString note =
        QStringLiteral("Columns: %1.").arg(CsvExport::header(format).join(QLatin1String(", ")));
    if (format == ExportFormat::AdobeStock)
        note += QStringLiteral(" More than %1 files or 1 MB are split into numbered files.")
                    .arg(QLocale(QLocale::English).toString(CsvExport::ADOBE_MAX_ROWS));
    return note;
}

// Full leaves the switch for the last return, which also gives a value outside the enumerators a
// name.
QString suggested_name(ExportFormat format)
{
    switch (format) {
    case ExportFormat::AdobeStock:
        return QStringLiteral("adobe-stock.csv");
    case ExportFormat::Shutterstock:
        return QStringLiteral("shutterstock.csv");
    case ExportFormat::Full:
        break;
    }
    return QStringLiteral("tessarin.csv");
}

} // namespace

// The widgets are made without a parent; the layouts and the stacked pages they are added to take
// them over. The rows are moved into the member, so the body has to read m_rows, as the parameter
// has been emptied.
ExportDialog::ExportDialog(std::vector<ExportRow> rows, const ExportScope &scope,
                           ExportFormat format, const QString &folder, QWidget *parent)
    : QDialog(parent)
    , format_box(new QComboBox)
    , scope_label(new QLabel)
    , problem_list(new QListWidget)
    , pages(new QStackedWidget)
    , m_rows(std::move(rows))
    , m_unread(scope.unread)
    , m_folder(folder)
{
    setWindowTitle(QStringLiteral("Export CSV"));
    // The dialog deletes itself once closed, so a pointer to it must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 380);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    // The first page: what is exported, and how.
    auto *choose = new QWidget;
    auto *choose_layout = new QVBoxLayout(choose);
    auto *form = new QFormLayout;
    // The enum value travels as the entry's data, so format() does not depend on the entry's text
    // or position.
    for (const ExportFormat f : FORMATS)
        format_box->addItem(CsvExport::format_name(f), int(f));
    format_box->setCurrentIndex(format_box->findData(int(format)));
    form->addRow(QStringLiteral("Format"), format_box);
    choose_layout->addLayout(form);
    m_columns = new QLabel;
    m_columns->setWordWrap(true);
    choose_layout->addWidget(m_columns);
    QString which = m_rows.empty()
                        ? QStringLiteral("No file to export: %1 never read.")
                              .arg(scope.unread == 1 ? QStringLiteral("the only one was")
                                                     : QStringLiteral("none of them was"))
                        : QStringLiteral("Exports %1.").arg(CsvExport::scope_text(scope));
    if (!m_rows.empty() && scope.unread > 0)
        which += scope.unread == 1 ? QStringLiteral(" 1 of them was never read and is left out.")
                                   : QStringLiteral(" %1 of them were never read and are left out.")
                                         .arg(QLocale(QLocale::English).toString(scope.unread));
    scope_label->setText(which);
    scope_label->setWordWrap(true);
    choose_layout->addWidget(scope_label);
    choose_layout->addStretch(1);
    auto *choose_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    export_button =
        choose_buttons->addButton(QStringLiteral("Export\u2026"), QDialogButtonBox::AcceptRole);
    export_button->setDefault(true);
    // With no rows the export cannot start, so the later steps can count on at least one.
    export_button->setEnabled(!m_rows.empty());
    choose_layout->addWidget(choose_buttons);
    pages->addWidget(choose);

    // The second page: the rows that break the agency's rules.
    auto *problems = new QWidget;
    auto *problems_layout = new QVBoxLayout(problems);
    m_problem_heading = new QLabel;
    m_problem_heading->setWordWrap(true);
    problems_layout->addWidget(m_problem_heading);
    problems_layout->addWidget(problem_list, 1);
    auto *problem_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    anyway_button =
        problem_buttons->addButton(QStringLiteral("Export anyway"), QDialogButtonBox::AcceptRole);
    problems_layout->addWidget(problem_buttons);
    pages->addWidget(problems);

    // Inside the constructor a bare "format" would name the parameter, hence this->. The first
    // call is made by hand because the box got its entry before the signal was connected.
    const auto show_columns = [this] { m_columns->setText(columns_note(this->format())); };
    show_columns();
    connect(format_box, &QComboBox::currentIndexChanged, this, show_columns);
    connect(export_button, &QPushButton::clicked, this, &ExportDialog::_check);
    connect(anyway_button, &QPushButton::clicked, this, &ExportDialog::_choose_target);
    connect(choose_buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
    connect(problem_buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
    connect(&m_building, &QFutureWatcher<std::vector<QByteArray>>::finished, this,
            &ExportDialog::_built);
    connect(&m_writing, &QFutureWatcher<ExportOutcome>::finished, this, &ExportDialog::_written);
}

// An agency other than the two with a format of their own gets the full format preselected. open()
// returns at once, so the caller has the dialog while the user is still choosing.
ExportDialog *ExportDialog::start(const std::vector<RowData> &rows, const std::vector<int> &shown,
                                  bool filtering, Agency agency, const QString &folder,
                                  QWidget *parent)
{
    const ExportScope scope = CsvExport::scope(rows, shown, filtering);
    const ExportFormat format = agency == Agency::AdobeStock     ? ExportFormat::AdobeStock
                                : agency == Agency::Shutterstock ? ExportFormat::Shutterstock
                                                                 : ExportFormat::Full;
    auto *dialog =
        new ExportDialog(CsvExport::export_rows(rows, scope.rows), scope, format, folder, parent);
    dialog->open();
    return dialog;
}

ExportFormat ExportDialog::format() const
{
    return ExportFormat(format_box->currentData().toInt());
}

// Cancel, Escape and the window's close button all end up here. While a worker builds or writes,
// the call does nothing and the dialog stays, since its slots must still receive the result.
void ExportDialog::reject()
{
    if (!m_building.isRunning() && !m_writing.isRunning())
        QDialog::reject();
}

void ExportDialog::_check()
{
    const std::vector<ExportProblem> problems = CsvExport::check(m_rows, format());
    if (problems.empty()) {
        _choose_target();
        return;
    }
    // A file may break several rules, so the heading counts distinct paths and not problems: three
    // problems in two of ten files read "2 of the 10 files".
    QSet<QString> files;
    problem_list->clear();
    for (const ExportProblem &problem : problems) {
        files.insert(problem.path);
        auto *item = new QListWidgetItem(CsvExport::problem_line(problem), problem_list);
        item->setToolTip(QDir::toNativeSeparators(problem.path));
    }
    m_problem_heading->setText(QStringLiteral("%1 of the %2 files break %3's rules:")
                                   .arg(files.size())
                                   .arg(m_rows.size())
                                   .arg(CsvExport::format_name(format())));
    anyway_button->setDefault(true);
    pages->setCurrentIndex(1);
}

// Reached straight from a check without problems, or from "Export anyway". Cancelling the file
// dialog emits no fileSelected, so the page stays as it was and the user can try again.
void ExportDialog::_choose_target()
{
    auto *files = new QFileDialog(this, QStringLiteral("Export CSV"), m_folder,
                                  QStringLiteral("CSV files (*.csv);;All files (*)"));
    files->setAttribute(Qt::WA_DeleteOnClose);
    files->setAcceptMode(QFileDialog::AcceptSave);
    files->setDefaultSuffix(QStringLiteral("csv"));
    files->selectFile(suggested_name(format()));
    connect(files, &QFileDialog::fileSelected, this, &ExportDialog::_write);
    files->open();
}

void ExportDialog::_write(const QString &target)
{
    // Nothing more to choose while the files are written.
    pages->setEnabled(false);
    emit target_chosen(target);
    // Holds just the chosen name until _built() replaces it with the final names. Setting it
    // afresh matters after a refused replacement, when it still holds the numbered ones.
    m_paths = {target};
    // The worker gets its own copies of the rows and the format, as widgets may only be read in
    // the GUI thread.
    m_building.setFuture(QtConcurrent::run(
        [rows = m_rows, format = format()] { return CsvExport::files(rows, format); }));
}

// How many files there are is known only now, from the built contents, so the final names and the
// question about replacing them have to wait until here.
void ExportDialog::_built()
{
    const int count = int(m_building.result().size());
    m_paths = CsvExport::file_paths(m_paths.first(), count);
    QStringList existing;
    for (const QString &path : std::as_const(m_paths)) {
        if (count > 1 && QFileInfo::exists(path))
            existing << QFileInfo(path).fileName();
    }
    // The file dialog asked about the name chosen, but not about the
    // numbered names a split writes instead.
    if (existing.isEmpty()) {
        _write_files();
        return;
    }
    const QString which =
        existing.size() == 1
            ? QStringLiteral("one of these names already exists")
            : QStringLiteral("%1 of these names already exist").arg(existing.size());
    // The last two texts go into one arg() call, so a file name containing "%3" is not taken for a
    // placeholder. With three files of which two exist, the text reads "split into 3 files, and 2
    // of these names already exist".
    auto *question = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Export CSV"),
        QStringLiteral("The export is split into %1 files, and %2:\n%3\n\nReplace them?")
            .arg(count)
            .arg(which, existing.join(QLatin1Char('\n'))),
        QMessageBox::Yes | QMessageBox::No, this);
    question->setDefaultButton(QMessageBox::No);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Any answer but Yes, Escape included, writes nothing and enables the pages again for another
    // target.
    connect(question, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Yes)
            _write_files();
        else
            pages->setEnabled(true);
    });
    question->open();
}

// The build's result stays in its watcher, so it can still be fetched after the user has taken
// time to answer the question.
void ExportDialog::_write_files()
{
    m_writing.setFuture(QtConcurrent::run([paths = m_paths, contents = m_building.result()] {
        return CsvExport::write(paths, contents);
    }));
}

// Closes the dialog whether or not the writing failed. The message belongs to the parent widget
// because a child of this dialog would be deleted along with it.
void ExportDialog::_written()
{
    const ExportOutcome outcome = m_writing.result();
    const bool failed = !outcome.failed.isEmpty();
    auto *note =
        new QMessageBox(failed ? QMessageBox::Warning : QMessageBox::Information,
                        failed ? QStringLiteral("Export failed") : QStringLiteral("Export"),
                        CsvExport::outcome_text(outcome, int(m_rows.size()), m_unread),
                        QMessageBox::Ok, parentWidget());
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->open();
    emit exported(outcome);
    accept();
}
