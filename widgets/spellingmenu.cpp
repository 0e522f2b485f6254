#include "widgets/spellingmenu.h"

#include "core/spellchecker.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/fieldmarks.h"
#include "widgets/spellhighlighter.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QToolTip>

namespace {

/// "en_US (English, United States)"; a code that names no known language
/// stays as it is.
QString language_label(const QString &code)
{
    const QLocale locale(code.section(QLatin1Char('-'), 0, 0));
    if (locale.language() == QLocale::C)
        return code;
    QString name = QLocale::languageToString(locale.language());
    if (code.contains(QLatin1Char('_')))
        name += QStringLiteral(", ") + QLocale::territoryToString(locale.territory());
    return QStringLiteral("%1 (%2)").arg(code, name);
}

} // namespace

SpellingMenu *SpellingMenu::attach(QPlainTextEdit *editor, SpellChecker *checker)
{
    return new SpellingMenu(editor, checker);
}

SpellingMenu::SpellingMenu(QPlainTextEdit *editor, SpellChecker *checker)
    : QObject(editor)
    , m_editor(editor)
    , m_viewport(editor->viewport())
    , m_checker(checker)
    , m_highlighter(new SpellHighlighter(*checker, editor->document()))
{
    // The menu is asked for on the viewport; the editor itself says when it shows.
    m_viewport->installEventFilter(this);
    editor->installEventFilter(this);
    connect(checker, &SpellChecker::changed, this, &SpellingMenu::_checker_changed);
    if (auto *counter = qobject_cast<CounterPlainTextEdit *>(editor)) {
        connect(m_highlighter, &SpellHighlighter::misspelled_changed, counter,
                &CounterPlainTextEdit::set_misspelled);
        // The text it holds already was checked before anyone listened.
        counter->set_misspelled(m_highlighter->misspelled());
    }
}

void SpellingMenu::_checker_changed()
{
    m_stale = !m_editor->isVisible();
    if (!m_stale)
        m_highlighter->recheck();
}

