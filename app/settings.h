#pragma once

#include "widgets/limits.h"

#include <QByteArray>
#include <QString>

/// What the settings file keeps between runs.
struct Settings {
    QString last_open_dir;
    Limits limits = DEFAULT_LIMITS;
    bool disclaimer_accepted = false;
};

/// The values in force before the file is read: the application folder, the
/// default limits and a notice not yet accepted.
Settings initial_settings();

/// tessarin_config.json in the application folder.
QString settings_file_path();

/// The folder the file dialogs open in after `chosen` was picked in one: a
/// chosen folder itself or a chosen file's folder, resolved and in native
/// separators; empty when that is no folder (any more).
QString open_dir_after_choosing(const QString &chosen);

/// Reads the file at path. Every failure is silent: a file that is missing,
/// unreadable, not UTF-8, not JSON or not an object gives `initial` unchanged,
/// and a bad value for one key leaves that key as it is in `initial`.
Settings read_settings_file(const QString &path, const Settings &initial);

/// The reading rules applied to the file's bytes.
Settings parse_settings(const QByteArray &bytes, const Settings &initial);

/// The written form, with '\n' line breaks and no final line break. An empty
/// last_open_dir is written as the application folder.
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
