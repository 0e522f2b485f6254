#include "widgets/counterplaintextedit.h"

#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/tagcompletion.h"
#include "core/tagduplicates.h"
#include "core/tagindex.h"
#include "core/tagrules.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

/// Between the text and the counter, and between the counter and a scroll bar.
constexpr int COUNTER_GAP = 4;

/// Comma and semicolon are recognised by the text the key produces, so they
/// follow the keyboard layout; Return and Enter by their key code.
bool is_delimiter_key(const QKeyEvent *event)
{
    const QString text = event->text();
    return text == QLatin1String(",") || text == QLatin1String(";") ||
           event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

/// Tab and Shift+Tab, whatever the modifiers, and any key whose text holds a
/// tab, as a layout or input method may send one.
bool is_tab_key(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
           event->text().contains(QLatin1Char('\t'));
}

/// Between the badge of the marks and the counter.
constexpr int BADGE_GAP = 3;

/// Marks the extra selections that underline repeated tags, so that others
/// set on the editor stay when they are drawn anew.
constexpr int DUPLICATE_MARK = QTextFormat::UserProperty + 1;

/// "50 of 50 tags", "1 of 200 characters".
QString count_of(int count, int limit, bool tags)
{
    const QLocale english(QLocale::English);
    return QStringLiteral("%1 of %2 %3")
        .arg(english.toString(count), english.toString(limit),
             tags ? QStringLiteral("tags") : QStringLiteral("characters"));
}

/// The repeated tags of the text, each once, as first repeated.
QString repeated_tags(const QString &text, const std::vector<TagDuplicates::Range> &repeats)
{
    QStringList tags;
    for (const TagDuplicates::Range &range : repeats) {
        const QString tag = text.mid(range.start, range.length);
        if (!tags.contains(tag, Qt::CaseInsensitive))
            tags << tag;
    }
    return tags.join(QStringLiteral(", "));
}

/// The text as the user may put it in: each tab a space.
QString without_tabs(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

} // namespace

CounterPlainTextEdit::CounterPlainTextEdit(const QString &counter_mode, int max_value,
                                           const QString &text, QWidget *parent)
    : QPlainTextEdit(text, parent)
    , counter_mode(counter_mode)
    , max_value(max_value)
    , counter_label(new QLabel(this))
    , mark_badge(new QLabel(this))
{
    counter_label->setObjectName(QStringLiteral("counterLabel"));
    counter_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_badge->setObjectName(QStringLiteral("counterBadge"));
    mark_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_badge->hide();
    // A tab in a title, description or tag is a typing slip that other
    // programs show as a gap of any width, or not at all; Tab is the key
    // that takes the user to the next field.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &CounterPlainTextEdit::_update_counter);
    m_ceiling = std::max(max_value, counted_text(text));
    _update_counter();
}

void CounterPlainTextEdit::set_max_value(int value)
{
    max_value = value;
    // A lower limit cuts nothing: the text stays whole and the counter shows
    // it past the limit.
    m_ceiling = std::max(max_value, counted_text(text()));
    _update_counter();
}

void CounterPlainTextEdit::show_text(const QString &text, int value)
{
    max_value = value;
    m_ceiling = std::max(max_value, counted_text(text));
    // Set even when it is the same text, so that nothing of what the editor
    // showed before (cursor, scrolling, undo steps) carries over.
    setPlainText(text);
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

bool CounterPlainTextEdit::event(QEvent *event)
{
    // Before the focus moves on a Tab: while tags are offered, Tab takes one.
    if (event->type() == QEvent::KeyPress && _completion_key(static_cast<QKeyEvent *>(event)))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (_forward_to_text(static_cast<QMouseEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    // The undo and redo keys are the editor's own only while it has typing
    // of its own to undo or redo; otherwise they go on to the list's undo.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo) ||
                          key->keyCombination() == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        if ((undo && !document()->isUndoAvailable()) || (redo && !document()->isRedoAvailable())) {
            event->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(event);
}

void CounterPlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (is_tab_key(event)) {
        // Plain Tab and Shift+Tab moved the focus before they came here;
        // what does come (Ctrl+Tab, or Tab where there is nowhere to go) is
        // left to the parent, which is how Ctrl+Tab reaches the list.
        event->ignore();
        return;
    }
    if (is_tags_mode() && is_delimiter_key(event) && !textCursor().hasSelection() &&
        count_tags(text()) >= max_value) {
        event->accept();
        return;
    }
    const QString before = m_completer ? text() : QString();
    const int was_at = textCursor().position();
    const bool line_break = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (line_break && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift+Return would insert a line separator (U+2028), which other
        // programs do not take for a line break: every typed break is a new
        // line, saved as a line feed.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    if (!m_completer)
        return;
    // Typing offers tags anew; moving off the tag without typing ends the offer.
    if (text() != before)
        _update_completion();
    else if (textCursor().position() != was_at)
        m_completer->popup()->hide();
}

void CounterPlainTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().contains(QLatin1Char('\t'))) {
        QPlainTextEdit::inputMethodEvent(event);
    } else {
        QInputMethodEvent spaced(event->preeditString(), event->attributes());
        spaced.setCommitString(without_tabs(event->commitString()), event->replacementStart(),
                               event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&spaced);
        event->setAccepted(spaced.isAccepted());
    }
    // Text composed by an input method is typed text too.
    if (m_completer && !event->commitString().isEmpty())
        _update_completion();
}

void CounterPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Pasted and dropped text alike. Only the plain text is handed on: given
    // the source itself, Qt takes a Markdown version first when the source
    // lists one first, even here, and would insert its rendering, tabs and
    // all, in place of the plain text.
    if (!source || !source->hasText())
        return;
    QMimeData plain;
    plain.setText(without_tabs(source->text()));
    QPlainTextEdit::insertFromMimeData(&plain);
}

void CounterPlainTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    _position_counter();
}

void CounterPlainTextEdit::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    // A scroll bar that came while the editor was being shown moved the
    // viewport without telling it: the resize came before.
    _position_counter();
}

