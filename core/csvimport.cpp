#include "core/csvimport.h"

#include "core/rowfilter.h"
#include "core/tagduplicates.h"

#include <QDir>
#include <QHash>

#include <climits>

namespace {

using Mode = MultiEdit::Mode;

enum class Role { None, Name, Folder, Path, Title, Description, Tags };

// Header names are compared without letter case, spaces, underscores,
// hyphens and dots, so "File name", "file_name" and "FILENAME" are one.
QString header_key(const QString &name)
{
    QString key;
    for (const QChar c : name.trimmed()) {
        if (!c.isSpace() && c != u'_' && c != u'-' && c != u'.')
            key += c.toCaseFolded();
    }
    return key;
}

Role role_of(const QString &key)
{
    static const QHash<QString, Role> roles = {
        {QStringLiteral("filename"), Role::Name},
        {QStringLiteral("file"), Role::Name},
        {QStringLiteral("name"), Role::Name},
        {QStringLiteral("folder"), Role::Folder},
        {QStringLiteral("directory"), Role::Folder},
        {QStringLiteral("path"), Role::Path},
        {QStringLiteral("fullpath"), Role::Path},
        {QStringLiteral("filepath"), Role::Path},
        {QStringLiteral("title"), Role::Title},
        {QStringLiteral("description"), Role::Description},
        {QStringLiteral("caption"), Role::Description},
        {QStringLiteral("keywords"), Role::Tags},
        {QStringLiteral("keyword"), Role::Tags},
        {QStringLiteral("tags"), Role::Tags},
    };
    return roles.value(key, Role::None);
}

QString role_label(Role role)
{
    switch (role) {
    case Role::Name:
        return QStringLiteral("file name");
    case Role::Folder:
        return QStringLiteral("folder");
    case Role::Path:
        return QStringLiteral("path");
    case Role::Title:
        return QStringLiteral("title");
    case Role::Description:
        return QStringLiteral("description");
    case Role::Tags:
        return QStringLiteral("tags");
    case Role::None:
        break;
    }
    return QString();
}

int *column_of(CsvColumns &columns, Role role)
{
    switch (role) {
    case Role::Name:
        return &columns.name;
    case Role::Folder:
        return &columns.folder;
    case Role::Path:
        return &columns.path;
    case Role::Title:
        return &columns.fields[std::size_t(RowField::Title)];
    case Role::Description:
        return &columns.fields[std::size_t(RowField::Description)];
    case Role::Tags:
        return &columns.fields[std::size_t(RowField::Tags)];
    case Role::None:
        break;
    }
    return nullptr;
}

// Paths are compared with either slash and, where names ignore letter case,
// in any case: a CSV written on Windows names its folders with backslashes.
QString _path_key(QString path, bool ignore_case)
{
    path.replace(u'\\', u'/');
    path = QDir::cleanPath(path);
    return ignore_case ? path.toCaseFolded() : path;
}

QString last_part(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString cell(const QStringList &record, int column)
{
    return column >= 0 && column < record.size() ? record[column].trimmed() : QString();
}

// The cell's keywords, split at commas, semicolons and line breaks, trimmed,
// empty ones dropped, joined as the tags editor writes them. By hand rather
// than by a pattern: a CSV of ten thousand lines holds half a million.
QString keywords_text(QStringView cell)
{
    QString text;
    text.reserve(cell.size() + cell.size() / 4);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i < cell.size()) {
            const QChar c = cell[i];
            if (c != u',' && c != u';' && c != u'\n' && c != u'\r')
                continue;
        }
        const QStringView tag = cell.mid(start, i - start).trimmed();
        start = i + 1;
        if (tag.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1String(", ");
        text += tag;
    }
    return text;
}

} // namespace

namespace CsvImport {

QString step_name()
{
    return QStringLiteral("Import CSV");
}

bool names_ignore_case()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

CsvColumns map_columns(const QStringList &header)
{
    CsvColumns columns;
    std::vector<Role> roles(std::size_t(header.size()), Role::None);
    bool categories = false;
    for (int i = 0; i < header.size(); ++i) {
        const QString key = header_key(header[i]);
        categories = categories || key == QLatin1String("categories");
        const Role role = role_of(key);
        int *column = column_of(columns, role);
        // The first column of a kind counts; a second is left out.
        if (column && *column < 0) {
            *column = i;
            roles[std::size_t(i)] = role;
        }
    }
    int &title = columns.fields[std::size_t(RowField::Title)];
    int &description = columns.fields[std::size_t(RowField::Description)];
    // Shutterstock's layout: Filename, Description, Keywords, Categories and
    // no Title. Its description is the short caption shown above a photo,
    // which every other agency, and this program, calls the title.
    if (categories && title < 0 && description >= 0 && columns.name >= 0 &&
        columns.fields[std::size_t(RowField::Tags)] >= 0) {
        columns.description_is_title = true;
        title = description;
        roles[std::size_t(description)] = Role::Title;
        description = -1;
    }
    for (int i = 0; i < header.size(); ++i) {
        if (roles[std::size_t(i)] == Role::None)
            columns.ignored << header[i].trimmed();
        else
            columns.used << QStringLiteral("%1 \u2192 %2")
                                .arg(header[i].trimmed(), role_label(roles[std::size_t(i)]));
    }
    return columns;
}

ImportPlan plan(const CsvTable &table, const std::vector<RowData> &rows, bool ignore_case)
{
    ImportPlan plan;
    if (table.records.empty()) {
        plan.error = QStringLiteral("The file is empty.");
        return plan;
    }
    plan.columns = map_columns(table.records.front());
    const CsvColumns &columns = plan.columns;
    if (!columns.names_files()) {
        plan.error = QStringLiteral("No column names the files. The first line must name a "
                                    "column such as \"Filename\", \"File name\" or \"Path\".");
        return plan;
    }
    plan.by_path = columns.path >= 0 || columns.folder >= 0;

    QHash<QString, int> by_path;
    QHash<QString, std::vector<int>> by_name;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString &path = rows[std::size_t(i)].path;
        if (plan.by_path)
            by_path.insert(_path_key(path, ignore_case), i);
        // A line without its folder is matched by name even in a file that
        // names folders elsewhere.
        QString name = RowFilter::file_name(path);
        by_name[ignore_case ? name.toCaseFolded() : name].push_back(i);
    }

