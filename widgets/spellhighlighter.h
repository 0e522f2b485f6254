#pragma once

#include <QSyntaxHighlighter>

class SpellChecker;

/// Underlines with the spelling mark's red wave the words of a document that
/// the checker does not know, and tells whether it holds any.
/// Each block remembers in its state whether it holds a misspelling, so that
/// the whole document's answer follows from the block just checked and the
/// others' states.
class SpellHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    SpellHighlighter(const SpellChecker &checker, QTextDocument *document);

    /// The text holds at least one word the checker does not know.
    bool misspelled() const { return m_misspelled; }
    /// Checks the whole text again, after the checker changed. Unlike
    /// rehighlight(), the document does not say that its contents changed:
    /// only the marks did, and an editor would take it for an edit.
    void recheck();

signals:
    void misspelled_changed(bool misspelled);

protected:
    void highlightBlock(const QString &text) override;

private:
    const SpellChecker &m_checker;
    bool m_misspelled = false;
};
