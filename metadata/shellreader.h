#pragma once

#include "metadata/shellrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Reads each file's Explorer Title, Subject and Tags through the Windows
/// shell, a whole batch in one PowerShell run. Off Windows it reads nothing
/// and starts no process.
class ShellReader final
{
public:
    static constexpr int SHELL_TIMEOUT_MS = 20000;

    /// The script's standard input: a one-line JSON array of the resolved
    /// absolute paths, ", " between items, non-ASCII written as itself, UTF-8.
    static QByteArray build_input(const QStringList &paths);

    /// The shell map in the script's output; bad output gives an empty map.
    /// Values that are not text: numbers as their JSON text, booleans as
    /// "true"/"false", anything else as empty text.
    static ShellMap parse_output(const QString &stdout_text);

    /// The PowerShell script, free of double quotes so that no command-line
    /// quoting can change it on its way as one argument.
    static QString powershell_script();

    /// The full path of Windows PowerShell under SystemRoot when it is there,
    /// else the bare name "powershell".
    static QString _get_powershell_command();

    /// Runs the script over the batch and parses what it printed. Portable so
    /// it can be exercised with a stand-in process runner; only Windows calls it.
    static ShellMap run_batch(const QStringList &paths);

    /// The batch read: run_batch on Windows, an empty map elsewhere.
    static ShellMap _read_windows_shell_metadata(const QStringList &paths);

    /// One read per file, merged in order; a failed file gives nothing.
    static ShellMap _retry_read_windows_metadata_individually(const QStringList &paths);
};
