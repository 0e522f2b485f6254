#pragma once

#include "core/findreplace.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RowView;

/// Finds a text in the titles and descriptions, or a tag in the tags, of the
/// rows it works on and puts another in its place, as one step of the
/// list's undo history. It works on the checked rows (among those shown while
/// a search or filter is on), or on all of them when none is checked, and
/// says which. Before Apply it says what would change, and what would be cut
/// to a limit, as the user types. Meant to be opened with open().
class FindReplaceDialog final : public QDialog
{
    Q_OBJECT

public:
    FindReplaceDialog(RowList &rows, const RowView &view, QWidget *parent = nullptr);

    ReplaceQuery query() const;
    const ReplacePlan &plan() const { return m_plan; }

    QLineEdit *const find_edit;
    QLineEdit *const replace_edit;
    /// Where to look, in RowField order.
    QCheckBox *const titles_box;
    QCheckBox *const descriptions_box;
    QCheckBox *const tags_box;
    QCheckBox *const whole_words_box;
    QCheckBox *const match_case_box;
    /// "In 12 checked rows".
    QLabel *const scope_label;
    /// "Changes 16 rows: 3 titles, 16 tags".
    QLabel *const preview_label;
    /// "2 titles would be cut to the limit"; hidden when nothing would be.
    QLabel *const cut_label;
    QPushButton *apply_button = nullptr;

signals:
    /// The replacement was made; what set_texts reports of it.
    void applied(const RowList::TextsOutcome &outcome);

private:
    /// Plans the replacement again over the rows as they are now.
    void update_preview();
    void apply();

    RowList &m_rows;
    const RowView &m_view;
    ReplacePlan m_plan;
    /// The list changed since the plan was made.
    bool m_stale = false;
};