bool SpellingMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Only the events asked for touch the editor: others come while it is
    // being destroyed, when it is no editor any more.
    if (event->type() == QEvent::Show && watched == m_editor && m_stale) {
        m_stale = false;
        m_highlighter->recheck();
    }
    // A read-only editor keeps the menu it has: its text cannot change, and
    // a row that was not read offers its own. A click asks on the viewport,
    // the menu key on the editor itself.
    // Over a misspelled word the tooltip is the word's; elsewhere the
    // editor's own, which names the marks of its counter.
    if (event->type() == QEvent::ToolTip && watched == m_viewport) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<Misspelling> at = misspelling_at(help->pos());
        if (at) {
            QToolTip::showText(help->globalPos(), spelling_tip(at->word), m_viewport);
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu && (watched == m_viewport || watched == m_editor) &&
        !m_editor->isReadOnly()) {
        const auto *context = static_cast<QContextMenuEvent *>(event);
        const QPoint at =
            watched == m_editor ? m_viewport->mapFrom(m_editor, context->pos()) : context->pos();
        QMenu *menu = menu_at(at);
        // The menu does not wait for the user: it goes once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(context->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QMenu *SpellingMenu::menu_at(const QPoint &viewport_pos)
{
    QMenu *menu = m_editor->createStandardContextMenu();
    const QList<QAction *> standard = menu->actions();
    QAction *first = standard.isEmpty() ? nullptr : standard.first();
    if (!m_checker->is_off())
        _add_word_entries(menu, first, viewport_pos);
    menu->addSeparator();
    _add_language_menu(menu);
    return menu;
}

std::optional<SpellingMenu::Misspelling>
SpellingMenu::misspelling_at(const QPoint &viewport_pos) const
{
    if (m_checker->is_off())
        return std::nullopt;
    const QTextCursor at = m_editor->cursorForPosition(viewport_pos);
    const QTextBlock block = at.block();
    const int in_block = at.positionInBlock();
    const QString text = block.text();
    for (const WordSpan &span : words_to_check(text)) {
        if (in_block < span.start || in_block > span.start + span.length)
            continue;
        const QString word = text.mid(span.start, span.length);
        if (m_checker->is_correct(word))
            return std::nullopt;
        return Misspelling{word, block.position() + span.start};
    }
    return std::nullopt;
}

QString SpellingMenu::spelling_tip(const QString &word) const
{
    return FieldMarks::note(
        FieldMark::Spelling,
        QStringLiteral("\u201c%1\u201d is in none of the dictionaries in use (%2). Right-click "
                       "it for suggestions, to add it to the dictionary or to ignore it.")
            .arg(word, m_checker->active_languages().join(QStringLiteral(", "))));
}

void SpellingMenu::_add_word_entries(QMenu *menu, QAction *before, const QPoint &viewport_pos)
{
    const std::optional<Misspelling> at = misspelling_at(viewport_pos);
    if (!at)
        return;
    const QString word = at->word;
    const int start = at->start;
    const int revision = m_editor->document()->revision();
    QPointer<QPlainTextEdit> editor = m_editor;
    const QStringList suggestions = m_checker->suggestions(word);
    for (const QString &suggestion : suggestions) {
        auto *action = new QAction(suggestion, menu);
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
        menu->insertAction(before, action);
        // Through the editor's cursor, so that its limit and its undo take
        // the change as they take typing; not when the text changed (a row
        // editor may show another row by then).
        connect(action, &QAction::triggered, this, [editor, start, word, suggestion, revision] {
            if (!editor || editor->document()->revision() != revision)
                return;
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(start + int(word.size()), QTextCursor::KeepAnchor);
            if (cursor.selectedText() != word)
                return;
            cursor.insertText(suggestion);
            editor->setTextCursor(cursor);
        });
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QStringLiteral("No suggestions"), menu);
        none->setEnabled(false);
        menu->insertAction(before, none);
    }
    menu->insertSeparator(before);
    auto *add = new QAction(QStringLiteral("Add to dictionary"), menu);
    auto *ignore = new QAction(QStringLiteral("Ignore"), menu);
    connect(add, &QAction::triggered, m_checker,
            [checker = m_checker, word] { checker->add_word(word); });
    connect(ignore, &QAction::triggered, m_checker,
            [checker = m_checker, word] { checker->ignore_word(word); });
    menu->insertActions(before, {add, ignore});
    menu->insertSeparator(before);
}

void SpellingMenu::_add_language_menu(QMenu *menu)
{
    // A dictionary put beside the program since the folders were last
    // looked at is offered at once.
    m_checker->rescan();
    if (m_checker->is_off()) {
        menu->addAction(QStringLiteral("Spell checking is off: no dictionary installed"))
            ->setEnabled(false);
        return;
    }
    QMenu *languages = menu->addMenu(QStringLiteral("Spelling languages"));
    const QStringList active = m_checker->active_languages();
    for (const QString &language : m_checker->languages()) {
        QAction *action = languages->addAction(language_label(language));
        action->setCheckable(true);
        const bool in_use = active.contains(language);
        action->setChecked(in_use);
        // One language at least stays: with none, nothing would be checked
        // and the choice would read as the defaults at the next start.
        action->setEnabled(!in_use || active.size() > 1);
        connect(action, &QAction::toggled, m_checker,
                [checker = m_checker, language, active](bool on) {
                    QStringList chosen = active;
                    if (on)
                        chosen << language;
                    else
                        chosen.removeAll(language);
                    checker->choose_languages(chosen);
                });
    }
    languages->addSeparator();
    for (const char *line : {"A word is right when a checked language knows it.",
                             "Words in other alphabets are not checked."})
        languages->addAction(QString::fromLatin1(line))->setEnabled(false);
}
