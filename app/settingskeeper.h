#pragma once

#include "app/settings.h"

#include <QString>

class FilterBar;
class QWidget;
class RowList;
class RowTable;
class RowView;
class SpellChecker;

/// The settings in force and their file: read once at start, written each
/// time a value the user chose changes. A write that fails is told once per
/// run, since the values stay in force and a read-only application folder
/// would otherwise bring it up at every change.
class SettingsKeeper final
{
public:
    /// Reads the settings file at `path` as start-up does.
    explicit SettingsKeeper(const QString &path);

    Settings values;

    /// Writes the values; a failure is told over `parent`, the first time.
    void save(QWidget *parent);
    /// Gives the checker the user's word list and languages, and keeps the
    /// languages the user chooses; `parent` hears of a failed write.
    void keep_spelling(SpellChecker &checker, QWidget *parent);
    /// Shows the first-start notice unless it was accepted before, over
    /// `parent`; false when the user declined it now.
    bool accept_disclaimer(QWidget *parent);
    /// The next file dialog of this kind opens where the user chose `path`
    /// (a file's folder, or the folder itself).
    void remember_open_dir(FileDialogKind kind, const QString &path, QWidget *parent);
    /// Where a file dialog of this kind opens: the folder remembered for it,
    /// or else the user's Pictures folder for images and Documents folder
    /// for CSV files.
    QString open_dir(FileDialogKind kind) const;
    /// Lets the user choose limits and agency in the settings dialog; true
    /// when they were accepted (and written).
    bool edit(QWidget *parent);
    /// Gives the table its row height and the filter bar its tag number, and
    /// keeps both as the user changes them.
    void keep_view(FilterBar &filter_bar, RowTable &table, QWidget *parent);
    /// Shows the list in the order kept from the last run, and keeps the
    /// order the user chooses.
    void keep_sort(RowView &view, QWidget *parent);
    /// Keeps the list's limits: undoing new limits brings the old ones back
    /// into force and into the file.
    void keep_limits(RowList &rows, QWidget *parent);
    /// What start-up found wrong with the file, once: empty afterwards.
    QString take_warning();

private:
    QString m_path;
    QString m_warning;
    /// False when a damaged file could not be kept aside: it is not written over.
    bool m_writable = true;
    bool m_failure_told = false;
};
