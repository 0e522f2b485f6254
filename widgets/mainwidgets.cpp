#include "widgets/mainwidgets.h"

#include "core/rowlist.h"
#include "core/rowview.h"
#include "core/spellchecker.h"
#include "core/tagindex.h"
#include "widgets/checkboxheader.h"
#include "widgets/filterbar.h"
#include "widgets/flowlayout.h"
#include "widgets/listcount.h"
#include "widgets/loadingindicator.h"
#include "widgets/loadingspinner.h"
#include "widgets/markslegend.h"
#include "widgets/rowtable.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
constexpr int ROW_HEIGHT = 76;

// The header's sections and the orders they sort by; the first holds the
// check box, and the thumbnail's stands for the file name under it.
SortKey key_of_section(int section)
{
    switch (section) {
    case 1:
        return SortKey::FileName;
    case 2:
        return SortKey::Title;
    case 3:
        return SortKey::Description;
    case 4:
        return SortKey::TagCount;
    default:
        return SortKey::ListOrder;
    }
}

int section_of_key(SortKey key)
{
    for (int section = 1; section < 5; ++section) {
        if (key_of_section(section) == key)
            return section;
    }
    return -1;
}

// The row check boxes are picked out by name in one sheet on the table rather
// than given sheets of their own: a widget with a sheet of its own gets a
// style object of its own, which costs time and memory for each.
const char ROW_WIDGETS_STYLE[] =
    "QCheckBox#rowCheckBox { background: transparent; margin-left: 10px; margin-right: 10px; }\n"
    // The unsaved mark takes its room from the left margin, so that the box
    // does not move or get clipped when a row gains or loses it.
    "QCheckBox#rowCheckBox[unsaved=\"true\"] { margin-left: 3px; border-left: 3px solid #b48cff; "
    "padding-left: 4px; }";

const char BRAND_LINK[] = "<a href=\"https://varnel.com/?utm_source=tessarin\" "
                          "style=\"color: #b48cff; text-decoration: none;\">Tessarin by Varnel</a>";
} // namespace

