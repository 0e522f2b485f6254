#include "widgets/importdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Mode = MultiEdit::Mode;

QComboBox *mode_box(RowField field, bool in_file)
{
    auto *box = new QComboBox;
    if (!in_file) {
        // Nothing to import: the field stays as each row has it.
        box->addItem(QStringLiteral("Not in the file"), int(Mode::Keep));
        box->setEnabled(false);
        return box;
    }
    box->addItem(QStringLiteral("Replace"), int(Mode::Replace));
    if (field == RowField::Tags)
        box->addItem(QStringLiteral("Add"), int(Mode::Add));
    box->addItem(QStringLiteral("Keep"), int(Mode::Keep));
    return box;
}

QString reading_text(const CsvTable &table)
{
    QString encoding = table.encoding == CsvTable::Encoding::Windows1252
                           ? QStringLiteral("not UTF-8, read as Windows-1252")
                           : CsvRead::encoding_name(table.encoding);
    if (table.encoding == CsvTable::Encoding::Mixed) {
        // The first few name the place; the rest are counted.
        constexpr std::size_t NAMED = 5;
        const std::vector<int> &legacy = table.windows1252_lines;
        QStringList lines;
        for (std::size_t i = 0; i < std::min(legacy.size(), NAMED); ++i)
            lines << QString::number(legacy[i]);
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

QListWidget *name_list(const QStringList &names)
{
    auto *list = new QListWidget;
    list->addItems(names);
    list->setMaximumHeight(110);
    list->setVisible(!names.isEmpty());
    return list;
}

QString files(int count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

} // namespace

ImportDialog::ImportDialog(const QString &file, const CsvTable &table, ImportPlan plan,
                           RowList &rows, QWidget *parent)
    : QDialog(parent)
    , reading(new QLabel(reading_text(table)))
    , columns(new QLabel(columns_text(plan)))
    , matched(new QLabel)
    , unmatched_label(new QLabel)
    , unmatched(name_list(plan.unmatched))
    , ambiguous_label(new QLabel)
    , ambiguous(name_list(plan.ambiguous))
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
    auto *name =
        new QLabel(QStringLiteral("<b>%1</b>").arg(QFileInfo(file).fileName().toHtmlEscaped()));
    name->setToolTip(file);
    layout->addWidget(name);
    columns->setWordWrap(true);
    for (QLabel *label : {reading, columns})
        layout->addWidget(label);

    matched->setText(
        QStringLiteral("Matched by %1: %2")
            .arg(m_plan.by_path ? QStringLiteral("full path") : QStringLiteral("file name"),
                 files(int(m_plan.matched.size()))));
    unmatched_label->setText(
        QStringLiteral("Not in the list: %1").arg(files(int(m_plan.unmatched.size()))));
    ambiguous_label->setText(
        QStringLiteral("Ambiguous, not imported: %1").arg(int(m_plan.ambiguous.size())));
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
        const auto f = std::size_t(field);
        mode_boxes[f] = mode_box(field, m_plan.columns.fields[f] >= 0);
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
    connect(apply_button, &QPushButton::clicked, this, &ImportDialog::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The plan names rows by their place in the list: should the list change
    // under it, it no longer holds.
    connect(&m_rows, &RowList::rows_renumbered, this, &QDialog::reject);
    connect(&m_rows, &RowList::cleared, this, &QDialog::reject);
    update_summary();
}

ImportModes ImportDialog::modes() const
{
    ImportModes modes;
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
    const RowList::TextsOutcome outcome =
        m_rows.preview_texts(CsvImport::changes(m_plan, chosen, m_rows.rows()));
    if (outcome.rows == 0) {
        summary->setText(QStringLiteral("Nothing changes: every matched file holds these values."));
    } else {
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
    const RowList::TextsOutcome outcome = CsvImport::apply(m_rows, m_plan, modes());
    accept();
    emit imported(outcome);
}
