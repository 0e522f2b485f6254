#pragma once

#include <QUndoCommand>

#include <functional>

/// One step of the list's undo history. The operation has been done when the
/// step is pushed, so the push itself does nothing; undo and redo run the
/// given functions.
class RowListCommand final : public QUndoCommand
{
public:
    RowListCommand(const QString &text, std::function<void()> undo, std::function<void()> redo);

    void undo() override;
    void redo() override;

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    bool m_pushed = true;
};
