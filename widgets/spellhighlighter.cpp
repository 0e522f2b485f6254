#include "widgets/spellhighlighter.h"

#include "core/spellchecker.h"
#include "widgets/fieldmarks.h"

#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextDocument>

namespace {
enum BlockState { Clean = 0, Misspelled = 1 };
} // namespace

SpellHighlighter::SpellHighlighter(const SpellChecker &checker, QTextDocument *document)
    : QSyntaxHighlighter(document)
    , m_checker(checker)
{
    // Qt checks a text it is given only at the next turn of the event loop;
    // the editor's marks and menu need the answer now.
    if (!document->isEmpty())
        recheck();
}

void SpellHighlighter::recheck()
{
    // The view still repaints: its layout hears of the new marks directly.
    const QSignalBlocker quiet(document());
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    const QTextCharFormat wrong = FieldMarks::underline(FieldMark::Spelling);
    bool here = false;
    for (const WordSpan &word : words_to_check(text)) {
        if (m_checker.is_correct(text.mid(word.start, word.length)))
            continue;
        setFormat(word.start, word.length, wrong);
        here = true;
    }
    setCurrentBlockState(here ? Misspelled : Clean);

    // The other blocks keep the state of their last check; a block not yet
    // checked in this pass is checked later in it, and its turn settles the
    // answer then.
    bool anywhere = here;
    const QTextBlock current = currentBlock();
    for (QTextBlock block = document()->begin(); block.isValid() && !anywhere;
         block = block.next()) {
        anywhere = block != current && block.userState() == Misspelled;
    }
    if (anywhere != m_misspelled) {
        m_misspelled = anywhere;
        emit misspelled_changed(anywhere);
    }
}
