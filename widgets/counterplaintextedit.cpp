#include "widgets/counterplaintextedit.h"

#include "widgets/tagrules.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

bool is_surrogate_pair_at(const QString &text, int index)
{
    return text.at(index).isHighSurrogate() && index + 1 < text.size() &&
           text.at(index + 1).isLowSurrogate();
}

/// Number of Unicode code points; a character outside the BMP counts once.
int code_point_count(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); i += is_surrogate_pair_at(text, i) ? 2 : 1)
        ++count;
    return count;
}

/// The first `count` code points of the text, never splitting a surrogate pair.
QString first_code_points(const QString &text, int count)
{
    int end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += is_surrogate_pair_at(text, end) ? 2 : 1;
    return text.left(end);
}

/// Comma and semicolon are recognised by the text the key produces, so they
/// follow the keyboard layout; Return and Enter by their key code.
bool is_delimiter_key(const QKeyEvent *event)
{
    const QString text = event->text();
    return text == QLatin1String(",") || text == QLatin1String(";") ||
           event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

CounterPlainTextEdit::CounterPlainTextEdit(const QString &counter_mode, int max_value,
                                           const QString &text, QWidget *parent)
    : QPlainTextEdit(text, parent)
    , counter_mode(counter_mode)
    , max_value(max_value)
    , counter_label(new QLabel(this))
{
    counter_label->setObjectName(QStringLiteral("counterLabel"));
    counter_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QPlainTextEdit::textChanged, this, &CounterPlainTextEdit::_update_counter);
    // The initial text was set before the connection, so this first update is
    // what cuts an initial text that goes past the limit.
    _update_counter();
}

void CounterPlainTextEdit::set_max_value(int value)
{
    max_value = value;
    _enforce_limit();
    // Without a cut nothing else refreshes the label, and it must show the new limit.
    _update_counter();
}

QString CounterPlainTextEdit::text() const
{
    // toPlainText() would turn non-breaking spaces into plain ones and a line
    // separator (U+2028) into a line feed; the raw text keeps every character
    // and only marks the breaks between lines, which are line feeds.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

void CounterPlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (is_tags_mode() && is_delimiter_key(event) && !textCursor().hasSelection() &&
        count_tags(text()) >= max_value) {
        event->accept();
        return;
    }
    const bool line_break = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (line_break && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift+Return would insert a line separator (U+2028), which other
        // programs do not take for a line break: every typed break is a new
        // line, saved as a line feed.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CounterPlainTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    _position_counter();
}

bool CounterPlainTextEdit::is_tags_mode() const
{
    return counter_mode == QLatin1String("tags");
}

int CounterPlainTextEdit::current_count() const
{
    const QString current = text();
    return is_tags_mode() ? count_tags(current) : code_point_count(current);
}

void CounterPlainTextEdit::_update_counter()
{
    _enforce_limit();
    counter_label->setText(QStringLiteral("%1/%2").arg(current_count()).arg(max_value));
    counter_label->adjustSize();
    _position_counter();
}

void CounterPlainTextEdit::_position_counter()
{
    const QSize hint = counter_label->sizeHint();
    const int x = std::max(8, width() - hint.width() - 16);
    const int y = std::max(4, height() - hint.height() - 6);
    counter_label->move(x, y);
}

void CounterPlainTextEdit::_enforce_limit()
{
    if (_enforcing)
        return;
    const QString current = text();
    QString new_text;
    if (is_tags_mode()) {
        if (count_tags(current) <= max_value)
            return;
        new_text = enforce_tags_limit(current, max_value);
    } else {
        new_text = first_code_points(current, max_value);
    }
    if (new_text == current)
        return;

    _enforcing = true;
    // Cursor positions count UTF-16 units, like QString indices, and the new
    // text is a prefix of the old one, so the position carries over as is.
    const int position = std::min(textCursor().position(), int(new_text.size()));
    setPlainText(new_text);
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    _enforcing = false;
}