    // Lines per row, so that a row named twice can be left out whole.
    QHash<int, std::vector<int>> lines_of_row;
    std::vector<ImportMatch> found;
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const QStringList &record = table.records[r];
        const int line = r < table.lines.size() ? table.lines[r] : int(r) + 1;
        const QString name = last_part(cell(record, columns.name));
        QString full = cell(record, columns.path);
        if (full.isEmpty() && !name.isEmpty() && !cell(record, columns.folder).isEmpty())
            full = cell(record, columns.folder) + QLatin1Char('/') + name;
        int row = -1;
        if (!full.isEmpty()) {
            row = by_path.value(_path_key(full, ignore_case), -1);
            if (row < 0) {
                plan.unmatched << full;
                continue;
            }
        } else if (name.isEmpty()) {
            plan.unmatched << QStringLiteral("Line %1: no file name").arg(line);
            continue;
        } else {
            const std::vector<int> named = by_name.value(ignore_case ? name.toCaseFolded() : name);
            if (named.empty()) {
                plan.unmatched << name;
                continue;
            }
            if (named.size() > 1) {
                plan.ambiguous
                    << QStringLiteral("%1 (%2 files of this name)").arg(name).arg(named.size());
                continue;
            }
            row = named.front();
        }
        ImportMatch match;
        match.row = row;
        match.line = line;
        for (const RowField field : ROW_FIELDS) {
            const int column = columns.fields[std::size_t(field)];
            if (column < 0)
                continue;
            const QString value = cell(record, column);
            match.values[std::size_t(field)] =
                field == RowField::Tags ? keywords_text(value) : value;
        }
        lines_of_row[row].push_back(int(found.size()));
        found.push_back(std::move(match));
    }
    for (int m = 0; m < int(found.size()); ++m) {
        ImportMatch &match = found[std::size_t(m)];
        const std::vector<int> &lines = lines_of_row[match.row];
        if (lines.size() == 1) {
            plan.matched.push_back(std::move(match));
            continue;
        }
        // A row named on several lines is listed once, at its first.
        if (lines.front() != m)
            continue;
        QStringList numbers;
        for (const int i : lines)
            numbers << QString::number(found[std::size_t(i)].line);
        plan.ambiguous << QStringLiteral("%1 (lines %2)")
                              .arg(RowFilter::file_name(rows[std::size_t(match.row)].path),
                                   numbers.join(QStringLiteral(", ")));
    }
    return plan;
}

std::vector<RowList::TextChange> changes(const ImportPlan &plan, const ImportModes &modes,
                                         const std::vector<RowData> &rows)
{
    std::vector<RowList::TextChange> result;
    result.reserve(plan.matched.size());
    for (const ImportMatch &match : plan.matched) {
        const RowData &row = rows[std::size_t(match.row)];
        RowList::TextChange change;
        change.row = match.row;
        bool any = false;
        for (const RowField field : ROW_FIELDS) {
            const std::optional<QString> &value = match.values[std::size_t(field)];
            const Mode mode = modes.modes[std::size_t(field)];
            if (!value || mode == Mode::Keep || (value->isEmpty() && !modes.empty_clears))
                continue;
            std::optional<QString> &text = change.texts[std::size_t(field)];
            if (mode == Mode::Add && field == RowField::Tags)
                // Every new tag goes in; the list then cuts what is past the
                // limit and marks it, as it does for a value too long.
                text = add_tags(row.tags, tags_of(*value), INT_MAX);
            else if (mode == Mode::Replace && field == RowField::Tags)
                // A file's tags come in once each, as Add takes them.
                text = TagDuplicates::without_duplicate_tags(*value);
            else if (mode == Mode::Replace)
                text = *value;
            any = any || text.has_value();
        }
        if (any)
            result.push_back(std::move(change));
    }
    return result;
}

RowList::TextsOutcome apply(RowList &list, const ImportPlan &plan, const ImportModes &modes)
{
    return list.set_texts(changes(plan, modes, list.rows()), step_name());
}

} // namespace CsvImport
