#include "app/settings.h"

#include "metadata/appdir.h"
#include "metadata/jsonvalue.h"
#include "metadata/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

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

// The list's orders as the settings file names them.
constexpr std::pair<SortKey, const char *> SORT_NAMES[] = {
    {SortKey::ListOrder, "list_order"},
    {SortKey::FileName, "file_name"},
    {SortKey::Folder, "folder"},
    {SortKey::Title, "title"},
    {SortKey::Description, "description"},
    {SortKey::TagCount, "tag_count"},
    {SortKey::UnsavedFirst, "unsaved_first"},
};

QString sort_name(SortKey key)
{
    for (const auto &[sort, name] : SORT_NAMES) {
        if (sort == key)
            return QString::fromLatin1(name);
    }
    return QString();
}

std::optional<SortKey> sort_named(const QString &text)
{
    for (const auto &[sort, name] : SORT_NAMES) {
        if (text == QLatin1String(name))
            return sort;
    }
    return std::nullopt;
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

// The damaged bytes still name the notice as accepted: a file cut short or
// garbled elsewhere keeps the one fact that brings the notice back.
bool shows_accepted(const QByteArray &bytes)
{
    static const QRegularExpression accepted(
        QStringLiteral("\"disclaimer_accepted\"\\s*:\\s*true\\b"));
    return accepted.match(QString::fromUtf8(bytes)).hasMatch();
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

QString word_list_path()
{
    return QFileInfo(settings_file_path()).dir().filePath(QStringLiteral("tessarin_words.txt"));
}

QString journal_file_path()
{
    return QFileInfo(settings_file_path()).dir().filePath(QStringLiteral("tessarin_journal.db"));
}

QString open_dir_after_choosing(const QString &chosen)
{
    const QString resolved = resolved_absolute_path(chosen);
    const QString folder =
        QFileInfo(resolved).isDir() ? resolved : QFileInfo(resolved).absolutePath();
    return QFileInfo(folder).isDir() ? QDir::toNativeSeparators(folder) : QString();
}

QString dialog_folder(const QString &remembered, const QString &app_dir,
                      const QStringList &defaults)
{
    const auto same = [](const QString &a, const QString &b) {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    };
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && !same(remembered, app_dir))
        return remembered;
    for (const QString &folder : defaults) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir::toNativeSeparators(folder);
    }
    return QDir::toNativeSeparators(QDir::homePath());
}

SettingsRead read_settings_file(const QString &path, const Settings &initial)
{
    SettingsRead read;
    read.settings = initial;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return read;
    if (info.isDir()) {
        read.damage = QStringLiteral("it is a folder");
        return read;
    }
    if (!info.isFile()) {
        read.damage = QStringLiteral("it is not a regular file");
        return read;
    }
    const QString too_large =
        QStringLiteral("it is larger than %1 MB").arg(MAX_SETTINGS_BYTES >> 20);
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(MAX_SETTINGS_BYTES + 1);
    if (file.error() != QFileDevice::NoError) {
        read.damage = QStringLiteral("it could not be read: %1").arg(file.errorString());
        return read;
    }
    // Too large to be the program's own, or grown since its size was looked
    // at: its first megabyte still tells whether the notice was accepted, so
    // that a file grown past the limit does not bring the notice back.
    if (info.size() > MAX_SETTINGS_BYTES || bytes.size() > MAX_SETTINGS_BYTES) {
        read.damage = too_large;
        read.shows_accepted = shows_accepted(bytes.left(MAX_SETTINGS_BYTES));
        return read;
    }
    const std::optional<JsonValue> root = JsonValue::parse(bytes);
    if (!root || !root->is_object()) {
        read.damage = QStringLiteral("it does not hold settings Tessarin can read");
        read.shows_accepted = shows_accepted(bytes);
        return read;
    }
    read.settings = parse_settings(bytes, initial);
    return read;
}

QString damaged_settings_path(const QString &path)
{
    return path + QStringLiteral(".damaged");
}