bool CounterPlainTextEdit::is_tags_mode() const
{
    return counter_mode == QLatin1String("tags");
}

FieldText::Count CounterPlainTextEdit::counted() const
{
    return is_tags_mode() ? FieldText::Count::Tags : FieldText::Count::Chars;
}

int CounterPlainTextEdit::counted_text(const QString &text) const
{
    // Counted as the editor will hold it: a lone carriage return becomes a
    // line break there, which parts tags.
    return FieldText::count(FieldText::as_editor_text(text), counted());
}

void CounterPlainTextEdit::_update_counter()
{
    _enforce_limit();
    const int count = FieldText::count(text(), counted());
    // What the user took off a text past the limit cannot be typed back.
    m_ceiling = std::max(max_value, std::min(m_ceiling, count));
    counter_label->setText(QStringLiteral("%1/%2").arg(count).arg(max_value));
    counter_label->adjustSize();
    _show_marks(count);
    _position_counter();
}

void CounterPlainTextEdit::_show_marks(int count)
{
    const QString current = text();
    std::vector<RowMark> own;
    if (is_tags_mode()) {
        const std::vector<TagDuplicates::Range> repeats =
            TagDuplicates::duplicate_tag_ranges(current);
        // Only the underlines drawn here are replaced: other extra
        // selections set on the editor stay.
        QList<QTextEdit::ExtraSelection> selections = extraSelections();
        const qsizetype others =
            std::remove_if(selections.begin(), selections.end(),
                           [](const QTextEdit::ExtraSelection &selection) {
                               return selection.format.hasProperty(DUPLICATE_MARK);
                           }) -
            selections.begin();
        const bool had = others < selections.size();
        selections.resize(others);
        for (const TagDuplicates::Range &range : repeats) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(range.start);
            selection.cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
            selection.format = FieldMarks::underline(FieldMark::DuplicateTag);
            selection.format.setProperty(DUPLICATE_MARK, true);
            selections << selection;
        }
        if (had || !repeats.empty())
            setExtraSelections(selections);
        if (!repeats.empty())
            own.emplace_back(FieldMark::DuplicateTag, repeated_tags(current, repeats));
    }
    const bool tags = is_tags_mode();
    if (count > max_value && m_written) {
        own.emplace_back(FieldMark::OverLimit,
                         FieldLimits::over_note(tags ? RowField::Tags : RowField::Title,
                                                FieldOver{count, max_value}));
    } else if (count == max_value) {
        own.emplace_back(FieldMark::Full, count_of(count, max_value, tags));
    }
    if (tags && count < m_min_tags) {
        own.emplace_back(
            FieldMark::TooFewTags,
            (count == 1 ? QStringLiteral("1 tag") : QStringLiteral("%1 tags").arg(count)) +
                QStringLiteral("; the agency takes at least %1").arg(m_min_tags));
    }

    FieldMarkSet marks;
    if (m_misspelled)
        marks |= FieldMark::Spelling;
    QStringList notes;
    if (!m_lead.isEmpty())
        notes << m_lead;
    // Named in the order of their looks, the strongest first, as the badge
    // shows their symbols.
    for (int i = 0; i < FieldMarks::count(); ++i) {
        const FieldMark mark = FieldMarks::all()[i].mark;
        for (const std::vector<RowMark> *list : {&m_row_marks, &own}) {
            for (const RowMark &row_mark : *list) {
                if (row_mark.first != mark)
                    continue;
                marks |= mark;
                notes << FieldMarks::note(mark, row_mark.second);
            }
        }
    }
    m_marks = marks;
    const QString tip = notes.join(QStringLiteral("\n\n"));
    if (toolTip() != tip)
        setToolTip(tip);
    // The counter is placed next, clear of the badge as it now stands.
    FieldMarks::show_on(counter_label, mark_badge, marks);
}

