#pragma once

#include <QObject>
#include <QString>

class MainWidgets;
class QWidget;
class RowList;
class SettingsKeeper;

/// The list's texts to and from CSV files, as the window's commands start
/// them: the file dialog, the reading of a file to import and its preview,
/// the export of the rows acted on, and what the footer says afterwards.
class CsvCommands final : public QObject
{
    Q_OBJECT

public:
    CsvCommands(QWidget *window, RowList &rows, SettingsKeeper &settings, MainWidgets &widgets);

    /// Asks for a CSV file and imports from it.
    void choose_import();
    /// Reads the file and opens the import preview over the window, returning
    /// at once; a file that cannot be imported is told in a box, and nothing
    /// of it is applied.
    void import_file(const QString &path);
    /// Opens the export of the checked rows (of those shown), or of the rows
    /// shown, or of all; returns at once.
    void export_rows();

private:
    QWidget *m_window;
    RowList &m_rows;
    SettingsKeeper &m_settings;
    MainWidgets &m_widgets;
};
