/*
 * Asks the Windows shell for file details by piping a JSON list of paths into a PowerShell script
 * and parsing the JSON it prints. run_batch() ties the steps together: build_input() makes the
 * list, run_process() runs the script, parse_output() builds the map. Files the script cannot
 * resolve are left out of its output, so the map may hold fewer entries than there were paths.
 * Keys go through resolved_absolute_path() on both the way in and the way out, which lets callers
 * match them.
 */
#include "metadata/shellreader.h"

#include "metadata/jsonvalue.h"
#include "metadata/paths.h"
#include "metadata/processlauncher.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString value_text(const JsonValue *value)
{
    // A null pointer stands for a key the object lacks, so a missing detail and an unsuitable one
    // both read as empty.
    if (!value)
        return QString();
    switch (value->type()) {
    case JsonValue::Type::String:
    case JsonValue::Type::Number:
        return value->text().trimmed();
    case JsonValue::Type::Bool:
        return value->bool_value() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

// Each line is one statement; the whole script must stay free of double
// quotes (see powershell_script) and run on Windows PowerShell 5.
const char SCRIPT[] = R"ps($ErrorActionPreference = 'SilentlyContinue'
$utf8 = New-Object System.Text.UTF8Encoding($false)
[Console]::OutputEncoding = $utf8
$reader = New-Object System.IO.StreamReader([Console]::OpenStandardInput(), $utf8)
$raw = $reader.ReadToEnd()
if ([string]::IsNullOrWhiteSpace($raw)) { exit 0 }
$paths = $raw | ConvertFrom-Json
$shell = New-Object -ComObject Shell.Application
$out = @()
foreach ($p in $paths) {
  try {
    $full = [System.IO.Path]::GetFullPath([string]$p)
    $dir = Split-Path -Path $full -Parent
    $leaf = Split-Path -Path $full -Leaf
    $folder = $shell.Namespace($dir)
    if ($folder -eq $null) { continue }
    $item = $folder.ParseName($leaf)
    if ($item -eq $null) { continue }
    $out += [PSCustomObject]@{
      path = $full
      title = [string]$folder.GetDetailsOf($item, 21)
      description = [string]$folder.GetDetailsOf($item, 22)
      tags = [string]$folder.GetDetailsOf($item, 18)
    }
  } catch { }
}
if ($out.Count -gt 0) {
  $json = $out | ConvertTo-Json -Compress
  $ascii = [regex]::Replace($json, '[^\x00-\x7F]', { param($m) '\u{0:x4}' -f [int][char]$m.Value })
  [Console]::Out.Write($ascii)
}
exit 0
)ps";
} // namespace

QByteArray ShellReader::build_input(const QStringList &paths)
{
    QStringList items;
    for (const QString &path : paths)
        items << json_quote(resolved_absolute_path(path));
    return (QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']')).toUtf8();
}

ShellMap ShellReader::parse_output(const QString &stdout_text)
{
    ShellMap map;
    const QString text = stdout_text.trimmed();
    if (text.isEmpty())
        return map;
    std::optional<JsonValue> value = JsonValue::parse(text.toUtf8());
    if (!value)
        return map;
    // ConvertTo-Json prints a one-element list piped into it as a bare object, so a batch with one
    // result is wrapped to take the same path as larger ones.
    if (value->is_object())
        value = JsonValue::array({*value});
    if (!value->is_array())
        return map;
    for (const JsonValue &item : value->items()) {
        const JsonValue *path = item.is_object() ? item.find(QStringLiteral("path")) : nullptr;
        // An item without a text path has no key to be stored under; it is skipped and the rest
        // are kept.
        if (!path || !path->is_string())
            continue;
        // A path that occurs twice keeps the record that came last.
        map.insert_or_assign(resolved_absolute_path(path->text()),
                             ShellRecord{value_text(item.find(QStringLiteral("title"))),
                                         value_text(item.find(QStringLiteral("description"))),
                                         value_text(item.find(QStringLiteral("tags")))});
    }
    return map;
}

QString ShellReader::powershell_script()
{
    return QString::fromUtf8(SCRIPT);
}

QString ShellReader::_get_powershell_command()
{
    const QString root = qEnvironmentVariable("SystemRoot");
    if (!root.isEmpty()) {
        const QChar sep = QDir::separator();
        const QString path = root + sep + QLatin1String("System32") + sep +
                             QLatin1String("WindowsPowerShell") + sep + QLatin1String("v1.0") +
                             sep + QLatin1String("powershell.exe");
        // Without SystemRoot, or with no file at that place, the bare name leaves the lookup to
        // the system's program search.
        if (QFileInfo::exists(path))
            return path;
    }
    return QStringLiteral("powershell");
}

ShellMap ShellReader::run_batch(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    ProcessRequest request;
    request.program = _get_powershell_command();
    request.arguments = {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                         QStringLiteral("Bypass"), QStringLiteral("-Command"), powershell_script()};
    // Paths travel on standard input, so neither their number nor their characters affect the
    // command line.
    request.standard_input = build_input(paths);
    request.timeout_ms = SHELL_TIMEOUT_MS;
    const ProcessResult result = run_process(request);
    // A run that did not finish or that failed gives nothing at all, even if it had printed some
    // records.
    if (!result.finished() || result.exit_code != 0)
        return {};
    return parse_output(result.standard_output);
}

ShellMap ShellReader::_read_windows_shell_metadata(const QStringList &paths)
{
#ifdef Q_OS_WIN
    return run_batch(paths);
#else
    Q_UNUSED(paths);
    return {};
#endif
}

ShellMap ShellReader::_retry_read_windows_metadata_individually(const QStringList &paths)
{
    ShellMap map;
    for (const QString &path : paths) {
        try {
            // Each file is a batch of one with its own process and time limit, so a file that
            // hangs costs only its own details. On Windows three such files can take up to 60
            // seconds, 20000 ms each.
            for (const auto &[key, record] : _read_windows_shell_metadata({path}))
                map.insert_or_assign(key, record);
        } catch (...) {
            // A file the shell cannot read simply has no details.
        }
    }
    return map;
}
