#include "core/rowlistcommand.h"

RowListCommand::RowListCommand(const QString &text, std::function<void()> undo,
                               std::function<void()> redo)
    : QUndoCommand(text)
    , m_undo(std::move(undo))
    , m_redo(std::move(redo))
{}

void RowListCommand::undo()
{
    m_undo();
}

void RowListCommand::redo()
{
    // QUndoStack::push redoes the step at once; it is done already.
    if (m_pushed) {
        m_pushed = false;
        return;
    }
    m_redo();
}
