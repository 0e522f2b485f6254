#pragma once

#include "widgets/fieldtext.h"

#include <QPlainTextEdit>

class QLabel;

/// A plain text editor that never holds more than its limit and shows a live
/// "count/limit" counter near its lower right corner. In "chars" mode the
/// limit counts Unicode code points, in "tags" mode it counts tags.
///
/// Tab and Shift+Tab move the focus on, as in any form: the editor takes no
/// tab from the user. A tab in pasted, dropped or input-method text becomes a
/// space; a tab in a text set on the editor (read from a file) stays.
class CounterPlainTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    CounterPlainTextEdit(const QString &counter_mode, int max_value,
                         const QString &text = QString(), QWidget *parent = nullptr);

    /// Gives the editor a new limit, cuts its text if it now goes past it and
    /// refreshes the counter.
    void set_max_value(int value);

    /// Takes a new limit and text at once, as a new editor would: the text
    /// is set afresh, counted and, past the limit, cut.
    void show_text(const QString &text, int max_value);

    /// The text exactly as the editor holds it, every character kept (unlike
    /// toPlainText, which turns non-breaking spaces into spaces and line
    /// separators into line feeds); lines are joined with line feeds.
    QString text() const;

    QString mode() const { return counter_mode; }
    int limit() const { return max_value; }
    QLabel *counter() const { return counter_label; }
    /// Shows the counter in the warning colour: the value needs a look.
    void set_marked(bool marked);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool is_tags_mode() const;
    FieldText::Count counted() const;
    void _update_counter();
    void _position_counter();
    void _enforce_limit();

    QString counter_mode;
    int max_value;
    bool _enforcing = false;
    QLabel *counter_label;
};
