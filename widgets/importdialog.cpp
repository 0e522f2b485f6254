/*
 * Previews a CSV import and carries it out on request. The constructor builds the widgets around a
 * ready plan, and show_plan writes that plan into them. Each change of a mode or of the check box
 * runs update_summary, which tries the changes on the row list without making them; choosing
 * another reading makes a new plan first. modes() reads the choices back from the widgets, so the
 * preview and apply work from the same state.
 */
#include "widgets/importdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using Mode = MultiEdit::Mode;

// Fills the box with the modes of the field; one already filled for the
// same presence keeps the mode chosen.
void fill_mode_box(QComboBox *box, RowField field, bool in_file)
{
    // The enabled state doubles as the record of the last fill. The count is checked too, because
    // a new box is enabled yet empty.
    if (box->count() > 0 && box->isEnabled() == in_file)
        return;
    box->clear();
    box->setEnabled(in_file);
    if (!in_file) {
        // Nothing to import: the field stays as each row has it.
        box->addItem(QStringLiteral("Not in the file"), int(Mode::Keep));
        return;
    }
    // The first item added becomes the current one, so Replace is the default. The mode travels as
    // item data, which modes() reads back, so nothing depends on the labels.
    box->addItem(QStringLiteral("Replace"), int(Mode::Replace));
    if (field == RowField::Tags)
        box->addItem(QStringLiteral("Add"), int(Mode::Add));
    box->addItem(QStringLiteral("Keep"), int(Mode::Keep));
}