void CounterPlainTextEdit::_position_counter()
{
    // Where the text would end without the counter's column: at the frame's
    // padding, or at the scroll bar while one shows.
    const QRect text_area = viewport()->geometry();
    const int free_right = text_area.x() + text_area.width() + viewportMargins().right();
    // The counter keeps to its corner, moving left only to stand clear of a
    // scroll bar, which would otherwise run under it.
    const QSize hint = counter_label->sizeHint();
    const int right = std::min(width() - 16, free_right - COUNTER_GAP);
    const int x = std::max(8, right - hint.width());
    const int y = std::max(4, height() - hint.height() - 6);
    counter_label->move(x, y);
    // The badge stands just left of the counter, centred on it.
    const int badge_room = _badge_width();
    if (badge_room > 0) {
        const QSize badge_hint = mark_badge->sizeHint();
        mark_badge->move(x - badge_room, y + (hint.height() - badge_hint.height()) / 2);
    }

    // The text wraps before the column, from top to bottom: it scrolls, so
    // any of its lines may come level with the counter.
    const int text_right = std::min(x, right - _counter_column_width()) - badge_room - COUNTER_GAP;
    const int margin =
        std::clamp(free_right - text_right, 0, std::max(0, free_right - text_area.x()));
    // Setting the margins lays the editor out anew, even when they stay.
    if (margin != viewportMargins().right())
        setViewportMargins(0, 0, margin, 0);
}

int CounterPlainTextEdit::_badge_width() const
{
    return mark_badge->isHidden() ? 0 : mark_badge->sizeHint().width() + BADGE_GAP;
}

int CounterPlainTextEdit::_counter_column_width() const
{
    const QFontMetrics metrics = counter_label->fontMetrics();
    const int shown = counter_label->sizeHint().width();
    const QString widest = QStringLiteral("%1/%1").arg(max_value);
    return std::max(shown, shown - metrics.horizontalAdvance(counter_label->text()) +
                               metrics.horizontalAdvance(widest));
}

bool CounterPlainTextEdit::_forward_to_text(QMouseEvent *event)
{
    // The counter lets presses through, as if it were not there; what lies
    // under it is the column the text keeps clear, which takes them for the
    // text beside it.
    const QRect text_area = viewport()->geometry();
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press)
        _forwarding = event->position().x() >= text_area.x() + text_area.width();
    if (!_forwarding)
        return false;
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
        _forwarding = false;

    // The counter reaches below the last line shown; a press there means that line.
    QPointF at = viewport()->mapFrom(this, event->position());
    at.setY(std::clamp(at.y(), 0.0, qreal(std::max(0, text_area.height() - 1))));
    QMouseEvent in_text(event->type(), at, event->globalPosition(), event->button(),
                        event->buttons(), event->modifiers(), event->pointingDevice());
    in_text.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(viewport(), &in_text);
    event->setAccepted(in_text.isAccepted());
    return true;
}

