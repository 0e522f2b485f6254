#include "app/settings.h"

#include "metadata/appdir.h"
#include "metadata/jsonvalue.h"
#include "metadata/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// A limit must be a whole number greater than zero. A number too large for an
// int is taken as the largest int: whoever wrote it meant "no practical limit".
std::optional<int> limit_value(const JsonValue *value)
{
    if (!value || !value->is_whole_number() || value->text().startsWith(QLatin1Char('-')))
        return std::nullopt;
    bool ok = false;
    const qulonglong number = value->text().toULongLong(&ok);
    // A whole JSON number without a sign is digits only, so a failed conversion
    // can only mean it overflowed.
    if (!ok || number > qulonglong(INT_MAX))
        return INT_MAX;
    if (number == 0)
        return std::nullopt;
    return int(number);
}

void read_limits(const JsonValue &object, Limits &limits)
{
    if (const auto v = limit_value(object.find(QStringLiteral("title"))))
        limits.title = *v;
    if (const auto v = limit_value(object.find(QStringLiteral("description"))))
        limits.description = *v;
    if (const auto v = limit_value(object.find(QStringLiteral("tags"))))
        limits.tags = *v;
}

// Asks the system to put the file's contents on the disk, and says whether it
// could. QSaveFile::commit() syncs as well but ignores a failure and renames
// the new file over the old one all the same; syncing first lets a failure
// keep the old file and be reported.
bool sync_to_disk(QFileDevice &file)
{
    const int fd = file.handle();
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// Replaces the file through a QSaveFile, checking every step that can fail and
// giving the reason for the first that does. Leaving without commit() discards
// the new file and keeps the old one.
bool save(const QString &path, const QByteArray &bytes, QString &reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        reason = file.errorString();
        return false;
    }
    // commit() renames the new file over the old one even when flushing its
    // buffer failed, so a short write (a full disk) would leave a cut file in
    // place of the old one: flush first. After a short write Qt has no text of
    // its own for the cause ("Unknown error"); the system's error number names it.
    errno = 0;
    if (!file.flush()) {
        reason = errno != 0 ? qt_error_string(errno) : file.errorString();
        return false;
    }
    if (!sync_to_disk(file)) {
        reason = qt_error_string(errno);
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

Settings initial_settings()
{
    Settings settings;
    settings.last_open_dir = APP_DIR();
    return settings;
}

QString settings_file_path()
{
    return QDir(APP_DIR()).filePath(QStringLiteral("tessarin_config.json"));
}

QString open_dir_after_choosing(const QString &chosen)
{
    const QString resolved = resolved_absolute_path(chosen);
    const QString folder =
        QFileInfo(resolved).isDir() ? resolved : QFileInfo(resolved).absolutePath();
    return QFileInfo(folder).isDir() ? QDir::toNativeSeparators(folder) : QString();
}

Settings read_settings_file(const QString &path, const Settings &initial)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return initial;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return initial;
    return parse_settings(bytes, initial);
}

Settings parse_settings(const QByteArray &bytes, const Settings &initial)
{
    Settings settings = initial;
    // The parser refuses bytes that are not UTF-8 and a leading byte-order mark.
    // It keeps numbers as text, so an odd one (1e400) is judged with its own key
    // below and costs nothing else.
    const std::optional<JsonValue> root = JsonValue::parse(bytes);
    if (!root || !root->is_object())
        return settings;

    const JsonValue *dir = root->find(QStringLiteral("last_open_dir"));
    // The existence test is on the text as written; the trimmed text is kept.
    if (dir && dir->is_string() && !dir->text().trimmed().isEmpty() &&
        QFileInfo::exists(dir->text()))
        settings.last_open_dir = dir->text().trimmed();

    const JsonValue *limits = root->find(QStringLiteral("limits"));
    if (limits && limits->is_object())
        read_limits(*limits, settings.limits);

    const JsonValue *accepted = root->find(QStringLiteral("disclaimer_accepted"));
    if (accepted && accepted->is_bool())
        settings.disclaimer_accepted = accepted->bool_value();

    return settings;
}

QString settings_text(const Settings &settings)
{
    const QString dir = settings.last_open_dir.isEmpty() ? APP_DIR() : settings.last_open_dir;
    const QStringList lines{
        QStringLiteral("{"),
        QStringLiteral("  \"last_open_dir\": %1,").arg(json_quote(dir)),
        QStringLiteral("  \"limits\": {"),
        QStringLiteral("    \"title\": %1,").arg(settings.limits.title),
        QStringLiteral("    \"description\": %1,").arg(settings.limits.description),
        QStringLiteral("    \"tags\": %1").arg(settings.limits.tags),
        QStringLiteral("  },"),
        QStringLiteral("  \"disclaimer_accepted\": %1")
            .arg(settings.disclaimer_accepted ? QLatin1String("true") : QLatin1String("false")),
        QStringLiteral("}"),
    };
    return lines.join(QLatin1Char('\n'));
}

bool write_settings_file(const QString &path, const Settings &settings, QString *error)
{
    QString text = settings_text(settings);
#ifdef Q_OS_WIN
    // Strings are escaped, so every '\n' left in the text is a line break.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
#endif
    QString reason;
    const bool ok = save(path, text.toUtf8(), reason);
    if (!ok && error)
        *error = settings_write_failure(path, reason);
    return ok;
}

QString settings_write_failure(const QString &path, const QString &file_error)
{
    const QString native = QDir::toNativeSeparators(path);
    QString why = file_error;
    why.replace(path, native);
    if (why.isEmpty())
        return QStringLiteral("Tessarin could not save its settings to %1").arg(native);
    // Some of the file's own messages name it already ("Existing file ... is
    // not writable"); the path is then said once, inside them.
    if (why.contains(native))
        return QStringLiteral("Tessarin could not save its settings (%1)").arg(why);
    return QStringLiteral("Tessarin could not save its settings to %1 (%2)").arg(native, why);
}