QString reading_text(const CsvTable &table, bool chosen)
{
    // `chosen` only matters for Windows-1252: it tells a reading the user picked from one the file
    // led to.
    QString encoding = table.encoding == CsvTable::Encoding::Windows1252
                           ? (chosen ? QStringLiteral("Windows-1252 throughout, as chosen")
                                     : QStringLiteral("not UTF-8, read as Windows-1252"))
                           : CsvRead::encoding_name(table.encoding);
    if (table.encoding == CsvTable::Encoding::Mixed) {
        // The first few name the place; the rest are counted.
        constexpr std::size_t NAMED = 5;
        const std::vector<int> &legacy = table.windows1252_lines;
        QStringList lines;
        for (std::size_t i = 0; i < std::min(legacy.size(), NAMED); ++i)
            lines << QString::number(legacy[i]);
        // Seven such lines give five numbers and "2 more"; that entry also counts in lines.size(),
        // which keeps the wording plural.
        if (legacy.size() > NAMED)
            lines << QStringLiteral("%1 more").arg(legacy.size() - NAMED);
        encoding = QStringLiteral("UTF-8, but line%1 %2 %3 not: read as Windows-1252")
                       .arg(lines.size() == 1 ? QString() : QStringLiteral("s"),
                            lines.join(QStringLiteral(", ")),
                            lines.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    return QStringLiteral("Encoding: %1 \u00b7 Values separated by: %2")
        .arg(encoding, CsvRead::delimiter_name(table.delimiter));
}

QString columns_text(const ImportPlan &plan)
{
    QString text = QStringLiteral("Columns: %1.").arg(plan.columns.used.join(QStringLiteral(", ")));
    if (!plan.columns.ignored.isEmpty())
        text += QStringLiteral(" Not imported: %1.")
                    .arg(plan.columns.ignored.join(QStringLiteral(", ")));
    if (plan.columns.description_is_title)
        text += QStringLiteral(" In Shutterstock's layout the Description is the title.");
    return text;
}

QListWidget *name_list()
{
    auto *list = new QListWidget;
    // A long list scrolls within this height instead of pushing the summary and buttons down.
    list->setMaximumHeight(110);
    return list;
}

void show_names(QListWidget *list, const QStringList &names)
{
    list->clear();
    list->addItems(names);
    list->setVisible(!names.isEmpty());
}

QString quoted(const QString &value)
{
    return QStringLiteral("\u201c%1\u201d").arg(value);
}

QString files(int count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

} // namespace

// The plan is expected to come from `table`, which is shown as the current reading. `rows` is kept
// by reference and must outlive the dialog. The widgets are made without a parent and get one when
// they join a layout.
ImportDialog::ImportDialog(const QString &file, const CsvTable &table, ImportPlan plan,
                           RowList &rows, std::optional<CsvTable> other_reading, QWidget *parent)
    : QDialog(parent)
    , reading(new QLabel)
    , read_as(new QComboBox)
    , differing_label(new QLabel)
    , differing(name_list())
    , columns(new QLabel)
    , matched(new QLabel)
    , unmatched_label(new QLabel)
    , unmatched(name_list())
    , ambiguous_label(new QLabel)
    , ambiguous(name_list())
    , mode_boxes{}
    , empty_clears(new QCheckBox(QStringLiteral("Empty cells clear the field")))
    , empty_note(new QLabel)
    , summary(new QLabel)
    , m_plan(std::move(plan))
    , m_rows(rows)
{
    setWindowTitle(QStringLiteral("Import CSV"));
    resize(620, 560);

    auto *layout = new QVBoxLayout(this);
    // The label is rich text, so a name with an ampersand or angle brackets must be escaped to
    // appear as written.
    auto *name =
        new QLabel(QStringLiteral("<b>%1</b>").arg(QFileInfo(file).fileName().toHtmlEscaped()));
    name->setToolTip(file);
    layout->addWidget(name);
    columns->setWordWrap(true);
    layout->addWidget(reading);

    // The choice of reading sits in a box of its own, owned by the dialog
    // and shown only when the file can be read two ways.
    auto *choice = new QWidget;
    auto *choice_layout = new QVBoxLayout(choice);
    choice_layout->setContentsMargins(0, 0, 0, 0);
    auto *read_as_row = new QFormLayout;
    read_as_row->addRow(QStringLiteral("Read as"), read_as);
    choice_layout->addLayout(read_as_row);
    choice_layout->addWidget(differing_label);
    choice_layout->addWidget(differing);
    layout->addWidget(choice);
    // Only now that the layout has given it a parent: a parentless widget made visible would open
    // as a window of its own.
    choice->setVisible(other_reading.has_value());
    // The order here matches the items of read_as, so an index in that box is also an index into
    // m_readings.
    m_readings.push_back(table);
    if (other_reading) {
        // Only the user knows whether the lines that read as UTF-8 were
        // meant so: each reading's letters are shown side by side.
        m_readings.push_back(std::move(*other_reading));
        read_as->addItem(
            QStringLiteral("UTF-8, and Windows-1252 for the lines that are not UTF-8"));
        read_as->addItem(QStringLiteral("Windows-1252 throughout"));
        const std::vector<CsvDifference> found = CsvRead::differences(m_readings[0], m_readings[1]);
        differing_label->setText(
            found.size() == 1
                ? QStringLiteral("1 line reads differently in the two:")
                : QStringLiteral("%1 lines read differently in the two:").arg(found.size()));
        QStringList lines;
        // The line number goes in first and the two texts together in one call, so a %3 within the
        // file's own text is not taken for a placeholder.
        for (const CsvDifference &difference : found)
            lines << QStringLiteral("Line %1: %2, or as Windows-1252: %3")
                         .arg(difference.line)
                         .arg(quoted(difference.first), quoted(difference.second));
        show_names(differing, lines);
    }
    layout->addWidget(columns);

    ambiguous_label->setToolTip(
        QStringLiteral("A name that several listed files have, or a file named on several lines."));
    for (QWidget *widget :
         {static_cast<QWidget *>(matched), static_cast<QWidget *>(unmatched_label),
          static_cast<QWidget *>(unmatched), static_cast<QWidget *>(ambiguous_label),
          static_cast<QWidget *>(ambiguous)})
        layout->addWidget(widget);

    auto *form = new QFormLayout;
    const char *const names[] = {"Title", "Description", "Tags"};
    for (const RowField field : ROW_FIELDS) {
        // The field's value is the index into the names, the boxes and the plan's columns alike,
        // so the names must keep the order of RowField.
        const auto f = std::size_t(field);
        mode_boxes[f] = new QComboBox;
        // Filled before the signal is connected: update_summary reads every box and uses
        // apply_button, and these are not all there yet. A negative column means the field is not
        // in the file.
        fill_mode_box(mode_boxes[f], field, m_plan.columns.fields[f] >= 0);
        form->addRow(QString::fromLatin1(names[f]), mode_boxes[f]);
        connect(mode_boxes[f], &QComboBox::currentIndexChanged, this,
                &ImportDialog::update_summary);
    }
    layout->addLayout(form);
    layout->addWidget(empty_clears);
    layout->addWidget(empty_note);
    connect(empty_clears, &QCheckBox::toggled, this, &ImportDialog::update_summary);
    summary->setWordWrap(true);
    summary->setObjectName(QStringLiteral("importSummary"));
    layout->addWidget(summary);
    layout->addStretch(1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    apply_button = buttons->button(QDialogButtonBox::Apply);
    apply_button->setText(QStringLiteral("Apply"));
    // Apply has a role for which the button box sends neither accepted nor rejected, so its click
    // is connected directly.
    connect(apply_button, &QPushButton::clicked, this, &ImportDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The plan names rows by their place in the list: should the list change
    // under it, it no longer holds.
    connect(&m_rows, &RowList::rows_renumbered, this, &QDialog::reject);
    connect(&m_rows, &RowList::cleared, this, &QDialog::reject);
    connect(read_as, &QComboBox::currentIndexChanged, this, &ImportDialog::choose_reading);
    show_plan();
}

void ImportDialog::choose_reading(int index)
{
    // Stopping at the current index also ends the call that setCurrentIndex below sets off when it
    // puts the box back.
    if (index < 0 || index >= int(m_readings.size()) || index == m_reading)
        return;
    // Made in a local, so a failed plan leaves the one shown untouched.
    ImportPlan plan = CsvImport::plan(m_readings[std::size_t(index)], m_rows.rows(),
                                      CsvImport::names_ignore_case());
    if (!plan.error.isEmpty()) {
        // The other reading cannot be imported (its header no longer names
        // the columns): the one shown stays.
        read_as->setCurrentIndex(m_reading);
        summary->setText(
            QStringLiteral("Read that way, nothing could be imported: %1").arg(plan.error));
        return;
    }
    // Set before show_plan, which picks the reading to describe by it.
    m_reading = index;
    m_plan = std::move(plan);
    show_plan();
}

void ImportDialog::show_plan()
{
    // Index 0 is how the file was first read; a higher one comes from a choice in read_as.
    reading->setText(reading_text(m_readings[std::size_t(m_reading)], m_reading > 0));
    columns->setText(columns_text(m_plan));
    matched->setText(
        QStringLiteral("Matched by %1: %2")
            .arg(m_plan.by_path ? QStringLiteral("full path") : QStringLiteral("file name"),
                 files(int(m_plan.matched.size()))));
    unmatched_label->setText(
        QStringLiteral("Not in the list: %1").arg(files(int(m_plan.unmatched.size()))));
    show_names(unmatched, m_plan.unmatched);
    ambiguous_label->setText(
        QStringLiteral("Ambiguous, not imported: %1").arg(int(m_plan.ambiguous.size())));
    show_names(ambiguous, m_plan.ambiguous);
    for (const RowField field : ROW_FIELDS) {
        const auto f = std::size_t(field);
        // Clearing and refilling a box changes its index several times, and update_summary would
        // then read half-filled boxes. It runs once after the loop instead.
        const QSignalBlocker quiet(mode_boxes[f]);
        fill_mode_box(mode_boxes[f], field, m_plan.columns.fields[f] >= 0);
    }
    update_summary();
}

ImportModes ImportDialog::modes() const
{
    ImportModes modes;
    // A box without a current item would give 0 here, so fill_mode_box leaves each with at least
    // one.
    for (std::size_t f = 0; f < modes.modes.size(); ++f)
        modes.modes[f] = Mode(mode_boxes[f]->currentData().toInt());
    modes.empty_clears = empty_clears->isChecked();
    return modes;
}

void ImportDialog::update_summary()
{
    const ImportModes chosen = modes();
    empty_note->setText(chosen.empty_clears
                            ? QStringLiteral("An empty cell clears the field it stands for.")
                            : QStringLiteral("An empty cell leaves the row's value as it is."));
    // Works out the changes from the plan, the modes and the current rows, then has the list count
    // them; the text and the Apply button both follow from that count.
    const RowList::TextsOutcome outcome =
        m_rows.preview_texts(CsvImport::changes(m_plan, chosen, m_rows.rows()));
    if (outcome.rows == 0) {
        summary->setText(QStringLiteral("Nothing changes: every matched file holds these values."));
    } else {
        // Three files with five changed fields read "Changes 3 files (5 fields)."
        QString text =
            QStringLiteral("Changes %1 (%2 %3).")
                .arg(files(outcome.rows))
                .arg(outcome.fields)
                .arg(outcome.fields == 1 ? QStringLiteral("field") : QStringLiteral("fields"));
        if (outcome.over > 0)
            text += outcome.over == 1
                        ? QStringLiteral(" 1 value goes past its limit: it is kept whole and "
                                         "marked, and Save writes it shortened.")
                        : QStringLiteral(" %1 values go past their limits: they are kept whole "
                                         "and marked, and Save writes them shortened.")
                              .arg(outcome.over);
        summary->setText(text);
    }
    apply_button->setEnabled(outcome.rows > 0);
}

void ImportDialog::apply()
{
    // The outcome is kept in a local, so the dialog can close first and receivers of imported()
    // find it already hidden.
    const RowList::TextsOutcome outcome = CsvImport::apply(m_rows, m_plan, modes());
    accept();
    emit imported(outcome);
}