void CounterPlainTextEdit::_enforce_limit()
{
    if (_enforcing)
        return;
    const QString current = text();
    const QString new_text = FieldText::cut_to_limit(current, counted(), m_ceiling);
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

void CounterPlainTextEdit::set_row_marks(const QString &lead, const std::vector<RowMark> &marks)
{
    if (m_lead == lead && m_row_marks == marks)
        return;
    m_lead = lead;
    m_row_marks = marks;
    _update_counter();
}

void CounterPlainTextEdit::set_written(bool written)
{
    if (m_written == written)
        return;
    m_written = written;
    _update_counter();
}

void CounterPlainTextEdit::set_misspelled(bool misspelled)
{
    if (m_misspelled == misspelled)
        return;
    m_misspelled = misspelled;
    // Told while the document is being marked, in the middle of an edit:
    // the text is not to be touched now, only the marks shown.
    _show_marks(FieldText::count(text(), counted()));
    _position_counter();
}

void CounterPlainTextEdit::set_min_tags(int min_tags)
{
    if (m_min_tags == min_tags)
        return;
    m_min_tags = min_tags;
    _update_counter();
}

bool CounterPlainTextEdit::marked() const
{
    return bool(FieldMarks::warnings(m_marks));
}

void CounterPlainTextEdit::set_tag_source(const TagIndex *source)
{
    if (!is_tags_mode())
        return;
    m_tag_source = source;
    if (!source) {
        delete m_completer;
        m_completer = nullptr;
        m_offered = nullptr;
        return;
    }
    if (m_completer)
        return;
    m_completer = new QCompleter(this);
    m_offered = new QStringListModel(m_completer);
    m_completer->setModel(m_offered);
    m_completer->setWidget(this);
    // The index has picked and ordered the tags already: the popup shows
    // them as they come.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(MAX_OFFERED);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &CounterPlainTextEdit::_take_completion);
}

void CounterPlainTextEdit::_update_completion()
{
    QAbstractItemView *popup = m_completer->popup();
    const QString current = text();
    const int cursor = textCursor().position();
    QStringList offered;
    if (!isReadOnly() && !textCursor().hasSelection()) {
        const QString typed = TagCompletion::typed_at(current, cursor);
        if (!typed.isEmpty())
            offered = m_tag_source->candidates(typed, MAX_OFFERED,
                                               TagCompletion::other_tags(current, cursor));
    }
    if (offered.isEmpty()) {
        popup->hide();
        return;
    }
    m_offered->setStringList(offered);
    // Under the line typed in, as wide as its longest tag.
    QRect under = cursorRect();
    under.translate(viewport()->geometry().topLeft());
    under.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width() +
                   2 * popup->frameWidth());
    m_completer->complete(under);
    popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

bool CounterPlainTextEdit::_completion_key(QKeyEvent *event)
{
    if (!m_completer || !m_completer->popup()->isVisible())
        return false;
    QAbstractItemView *popup = m_completer->popup();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: {
        const QModelIndex chosen = popup->currentIndex();
        popup->hide();
        if (chosen.isValid())
            _take_completion(chosen.data().toString());
        event->accept();
        return true;
    }
    case Qt::Key_Escape:
        popup->hide();
        event->accept();
        return true;
    case Qt::Key_Backtab:
        popup->hide();
        return false;
    default:
        return false;
    }
}

void CounterPlainTextEdit::_take_completion(const QString &tag)
{
    m_completer->popup()->hide();
    const QString current = text();
    const TagCompletion::Edit edit = TagCompletion::completed(current, textCursor().position(), tag,
                                                              count_tags(current) < max_value);
    // One edit block, so that one undo takes the whole completion back.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.setPosition(edit.begin);
    cursor.setPosition(edit.end, QTextCursor::KeepAnchor);
    cursor.insertText(edit.insert);
    cursor.endEditBlock();
    cursor.setPosition(std::min(edit.cursor, int(text().size())));
    setTextCursor(cursor);
}
