#pragma once

#include "core/fieldtext.h"
#include "widgets/fieldmarks.h"

#include <QPlainTextEdit>

#include <utility>
#include <vector>

class QCompleter;
class QLabel;
class QMouseEvent;
class QStringListModel;
class TagIndex;

/// A plain text editor that keeps typing within its limit and shows a live
/// "count/limit" counter near its lower right corner. In "chars" mode the
/// limit counts Unicode code points, in "tags" mode it counts tags. A text
/// the program gives it past the limit (read from a file, or under a lower
/// limit) is shown whole: the user may shorten it, never lengthen it.
///
/// The text keeps clear of the counter: it wraps before a column on the right
/// as wide as the counter at the limit, and a press in that column (on the
/// counter too) goes to the text as if made right of the line.
///
/// Tab and Shift+Tab move the focus on, as in any form: the editor takes no
/// tab from the user. A tab in pasted, dropped or input-method text becomes a
/// space; a tab in a text set on the editor (read from a file) stays.
///
/// A tags editor given a tag source offers, while a tag is typed, the tags
/// of the list that start with it; Return, Enter or Tab takes the one
/// highlighted, Escape closes the offer.
///
/// It marks what needs a look (see FieldMark): the counter warns of what
/// Save will do something about and notes what it leaves alone, a badge
/// beside it shows the marks' symbols, and the tooltip names each in plain
/// words. It sees in its text a value past the limit, a full field, too few
/// tags and repeated tags, which it underlines after their first; the row
/// tells it the rest.
class CounterPlainTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    CounterPlainTextEdit(const QString &counter_mode, int max_value,
                         const QString &text = QString(), QWidget *parent = nullptr);

    /// Gives the editor a new limit and refreshes the counter; the text stays.
    void set_max_value(int value);

    /// Takes a new limit and text at once, as a new editor would: the text
    /// is set afresh and counted, whole even past the limit.
    void show_text(const QString &text, int max_value);

    /// The text exactly as the editor holds it, every character kept (unlike
    /// toPlainText, which turns non-breaking spaces into spaces and line
    /// separators into line feeds); lines are joined with line feeds.
    QString text() const;

    QString mode() const { return counter_mode; }
    int limit() const { return max_value; }
    QLabel *counter() const { return counter_label; }
    /// The symbols of the counter's marks, beside it; hidden without any.
    QLabel *badge() const { return mark_badge; }

    /// A mark the row knows of and the editor cannot see in its text, with
    /// what the field holds for it (shown under the mark's name).
    using RowMark = std::pair<FieldMark, QString>;
    /// Takes the row's marks; `lead` opens the tooltip (the file's path).
    void set_row_marks(const QString &lead, const std::vector<RowMark> &marks);
    /// Whether Save writes the field: a text past the limit in a field it
    /// leaves alone (its file was never read) is no warning.
    void set_written(bool written);
    /// The text holds misspelled words; the spell checker says so. They are
    /// underlined, never shown on the counter.
    void set_misspelled(bool misspelled);
    /// The fewest tags the chosen agency takes: a tags editor holding fewer
    /// notes it on its counter. 0: no such minimum.
    void set_min_tags(int min_tags);
    /// Every mark the field shows, on the counter and in the text.
    FieldMarkSet marks() const { return m_marks; }
    /// The counter warns: Save will do something about the field.
    bool marked() const;

    /// In "tags" mode, completes tags as they are typed from the tags of
    /// `source`, which must outlive the editor; null stops it.
    void set_tag_source(const TagIndex *source);
    /// The completer offering tags; null without a tag source.
    QCompleter *completer() const { return m_completer; }
    /// Most tags offered at once.
    static constexpr int MAX_OFFERED = 10;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool is_tags_mode() const;
    FieldText::Count counted() const;
    int counted_text(const QString &text) const;
    void _update_counter();
    void _position_counter();
    /// The counter at its widest for the limit, so that the text does not
    /// wrap anew as the count grows.
    int _counter_column_width() const;
    /// The room the badge of the marks takes left of the counter; 0 while
    /// it is hidden.
    int _badge_width() const;
    /// Hands a press in the counter's column, and the drag or release that
    /// follows it, to the text; false for any other mouse event.
    bool _forward_to_text(QMouseEvent *event);
    void _enforce_limit();
    /// Offers the tags that complete the one typed at the cursor, or
    /// closes the offer when there are none.
    void _update_completion();
    /// Handles a key while tags are offered; false: the key goes on as usual.
    bool _completion_key(QKeyEvent *event);
    /// The tag takes the place of the one typed at the cursor.
    void _take_completion(const QString &tag);
    /// Underlines repeated tags, gives the counter the look of the marks
    /// and the editor the tooltip naming them.
    void _show_marks(int count);

    QString counter_mode;
    int max_value;
    bool _enforcing = false;
    /// The most the text may count: the limit, or what a text given past it
    /// counts, down to what the user has shortened it to since.
    int m_ceiling = 0;
    /// A press in the counter's column went to the text; until its button
    /// is released, the mouse follows it there.
    bool _forwarding = false;
    QLabel *counter_label;
    QLabel *mark_badge;
    const TagIndex *m_tag_source = nullptr;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_offered = nullptr;
    QString m_lead;
    std::vector<RowMark> m_row_marks;
    bool m_written = true;
    bool m_misspelled = false;
    int m_min_tags = 0;
    FieldMarkSet m_marks;
};
