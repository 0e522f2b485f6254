#pragma once

#include <QString>

#include <vector>

class CheckBoxHeader;
class FilterBar;
class ListCount;
class MarksLegend;
class RowView;
class LoadingIndicator;
class LoadingSpinner;
class QAction;
class QLabel;
class QMainWindow;
class QPushButton;
class QShortcut;
class QTimer;
class QUndoCommand;
class RowList;
class RowTable;
class SpellChecker;
class TagIndex;

/// The widgets of the main window and their layout: the command buttons above,
/// the image list, and the footer with a job's progress and its Stop button.
/// The window owns one set and wires the commands itself; what the widgets do
/// among themselves (sorting from the header, undo keys, the row height) is
/// wired here.
class MainWidgets final
{
public:
    MainWidgets() = default;
    // The wiring made by build() refers to this very set.
    MainWidgets(const MainWidgets &) = delete;
    MainWidgets &operator=(const MainWidgets &) = delete;

    QPushButton *add_file_btn = nullptr;
    QPushButton *add_dir_btn = nullptr;
    QPushButton *clear_list_btn = nullptr;
    QPushButton *multi_edit_btn = nullptr;
    /// Find and Replace over the checked rows (or all), as Ctrl+H does.
    QPushButton *replace_btn = nullptr;
    /// Titles, descriptions and tags from a CSV file, matched by file name;
    /// enabled while the window is idle and files are listed.
    QPushButton *import_csv_btn = nullptr;
    /// The rows' texts to a CSV file in an agency's layout or in full;
    /// enabled while the window is idle and files are listed.
    QPushButton *export_csv_btn = nullptr;
    QPushButton *settings_btn = nullptr;
    QPushButton *save_btn = nullptr;
    QLabel *exiftool_status = nullptr;
    /// Search, quick filter, order and row height, above the list.
    FilterBar *filter_bar = nullptr;
    /// The rows the table shows and their order.
    RowView *view = nullptr;
    RowTable *table = nullptr;
    CheckBoxHeader *_select_all_header = nullptr;
    QLabel *brand_link = nullptr;
    LoadingIndicator *loading = nullptr;
    LoadingSpinner *loading_spinner = nullptr;
    QLabel *loading_percent = nullptr;
    QPushButton *stop_btn = nullptr;
    /// What the last addition did, or why a drop was refused; its tooltip
    /// names the files.
    QLabel *status_note = nullptr;
    /// "500 files · 12 shown · 3 checked · 2 unsaved".
    ListCount *list_count = nullptr;
    /// "What the marks mean": the legend of the fields' marks.
    MarksLegend *marks_legend = nullptr;
    QLabel *version_label = nullptr;
    QTimer *spinner_timer = nullptr;
    /// Ctrl+S, enabled with the Save button.
    QShortcut *save_shortcut = nullptr;
    /// Undo and redo of the list, with the platform's keys and Ctrl+Shift+Z.
    QAction *undo_action = nullptr;
    QAction *redo_action = nullptr;
    /// Ctrl+F: to the search field.
    QAction *find_action = nullptr;
    /// The tags of every row, which the tags editors complete from.
    TagIndex *tag_index = nullptr;
    /// The window's spell checker, for the row editors and Multi Edit's; the
    /// window gives it its language and the user's word list.
    SpellChecker *spelling = nullptr;
    /// Ctrl+H: Find and Replace.
    QAction *replace_action = nullptr;

    /// The rows the header's box, multi edit and removal act on: those shown
    /// while a search or filter is on, else null (every row).
    const std::vector<int> *acted_on(std::vector<int> &shown) const;
    /// Shows a short note in the footer of what the last operation did, with
    /// the files it is about in its tooltip.
    void show_note(const QString &text, const QString &details = QString());
    /// The same for an operation that is the latest step of the list's undo
    /// history: the note goes while that step is undone and comes back when
    /// it is redone.
    void show_step_note(const QString &text, const QString &details = QString());
    /// Scrolls the list to the row and selects it; when the search or filter
    /// hides it, the footer says so instead.
    void go_to_row(int row);

    /// Builds the widgets as the window's central widget, its Save shortcut
    /// and its undo actions; the table shows `rows` and the footer ends with
    /// `version`.
    void build(QMainWindow *window, RowList &rows, const QString &version);
    /// Enables the commands for an idle window or a running job; adding and
    /// saving wait for the start-up search for ExifTool as well.
    void enable_commands(bool idle, bool exiftool_known);

private:
    /// The footer's note follows the undo history to `index`.
    void _follow_undo(int index);

    RowList *m_rows = nullptr;
    /// The step a note is about, and the history's index just after it;
    /// null for a note about no step.
    const QUndoCommand *m_note_step = nullptr;
    int m_note_index = 0;
    QString m_note_text;
    QString m_note_details;
};
