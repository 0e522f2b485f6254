#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QPlainTextEdit;
class SpellChecker;
class SpellHighlighter;

/// Spell checking of one editor: underlines its misspelled words, names the
/// mark in a tooltip over each, and puts the checker's answers at the top of
/// its context menu (suggestions, "Add to dictionary", "Ignore") and the
/// choice of the "Spelling languages" in use at the bottom.
/// It works through an event filter, so any plain text editor can take it;
/// a CounterPlainTextEdit also hears whether its text holds misspellings.
///
/// The underlines follow the text as it is set or typed. When the checker
/// changes (a word added, another language) an editor in view is checked
/// again at once, a hidden one when it shows: a row editor kept for reuse
/// costs nothing while it is out of view.
class SpellingMenu final : public QObject
{
    Q_OBJECT

public:
    /// Attaches to the editor, as its child; the checker must outlive it.
    static SpellingMenu *attach(QPlainTextEdit *editor, SpellChecker *checker);

    SpellHighlighter *highlighter() const { return m_highlighter; }
    /// The editor's context menu for a click at this point of its viewport,
    /// with the spelling entries; the caller owns it.
    QMenu *menu_at(const QPoint &viewport_pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Misspelling {
        QString word;
        /// Its place in the document.
        int start = 0;
    };

    SpellingMenu(QPlainTextEdit *editor, SpellChecker *checker);
    /// The misspelled word at this point of the viewport, if any.
    std::optional<Misspelling> misspelling_at(const QPoint &viewport_pos) const;
    /// The tooltip over a misspelled word.
    QString spelling_tip(const QString &word) const;
    void _checker_changed();
    void _add_word_entries(QMenu *menu, QAction *before, const QPoint &viewport_pos);
    void _add_language_menu(QMenu *menu);

    QPlainTextEdit *m_editor;
    /// Kept, so that events the editor's children get while the editor is
    /// being destroyed are told apart without calling into it.
    QWidget *m_viewport;
    SpellChecker *m_checker;
    SpellHighlighter *m_highlighter;
    /// The checker changed while the editor was hidden.
    bool m_stale = false;
};
