/*
 * Holds the settings in force in memory and writes them back to their file as the user changes
 * them. The constructor loads the file once; after that `values` is changed in place and save()
 * writes the whole set. The keep_ methods hand stored values to a widget or model and then listen
 * for changes, so the keeper must outlive the objects it is connected to. `parent` serves both as
 * the context that ends those connections and as the window over which a failed write is told.
 */
#include "app/settingskeeper.h"

#include "core/rowlist.h"
#include "core/rowview.h"
#include "core/spellchecker.h"
#include "metadata/appdir.h"
#include "widgets/disclaimerdialog.h"
#include "widgets/filterbar.h"
#include "widgets/rowtable.h"
#include "widgets/settingsdialog.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QStandardPaths>

SettingsKeeper::SettingsKeeper(const QString &path)
    : m_path(path)
{
    const SettingsLoad loaded = load_settings_file(path, initial_settings());
    values = loaded.settings;
    m_warning = loaded.warning;
    m_writable = loaded.writable;
}

void SettingsKeeper::save(QWidget *parent)
{
    // A damaged file that could not be kept aside is not written over; the
    // warning at start said the settings hold for this run only.
    if (!m_writable)
        return;
    QString reason;
    // The write is tried before the flag is looked at, so a later save can still succeed after a
    // failed one. The flag is not reset by a success and silences the message for the rest of the
    // run.
    if (write_settings_file(m_path, values, &reason) || m_failure_told)
        return;
    m_failure_told = true;
    // The reason names the file and says why; one sentence says what follows.
    QMessageBox::warning(
        parent, QStringLiteral("Settings not saved"),
        QStringLiteral("%1, so your choices stay in force only until Tessarin is closed.")
            .arg(reason));
}

QString SettingsKeeper::take_warning()
{
    QString warning;
    // The swap hands over the text and empties the member in one step, so a second call returns an
    // empty string.
    warning.swap(m_warning);
    return warning;
}

bool SettingsKeeper::accept_disclaimer(QWidget *parent)
{
    if (values.disclaimer_accepted)
        return true;
    DisclaimerDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only acceptance is recorded. After a refusal the flag stays false and the notice is due
    // again at the next start.
    values.disclaimer_accepted = true;
    save(parent);
    return true;
}

void SettingsKeeper::remember_open_dir(FileDialogKind kind, const QString &path, QWidget *parent)
{
    const QString folder = open_dir_after_choosing(path);
    if (folder.isEmpty())
        return;
    (kind == FileDialogKind::Images ? values.last_open_dir : values.csv_dir) = folder;
    save(parent);
}

QString SettingsKeeper::open_dir(FileDialogKind kind) const
{
    if (kind == FileDialogKind::Images)
        return dialog_folder(values.last_open_dir, APP_DIR(),
                             QStandardPaths::standardLocations(QStandardPaths::PicturesLocation));
    return dialog_folder(values.csv_dir, APP_DIR(),
                         QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation));
}

void SettingsKeeper::keep_sort(RowView &view, QWidget *parent)
{
    // Applied before the connection below exists, so restoring the stored order cannot come back
    // as a change and write the file.
    view.set_sort(values.sort, values.sort_order);
    QObject::connect(&view, &RowView::sort_changed, parent, [this, &view, parent] {
        values.sort = view.sort_key();
        values.sort_order = view.sort_order();
        save(parent);
    });
}

bool SettingsKeeper::edit(QWidget *parent)
{
    SettingsDialog dialog(values.limits, parent, values.agency);
    dialog.reopen_last_list->setChecked(values.reopen_last_list);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // `values` is touched only after acceptance; a cancelled dialog has returned above and leaves
    // the settings as they were.
    values.limits = dialog.values();
    values.agency = dialog.agency();
    values.reopen_last_list = dialog.reopen_last_list->isChecked();
    save(parent);
    return true;
}

void SettingsKeeper::keep_view(FilterBar &filter_bar, RowTable &table, QWidget *parent)
{
    // The row height and the tag filter's number last from run to run.
    table.set_row_height(values.row_height);
    filter_bar.restore(values.fewer_tags, values.row_height);
    QObject::connect(&filter_bar, &FilterBar::row_height_chosen, parent,
                     [this, parent](int height) {
                         values.row_height = height;
                         save(parent);
                     });
    QObject::connect(&filter_bar, &FilterBar::fewer_tags_changed, parent, [this, parent](int tags) {
        values.fewer_tags = tags;
        save(parent);
    });
}

void SettingsKeeper::keep_limits(RowList &rows, QWidget *parent)
{
    QObject::connect(&rows, &RowList::limits_changed, parent, [this, &rows, parent] {
        // Limits that the rows were given from `values` compare equal here, so applying them does
        // not write the file a second time.
        if (rows.limits() == values.limits)
            return;
        values.limits = rows.limits();
        save(parent);
    });
}

void SettingsKeeper::keep_spelling(SpellChecker &checker, QWidget *parent)
{
    checker.use_word_list(word_list_path());
    checker.set_languages(values.spelling_languages);
    // The defaults are not written, so that a dictionary installed later
    // that suits better is taken.
    QObject::connect(&checker, &SpellChecker::languages_chosen, parent,
                     [this, &checker, parent](const QStringList &languages) {
                         QStringList chosen = languages;
                         QStringList defaults = checker.default_languages();
                         // Sorted copies make the comparison ignore order: a choice of "en, de"
                         // equals defaults of "de, en" and is stored as an empty list. A differing
                         // choice is stored in the user's own order.
                         chosen.sort();
                         defaults.sort();
                         values.spelling_languages = chosen == defaults ? QStringList() : languages;
                         save(parent);
                     });
}