void MainWidgets::build(QMainWindow *window, RowList &rows, const QString &version)
{
    m_rows = &rows;
    auto *central = new QWidget;
    window->setCentralWidget(central);
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(10);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    add_file_btn = new QPushButton(QStringLiteral("Add File"));
    add_dir_btn = new QPushButton(QStringLiteral("Add Directory"));
    clear_list_btn = new QPushButton(QStringLiteral("Clear List"));
    multi_edit_btn = new QPushButton(QStringLiteral("Multi Edit"));
    replace_btn = new QPushButton(QStringLiteral("Find and Replace"));
    replace_btn->setToolTip(QStringLiteral("Replace a text or a tag in the checked rows (Ctrl+H)"));
    import_csv_btn = new QPushButton(QStringLiteral("Import CSV"));
    import_csv_btn->setToolTip(
        QStringLiteral("Take titles, descriptions and tags from a CSV file, matched by file name"));
    export_csv_btn = new QPushButton(QStringLiteral("Export CSV"));
    export_csv_btn->setToolTip(QStringLiteral(
        "Write file names, titles, descriptions and tags to a CSV file for a stock agency"));
    settings_btn = new QPushButton(QStringLiteral("\u2699"));
    settings_btn->setFixedSize(48, 38);
    save_btn = new QPushButton(QStringLiteral("Save"));
    // ExifTool's start can take seconds: until the search answers, the label
    // says it is looking rather than nothing, or a verdict it does not have.
    exiftool_status = new QLabel(QStringLiteral("ExifTool: checking\u2026"));
    exiftool_status->setToolTip(QStringLiteral("Looking for ExifTool in the local tools folder."));
    // The commands go on in a second line when the window is too narrow
    // for one, each button keeping its whole label; the status and Save stay
    // at the right of the first.
    auto *commands = new FlowLayout(8);
    for (QPushButton *b : {add_file_btn, add_dir_btn, clear_list_btn, multi_edit_btn, replace_btn,
                           import_csv_btn, export_csv_btn, settings_btn})
        commands->addWidget(b);
    controls->addLayout(commands, 1);
    auto *saving = new QHBoxLayout;
    saving->setSpacing(8);
    saving->addWidget(exiftool_status);
    saving->addWidget(save_btn);
    controls->addLayout(saving);
    controls->setAlignment(saving, Qt::AlignTop);
    root->addLayout(controls);

    view = new RowView(rows, window);
    filter_bar = new FilterBar(*view);
    root->addWidget(filter_bar);

    table = new RowTable(rows, *view);
    tag_index = new TagIndex(rows, window);
    table->set_tag_source(tag_index);
    spelling = new SpellChecker(SpellChecker::default_folders(), window);
    table->set_spell_checker(spelling);
    _select_all_header = new CheckBoxHeader(Qt::Horizontal, table);
    table->setHorizontalHeader(_select_all_header);
    table->setHorizontalHeaderLabels({QString(), QStringLiteral("Thumbnail"),
                                      QStringLiteral("Title"), QStringLiteral("Description"),
                                      QStringLiteral("Tags")});
    table->verticalHeader()->setVisible(false);
    // Every row is this tall: as the default, a new row needs no resize of its
    // own, which would lay the table out once more.
    table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    // However small the window, the list keeps room for its header and a row.
    table->setMinimumHeight(2 * ROW_HEIGHT);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->setShowGrid(false);
    table->setStyleSheet(QString::fromLatin1(ROW_WIDGETS_STYLE));
    RowTable::lay_out_columns(table);
    const char *const sorts[] = {nullptr, "Click to sort by file name", "Click to sort by title",
                                 "Click to sort by description",
                                 "Click to sort by the number of tags"};
    for (int column = 1; column < 5; ++column)
        table->horizontalHeaderItem(column)->setToolTip(QString::fromLatin1(sorts[column]));
    root->addWidget(table, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(2, 2, 2, 0);
    brand_link = new QLabel(QString::fromLatin1(BRAND_LINK));
    brand_link->setTextFormat(Qt::RichText);
    brand_link->setOpenExternalLinks(true);
    loading = new LoadingIndicator(window);
    loading_spinner = loading->spinner;
    loading_percent = loading->count;
    spinner_timer = loading->timer;
    // Ends a running intake or save after the files in progress.
    stop_btn = new QPushButton(QStringLiteral("Stop"));
    stop_btn->setObjectName(QStringLiteral("stopButton"));
    // The footer keeps its height whether or not a job runs, so the table
    // does not jump when one starts.
    QSizePolicy keeps_room = stop_btn->sizePolicy();
    keeps_room.setRetainSizeWhenHidden(true);
    stop_btn->setSizePolicy(keeps_room);
    stop_btn->hide();
    status_note = new QLabel;
    status_note->setObjectName(QStringLiteral("statusNote"));
    // A long note takes the room the footer has, never more: the window
    // keeps its width, and the tooltip holds the whole of it.
    status_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    list_count = new ListCount(rows, *view);
    version_label = new QLabel(version);
    footer->addWidget(brand_link, 0, Qt::AlignLeft);
    footer->addSpacing(8);
    footer->addWidget(loading_spinner, 0, Qt::AlignLeft);
    footer->addSpacing(4);
    footer->addWidget(loading_percent, 0, Qt::AlignLeft);
    footer->addSpacing(8);
    footer->addWidget(stop_btn, 0, Qt::AlignLeft);
    footer->addSpacing(8);
    // The note takes the footer's free room, so a long one never widens the window.
    footer->addWidget(status_note, 1);
    marks_legend = new MarksLegend;
    footer->addWidget(marks_legend, 0, Qt::AlignRight);
    footer->addSpacing(16);
    footer->addWidget(list_count, 0, Qt::AlignRight);
    footer->addSpacing(16);
    footer->addWidget(version_label, 0, Qt::AlignRight);
    root->addLayout(footer);

    save_shortcut = new QShortcut(QKeySequence::Save, window);

    // An editor with typing of its own to undo takes these keys first (see
    // CounterPlainTextEdit).
    undo_action = new QAction(QStringLiteral("Undo"), window);
    undo_action->setShortcuts(QKeySequence::Undo);
    redo_action = new QAction(QStringLiteral("Redo"), window);
    QList<QKeySequence> redo_keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence shift_z(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (!redo_keys.contains(shift_z))
        redo_keys << shift_z;
    redo_action->setShortcuts(redo_keys);
    find_action = new QAction(QStringLiteral("Find"), window);
    find_action->setShortcuts(QKeySequence::Find);
    replace_action = new QAction(QStringLiteral("Find and Replace"), window);
    replace_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    window->addActions({undo_action, redo_action, find_action, replace_action});
    QObject::connect(find_action, &QAction::triggered, filter_bar, &FilterBar::focus_search);
    // Undo works on the list, never on files; typing is one step once the
    // editor loses the focus.
    QObject::connect(undo_action, &QAction::triggered, &rows, &RowList::undo);
    QObject::connect(redo_action, &QAction::triggered, &rows, &RowList::redo);
    QObject::connect(qApp, &QApplication::focusChanged, &rows, &RowList::end_typing);
    QObject::connect(&rows.undo_stack(), &QUndoStack::indexChanged, status_note,
                     [this](int index) { _follow_undo(index); });
    QObject::connect(&rows, &RowList::change_refused, status_note,
                     [this](const QString &why) { show_note(why); });
    QObject::connect(
        &rows, &RowList::steps_left_fields, status_note, [this](int left, bool undoing) {
            show_note(QStringLiteral("%1 left %2 as %3: changed since by a Save, a "
                                     "reading or a later edit")
                          .arg(undoing ? QStringLiteral("Undo") : QStringLiteral("Redo"),
                               left == 1 ? QStringLiteral("1 field")
                                         : QStringLiteral("%1 fields").arg(left),
                               left == 1 ? QStringLiteral("it is") : QStringLiteral("they are")));
        });

    QObject::connect(_select_all_header, &CheckBoxHeader::sort_requested, view,
                     [this](int section, Qt::SortOrder order) {
                         view->set_sort(key_of_section(section), order);
                     });
    QObject::connect(view, &RowView::sort_changed, _select_all_header, [this] {
        _select_all_header->set_sort_section(section_of_key(view->sort_key()), view->sort_order());
    });
    QObject::connect(filter_bar, &FilterBar::row_height_chosen, table, &RowTable::set_row_height);
}

const std::vector<int> *MainWidgets::acted_on(std::vector<int> &shown) const
{
    if (!view->filtering())
        return nullptr;
    shown = view->shown_in_list_order();
    return &shown;
}

void MainWidgets::show_note(const QString &text, const QString &details)
{
    m_note_step = nullptr;
    status_note->setText(text);
    status_note->setToolTip(details);
}

void MainWidgets::show_step_note(const QString &text, const QString &details)
{
    show_note(text, details);
    const QUndoStack &history = m_rows->undo_stack();
    m_note_index = history.index();
    m_note_step = m_note_index > 0 ? history.command(m_note_index - 1) : nullptr;
    m_note_text = text;
    m_note_details = details;
}

void MainWidgets::_follow_undo(int index)
{
    if (!m_note_step)
        return;
    const QUndoStack &history = m_rows->undo_stack();
    // A new step in the undone one's place: the note's step is gone for good.
    if (m_note_index > history.count() || history.command(m_note_index - 1) != m_note_step) {
        m_note_step = nullptr;
        return;
    }
    const bool done = index >= m_note_index;
    status_note->setText(done ? m_note_text : QString());
    status_note->setToolTip(done ? m_note_details : QString());
}

void MainWidgets::go_to_row(int row)
{
    const int place = view->place_of(row);
    if (place < 0) {
        show_note(QStringLiteral("%1 is hidden by the search or filter: clear them to see its row.")
                      .arg(QFileInfo(m_rows->at(row).path).fileName()));
        return;
    }
    table->show_row(row);
    table->selectRow(place);
}

void MainWidgets::enable_commands(bool idle, bool exiftool_known)
{
    // A command that would change the list or the files while a job works
    // on them is not refused with a box: it cannot be given at all.
    for (QPushButton *button : {clear_list_btn, multi_edit_btn, replace_btn, settings_btn})
        button->setEnabled(idle);
    replace_action->setEnabled(idle);
    // Adding and saving need the answer of the start-up search for ExifTool.
    for (QPushButton *button : {add_file_btn, add_dir_btn, save_btn})
        button->setEnabled(idle && exiftool_known);
    save_shortcut->setEnabled(idle && exiftool_known);
    undo_action->setEnabled(idle);
    redo_action->setEnabled(idle);
    table->remove_action()->setEnabled(idle);
    stop_btn->setVisible(!idle);
}