SettingsLoad load_settings_file(const QString &path, const Settings &initial)
{
    const SettingsRead read = read_settings_file(path, initial);
    SettingsLoad load;
    load.settings = read.settings;
    // A folder may hold anything; it is left as it is, and the first write,
    // which cannot replace it, tells the user as any failed write does.
    const QFileInfo info(path);
    if (read.damage.isEmpty() || (info.isDir() && !info.isSymLink()))
        return load;

    load.settings.disclaimer_accepted = read.shows_accepted;
    const QString native = QDir::toNativeSeparators(path);
    const QString copy = damaged_settings_path(path);
    const QString native_copy = QDir::toNativeSeparators(copy);
    QString reason;
    if (!move_entry(path, copy, reason)) {
        // Writing the defaults now would destroy the only copy.
        load.writable = false;
        load.warning = QStringLiteral("The settings file %1 is damaged (%2) and could not be kept "
                                      "as %3 (%4). Tessarin leaves it as it is and starts with its "
                                      "default settings, which stay in force only until it is "
                                      "closed.")
                           .arg(native, read.damage, native_copy, reason);
        return load;
    }
    load.warning = QStringLiteral("The settings file %1 was damaged (%2). Tessarin starts with its "
                                  "default settings; the damaged file is kept as %3.")
                       .arg(native, read.damage, native_copy);
    if (!write_settings_file(path, load.settings, &reason))
        load.warning += QStringLiteral(" %1.").arg(reason);
    return load;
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

    const auto height = limit_value(root->find(QStringLiteral("row_height")));
    if (height && *height >= Settings::MIN_ROW_HEIGHT && *height <= Settings::MAX_ROW_HEIGHT)
        settings.row_height = *height;
    if (const auto fewer = limit_value(root->find(QStringLiteral("fewer_tags"))))
        settings.fewer_tags = std::min(*fewer, Settings::MAX_FEWER_TAGS);
    const JsonValue *agency = root->find(QStringLiteral("agency"));
    if (agency && agency->is_string())
        settings.agency = Agencies::from_key(agency->text()).value_or(initial.agency);
    // Dictionary names; whether they are installed is the spell checker's to say.
    const JsonValue *languages = root->find(QStringLiteral("spelling_languages"));
    if (languages && languages->is_array()) {
        for (const JsonValue &language : languages->items()) {
            if (language.is_string() && !language.text().trimmed().isEmpty())
                settings.spelling_languages << language.text().trimmed();
        }
    }
    const JsonValue *reopen = root->find(QStringLiteral("reopen_last_list"));
    if (reopen && reopen->is_bool())
        settings.reopen_last_list = reopen->bool_value();
    const JsonValue *sort = root->find(QStringLiteral("sort"));
    if (sort && sort->is_string())
        settings.sort = sort_named(sort->text()).value_or(initial.sort);
    const JsonValue *descending = root->find(QStringLiteral("sort_descending"));
    if (descending && descending->is_bool())
        settings.sort_order = descending->bool_value() ? Qt::DescendingOrder : Qt::AscendingOrder;
    const JsonValue *csv_dir = root->find(QStringLiteral("csv_dir"));
    if (csv_dir && csv_dir->is_string() && !csv_dir->text().trimmed().isEmpty() &&
        QFileInfo::exists(csv_dir->text()))
        settings.csv_dir = csv_dir->text().trimmed();

    return settings;
}

QString settings_text(const Settings &settings)
{
    const QString dir = settings.last_open_dir.isEmpty() ? APP_DIR() : settings.last_open_dir;
    QStringList lines{
        QStringLiteral("{"),
        QStringLiteral("  \"last_open_dir\": %1,").arg(json_quote(dir)),
        QStringLiteral("  \"limits\": {"),
        QStringLiteral("    \"title\": %1,").arg(settings.limits.title),
        QStringLiteral("    \"description\": %1,").arg(settings.limits.description),
        QStringLiteral("    \"tags\": %1").arg(settings.limits.tags),
        QStringLiteral("  },"),
        QStringLiteral("  \"disclaimer_accepted\": %1")
            .arg(settings.disclaimer_accepted ? QLatin1String("true") : QLatin1String("false")),
    };
    // Only what differs from the defaults, so that the file stays the
    // short one it always was for whoever never changes them.
    const qsizetype last_of_the_short_file = lines.size() - 1;
    if (settings.row_height != Settings::DEFAULT_ROW_HEIGHT)
        lines << QStringLiteral("  \"row_height\": %1").arg(settings.row_height);
    if (settings.fewer_tags != Settings::DEFAULT_FEWER_TAGS)
        lines << QStringLiteral("  \"fewer_tags\": %1").arg(settings.fewer_tags);
    if (settings.agency != Agency::Custom)
        lines << QStringLiteral("  \"agency\": %1").arg(json_quote(Agencies::key(settings.agency)));
    if (!settings.spelling_languages.isEmpty()) {
        QStringList quoted;
        for (const QString &language : settings.spelling_languages)
            quoted << json_quote(language);
        lines << QStringLiteral("  \"spelling_languages\": [%1]")
                     .arg(quoted.join(QStringLiteral(", ")));
    }
    if (settings.reopen_last_list)
        lines << QStringLiteral("  \"reopen_last_list\": true");
    if (settings.sort != Settings().sort)
        lines << QStringLiteral("  \"sort\": %1").arg(json_quote(sort_name(settings.sort)));
    if (settings.sort_order == Qt::DescendingOrder)
        lines << QStringLiteral("  \"sort_descending\": true");
    if (!settings.csv_dir.isEmpty())
        lines << QStringLiteral("  \"csv_dir\": %1").arg(json_quote(settings.csv_dir));
    for (qsizetype i = last_of_the_short_file; i < lines.size() - 1; ++i)
        lines[i] += QLatin1Char(',');
    lines << QStringLiteral("}");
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
    bool ok = false;
    // A folder is told in the program's words: the system's ("Filename refers
    // to a directory") do not say what stands in the way.
    if (QFileInfo(path).isDir())
        reason = QStringLiteral("a folder of that name stands in its place");
    else
        ok = save(path, text.toUtf8(), reason);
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
