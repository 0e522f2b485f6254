#pragma once

#include "core/csvread.h"

#include <QObject>
#include <QString>

#include <optional>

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
    /// The largest file imported. A CSV of titles, descriptions and tags is
    /// about a kilobyte a photo, so even an agency's export of tens of
    /// thousands of photos stays far below this; a larger file is some other
    /// file, which would cost the reading many times its size in memory.
    static constexpr qint64 MAX_IMPORT_BYTES = 50 * 1024 * 1024;

    /// Reads the file off the interface thread and then opens the import
    /// preview over the window; returns at once. A file that cannot be
    /// imported (larger than MAX_IMPORT_BYTES among others) is told in a
    /// box, and nothing of it is applied.
    void import_file(const QString &path);
    /// Opens the export of the checked rows (of those shown), or of the rows
    /// shown, or of all; returns at once.
    void export_rows();

private:
    /// Opens the preview of a file read, or tells why nothing is imported.
    void show_import(const QString &path, const CsvTable &table,
                     const std::optional<CsvTable> &other, const QString &error);

    QWidget *m_window;
    RowList &m_rows;
    SettingsKeeper &m_settings;
    MainWidgets &m_widgets;
};
