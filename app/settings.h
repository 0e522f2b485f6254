#pragma once

#include "core/agency.h"
#include "core/limits.h"
#include "core/rowfilter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// What the settings file keeps between runs.
struct Settings {
    /// The folder Add File and Add Directory open in; the application folder
    /// until the user picks one.
    QString last_open_dir;
    Limits limits = DEFAULT_LIMITS;
    bool disclaimer_accepted = false;
    /// The height of the list's rows, in pixels.
    int row_height = DEFAULT_ROW_HEIGHT;
    /// The number of the "fewer than N tags" filter.
    int fewer_tags = DEFAULT_FEWER_TAGS;
    /// The agency whose limits the user chose in the limits dialog.
    Agency agency = Agency::Custom;
    /// The spelling languages the user chose; empty: the defaults.
    QStringList spelling_languages;
    /// The list of the last session comes back at start, without its edits
    /// when it was closed (its edits come back after a crash or a "Keep for
    /// next time", whatever this says).
    bool reopen_last_list = false;
    /// The order the list is shown in, until the user picks another.
    SortKey sort = SortKey::FileName;
    Qt::SortOrder sort_order = Qt::AscendingOrder;
    /// The folder the CSV import and export open in; empty until one was used.
    QString csv_dir;

    static constexpr int DEFAULT_ROW_HEIGHT = 76;
    static constexpr int MIN_ROW_HEIGHT = 76;
    static constexpr int MAX_ROW_HEIGHT = 400;
    static constexpr int DEFAULT_FEWER_TAGS = 10;
    static constexpr int MAX_FEWER_TAGS = 999;
};

/// The largest settings file that is read: the real one is a few hundred
/// bytes, and anything at that path is read into memory whole.
inline constexpr qint64 MAX_SETTINGS_BYTES = qint64(1) << 20;

/// What reading the settings file found.
struct SettingsRead {
    /// The values read, over the initial ones.
    Settings settings;
    /// Why the file is damaged, as one clause ("it is larger than 1 MB");
    /// empty when it was read or there is none.
    QString damage;
    /// A damaged file that still says, within its first MAX_SETTINGS_BYTES,
    /// that the first-start notice was accepted.
    bool shows_accepted = false;
};

/// What start-up makes of the settings file.
struct SettingsLoad {
    Settings settings;
    /// What the user is told of a damaged file and what became of it; empty
    /// when it was read, or there was none, or a folder stands in its place
    /// (the first write says that, as any failed write).
    QString warning;
    /// False when a damaged file could not be kept aside: it stays where it
    /// is, and nothing may be written over it.
    bool writable = true;
};

/// The values in force before the file is read: the application folder, the
/// default limits and a notice not yet accepted.
Settings initial_settings();

/// tessarin_config.json in the application folder.
QString settings_file_path();

/// tessarin_words.txt beside the settings file: the words the user added to
/// the spelling dictionary, one a line.
QString word_list_path();

/// tessarin_journal.db beside the settings file: the list and the edits not
/// yet saved, kept as they are made (see Journal).
QString journal_file_path();

/// The folder the file dialogs open in after `chosen` was picked in one: a
/// chosen folder itself or a chosen file's folder, resolved and in native
/// separators; empty when that is no folder (any more).
QString open_dir_after_choosing(const QString &chosen);

/// The file dialogs that remember a folder each: Add File and Add Directory
/// share the images' one, Import CSV and Export CSV the CSV files' one.
enum class FileDialogKind { Images, Csv };

/// The folder a file dialog opens in: `remembered` while it is a folder;
/// else the first of `defaults` that is one; else the home folder. The
/// application folder counts as nothing remembered: the settings file names
/// it until the user picks a folder, and photos are not kept beside the
/// program.
QString dialog_folder(const QString &remembered, const QString &app_dir,
                      const QStringList &defaults);

/// Reads the file at path, and nothing else: only a regular file (links
/// followed) is opened, and of it at most MAX_SETTINGS_BYTES and one byte are
/// read, so a link to a device, a pipe or a huge file is neither read whole
/// nor waited on; a larger file is damaged. A file that is
/// missing gives `initial`; one that is anything else, unreadable, not UTF-8,
/// not JSON or not an object gives `initial` and says why it is damaged. A
/// bad value for one key leaves that key as it is in `initial`.
SettingsRead read_settings_file(const QString &path, const Settings &initial);

/// Where a damaged settings file is kept: beside it, named with ".damaged".
QString damaged_settings_path(const QString &path);

/// Reads the settings as start-up does. A damaged file is moved to
/// damaged_settings_path (replacing an older copy), and the initial settings
/// are written in its place, accepted notice and all when the damaged file
/// still says so; the warning names the copy. A folder at the path is not
/// Tessarin's to move and is left alone.
SettingsLoad load_settings_file(const QString &path, const Settings &initial);

/// The reading rules applied to the file's bytes.
Settings parse_settings(const QByteArray &bytes, const Settings &initial);

/// The written form, with '\n' line breaks and no final line break. An empty
/// last_open_dir is written as the application folder. The row height, the
/// tag filter's number, the agency, the list's order and the CSV folder are
/// written only when they are not the defaults.
QString settings_text(const Settings &settings);

/// Replaces the file at path with the written form, atomically (a temporary file
/// in the same folder, then a rename), as UTF-8 without a byte-order mark and with
/// the platform's line endings. On failure returns false with a user-readable
/// reason in *error (when given) and leaves any existing file as it was.
bool write_settings_file(const QString &path, const Settings &settings, QString *error);

/// The reason that a failed write gives: one clause, without a full stop, that
/// names the file once and says why, from the file error's text (which may
/// name the file itself).
QString settings_write_failure(const QString &path, const QString &file_error);
