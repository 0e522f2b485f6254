#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class MainWidgets;
class QWidget;
class RowList;

/// The window's editing commands over the rows it acts on: Multi Edit and
/// Find and Replace through their dialogs, and the file choosers that Add
/// File and Add Directory open. What they did is told in the footer.
class EditCommands final : public QObject
{
    Q_OBJECT

public:
    EditCommands(QWidget *window, RowList &rows, MainWidgets &widgets);

    /// Multi edit of the checked rows (of those shown, while a search or
    /// filter is on), through its dialog; a box says so when none is checked.
    void multi_edit();
    /// Opens the Find and Replace dialog and returns at once.
    void find_and_replace();

    /// The Add File and Add Directory choices, starting in `folder`; empty
    /// when the user cancelled.
    QStringList choose_images(const QString &folder) const;
    QString choose_image_folder(const QString &folder) const;

private:
    QWidget *m_window;
    RowList &m_rows;
    MainWidgets &m_widgets;
};
