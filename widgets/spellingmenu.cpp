#include "widgets/spellingmenu.h"

#include "core/spellchecker.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/spellhighlighter.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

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
    // Only the two events asked for touch the editor: others come while it
    // is being destroyed, when it is no editor any more.
    if (event->type() == QEvent::Show && watched == m_editor && m_stale) {
        m_stale = false;
        m_highlighter->recheck();
    }
    // A read-only editor keeps the menu it has: its text cannot change, and
    // a row that was not read offers its own. A click asks on the viewport,
    // the menu key on the editor itself.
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

void SpellingMenu::_add_word_entries(QMenu *menu, QAction *before, const QPoint &viewport_pos)
{
    const QTextCursor at = m_editor->cursorForPosition(viewport_pos);
    const QTextBlock block = at.block();
    const int in_block = at.positionInBlock();
    const QString text = block.text();
    for (const WordSpan &span : words_to_check(text)) {
        if (in_block < span.start || in_block > span.start + span.length)
            continue;
        const QString word = text.mid(span.start, span.length);
        if (m_checker->is_correct(word))
            return;
        const int start = block.position() + span.start;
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
            // the change as they take typing; not when the text changed (a
            // row editor may show another row by then).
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
        return;
    }
}

void SpellingMenu::_add_language_menu(QMenu *menu)
{
    if (m_checker->is_off()) {
        menu->addAction(QStringLiteral("Spell checking is off: no dictionary installed"))
            ->setEnabled(false);
        return;
    }
    QMenu *languages = menu->addMenu(QStringLiteral("Spelling language"));
    auto *group = new QActionGroup(languages);
    for (const QString &language : m_checker->languages()) {
        QAction *action = languages->addAction(language_label(language));
        action->setCheckable(true);
        action->setChecked(language == m_checker->language());
        group->addAction(action);
        connect(action, &QAction::triggered, m_checker,
                [checker = m_checker, language] { checker->choose_language(language); });
    }
}
