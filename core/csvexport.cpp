/*
 * Turns rows of the list into CSV files and words the results for the user. scope picks row
 * indexes, export_rows takes the fields of those rows, and files encodes them and cuts them into
 * one or more contents. The number of contents goes to file_paths, and write pairs paths and
 * contents by position. check runs on the same rows but only reports: files does not consult it.
 * The agency layouts follow the rules table, while Full has its own branches. No state is kept
 * between calls.
 */
#include "core/csvexport.h"

#include "core/agency.h"
#include "core/csvtext.h"
#include "core/fieldtext.h"
#include "core/rowdata.h"
#include "core/rowfilter.h"
#include "metadata/saveargs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <limits>

namespace {

// The rules of the agency whose layout the format is; Full has none.
const AgencyRules &rules_of(ExportFormat format)
{
    switch (format) {
    case ExportFormat::AdobeStock:
        return Agencies::rules(Agency::AdobeStock);
    case ExportFormat::Shutterstock:
        return Agencies::rules(Agency::Shutterstock);
    case ExportFormat::Full:
        break;
    }
    // Custom's zeros mean "no limit" to files, which is how Full comes to be written as a single
    // file. check must not read them that way, and leaves before it does.
    return Agencies::rules(Agency::Custom);
}

bool title_is_description(const AgencyRules &rules)
{
    // Custom's title_column is null, which qstrcmp accepts and finds unequal.
    return qstrcmp(rules.title_column, "Description") == 0;
}

QString number(qsizetype n)
{
    // English grouping whatever the system's locale, to match the English messages: 5000 becomes
    // "5,000".
    return QLocale(QLocale::English).toString(qlonglong(n));
}

QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(number(n), QLatin1String(n == 1 ? one : many));
}

// What goes into the agency's title column. Shutterstock shows its
// Description as the file's title, so the title goes there; a row that has
// only a description still gets one.
const QString &title_text(const ExportRow &row, const AgencyRules &rules)
{
    // Returns a reference to the row's own member, not a copy: check compares its address to learn
    // which field was taken. The row must outlive the result.
    return title_is_description(rules) && row.title.trimmed().isEmpty() ? row.description
                                                                        : row.title;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// For each row, another row whose file has the same name, or -1. Names are
// compared without letter case: an uploader on a system that ignores it
// would take the two for one file.
std::vector<int> same_names(const std::vector<ExportRow> &rows)
{
    QHash<QString, std::vector<int>> by_name;
    for (int i = 0; i < int(rows.size()); ++i)
        by_name[RowFilter::file_name(rows[std::size_t(i)].path).toCaseFolded()].push_back(i);
    std::vector<int> other(rows.size(), -1);
    for (const std::vector<int> &group : std::as_const(by_name)) {
        if (group.size() < 2)
            continue;
        // The first of a group points to the second, and all others to the first: rows 2, 5 and 9
        // with one name give 5, 2 and 2. No row points to itself.
        for (const int row : group)
            other[std::size_t(row)] = row == group[0] ? group[1] : group[0];
    }
    return other;
}

// The keywords given more than once, in any letter case: each named once,
// as first written. The file would carry every repeat to the agency, each
// taking a place among its keywords.
QStringList repeated_keywords(const QStringList &keywords)
{
    // Each folded keyword with its first spelling and how often it stands.
    QHash<QString, std::pair<QString, int>> seen;
    QStringList repeated;
    for (const QString &keyword : keywords) {
        // A new entry starts with a count of 0. For "Sky, sky, SKY" the first stores the spelling,
        // the second raises the count to 2 and reports "Sky", and the third makes it 3 and reports
        // nothing.
        auto &[first, times] = seen[keyword.toCaseFolded()];
        if (times++ == 0)
            first = keyword;
        else if (times == 2)
            repeated << first;
    }
    return repeated;
}

QString quoted(const QStringList &words)
{
    return QLatin1Char('"') + words.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

} // namespace

namespace CsvExport {

QString format_name(ExportFormat format)
{
    return format == ExportFormat::Full ? QStringLiteral("Full")
                                        : QString::fromLatin1(rules_of(format).name);
}

ExportScope scope(const std::vector<RowData> &rows, const std::vector<int> &shown, bool filtering)
{
    // Only checked rows that are also shown count: a checked row hidden by the filter is not
    // exported. With none checked, all the shown rows are taken.
    std::vector<int> checked;
    for (const int row : shown) {
        if (rows[std::size_t(row)].checked)
            checked.push_back(row);
    }
    ExportScope scope;
    scope.kind = !checked.empty() ? ExportScope::Kind::Checked
                 : filtering      ? ExportScope::Kind::Shown
                                  : ExportScope::Kind::All;
    // Unread rows are counted but kept out of the rows to export. The kind was settled before
    // this, so a choice of only unread files stays Checked with no rows left.
    for (const int row : checked.empty() ? shown : checked) {
        if (rows[std::size_t(row)].facts.unread)
            ++scope.unread;
        else
            scope.rows.push_back(row);
    }
    return scope;
}

QString scope_text(const ExportScope &scope)
{
    // Counts the whole choice, unread files included: 2 rows to export and 1 unread read as "the 3
    // checked files".
    const qsizetype n = qsizetype(scope.rows.size()) + scope.unread;
    switch (scope.kind) {
    case ExportScope::Kind::Checked:
        return n == 1 ? QStringLiteral("the 1 checked file")
                      : QStringLiteral("the %1 checked files").arg(number(n));
    case ExportScope::Kind::Shown:
        return n == 1 ? QStringLiteral("the 1 file shown")
                      : QStringLiteral("the %1 files shown").arg(number(n));
    case ExportScope::Kind::All:
        break;
    }
    return n == 1 ? QStringLiteral("the 1 file") : QStringLiteral("all %1 files").arg(number(n));
}

std::vector<ExportRow> export_rows(const std::vector<RowData> &rows, const std::vector<int> &which)
{
    std::vector<ExportRow> exported;
    exported.reserve(which.size());
    // The indexes must still fit the list they were picked from, as nothing checks them here.
    // Their order becomes the order of the records.
    for (const int i : which) {
        const RowData &row = rows[std::size_t(i)];
        exported.push_back({row.path, row.title, row.description, row.tags});
    }
    return exported;
}

QStringList keywords(const QString &tags)
{
    // The parser used for saving. check and fields both come through here, so the keywords counted
    // and those written are the same list.
    return SaveArguments::_parse_tags(tags);
}

QStringList header(ExportFormat format)
{
    if (format == ExportFormat::Full) {
        return {QStringLiteral("File name"), QStringLiteral("Folder"), QStringLiteral("Title"),
                QStringLiteral("Description"), QStringLiteral("Tags")};
    }
    QStringList names;
    for (const char *column : rules_of(format).columns) {
        // Unused places in the fixed array are null. They stand only at the end, so skipping them
        // here and stopping at the first one in fields give the same number of columns.
        if (column)
            names << QString::fromLatin1(column);
    }
    return names;
}

QStringList fields(const ExportRow &row, ExportFormat format)
{
    const QString name = RowFilter::file_name(row.path);
    if (format == ExportFormat::Full) {
        return {name, native(RowFilter::folder_of(row.path)), row.title, row.description,
                keywords(row.tags).join(QLatin1String(", "))};
    }
    // The agency's columns in its order; the others (category, releases)
    // are the contributor's to pick on the site.
    const AgencyRules &rules = rules_of(format);
    QStringList values;
    for (const char *column : rules.columns) {
        if (!column)
            break;
        // A column without a value still gets an empty field, or those after it would slip under
        // the wrong heading. For Shutterstock, a file a.jpg titled "Lake" with the keywords x and
        // y gives a.jpg, Lake, "x,y" and an empty Categories.
        if (qstrcmp(column, "Filename") == 0)
            values << name;
        else if (qstrcmp(column, rules.title_column) == 0)
            values << title_text(row, rules);
        else if (qstrcmp(column, "Keywords") == 0)
            values << keywords(row.tags).join(QLatin1Char(','));
        else
            values << QString();
    }
    return values;
}

std::vector<ExportProblem> check(const std::vector<ExportRow> &rows, ExportFormat format)
{
    std::vector<ExportProblem> problems;
    // This return is needed: Full maps to Custom's rules, whose limits of 0 would report every
    // title and every keyword as too many.
    if (format == ExportFormat::Full)
        return problems;
    const AgencyRules &rules = rules_of(format);
    const QString agency = QString::fromLatin1(rules.name);
    const std::vector<int> same_name = same_names(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ExportRow &row = rows[i];
        const auto problem = [&](const QString &text) { problems.push_back({row.path, text}); };
        const int name_length = FieldText::code_point_count(RowFilter::file_name(row.path));
        const QStringList row_keywords = keywords(row.tags);
        // Counts the parsed list as it stands, so a repeat in it takes a place towards both the
        // fewest and the most.
        const qsizetype tags = row_keywords.size();
        if (rules.file_name_max > 0 && name_length > rules.file_name_max)
            problem(QStringLiteral("the file name has %1; %2 takes at most %3")
                        .arg(counted(name_length, "character", "characters"), agency)
                        .arg(rules.file_name_max));
        // Kept as a reference, since a copy would break the address comparison below that decides
        // between "title" and "description" in the message.
        const QString &title = title_text(row, rules);
        const int title_length = FieldText::code_point_count(title);
        const bool description = title_is_description(rules);
        if (title.trimmed().isEmpty())
            problem(description ? QStringLiteral("no title or description; %1 needs one for its "
                                                 "Description")
                                      .arg(agency)
                                : QStringLiteral("no title; %1 needs one").arg(agency));
        if (title_length > rules.title_max) {
            const QString length = counted(title_length, "character", "characters");
            problem(description
                        ? QStringLiteral("the %1 has %2; %3 takes at most %4 for its Description")
                              .arg(&title == &row.title ? QStringLiteral("title")
                                                        : QStringLiteral("description"),
                                   length, agency)
                              .arg(rules.title_max)
                        : QStringLiteral("the title has %1; %2 takes at most %3")
                              .arg(length, agency)
                              .arg(rules.title_max));
        }
        if (rules.title_refuses_comma && row.title.contains(QLatin1Char(',')))
            problem(QStringLiteral("the title holds a comma, which %1 does not take").arg(agency));
        // Only one of the two messages is given for a row without keywords. Shutterstock, with a
        // minimum of 7, says "no keywords" and names the 7; Adobe Stock, with a minimum of 0,
        // falls to the second.
        if (rules.keywords_min > 0 && tags < rules.keywords_min)
            problem(QStringLiteral("%1; %2 needs at least %3")
                        .arg(tags == 0 ? QStringLiteral("no keywords")
                                       : counted(tags, "keyword", "keywords"),
                             agency)
                        .arg(rules.keywords_min));
        else if (tags == 0)
            problem(QStringLiteral("no keywords; %1 needs them").arg(agency));
        if (tags > rules.keywords_max)
            problem(QStringLiteral("%1; %2 takes at most %3")
                        .arg(counted(tags, "keyword", "keywords"), agency)
                        .arg(rules.keywords_max));
        const QStringList repeated = repeated_keywords(row_keywords);
        if (repeated.size() == 1)
            problem(QStringLiteral("the keyword %1 is repeated; %2 takes each keyword once")
                        .arg(quoted(repeated), agency));
        else if (repeated.size() > 1)
            problem(QStringLiteral("the keywords %1 are repeated; %2 takes each keyword once")
                        .arg(quoted(repeated), agency));
        // Each row of the group gets its own problem. The other file is given with its full path,
        // since the name alone would not tell them apart.
        if (same_name[i] >= 0)
            problem(QStringLiteral("another file has the same name: %1")
                        .arg(native(rows[std::size_t(same_name[i])].path)));
    }
    return problems;
}

QString problem_line(const ExportProblem &problem)
{
    // Both values go into one arg call, so a "%2" inside a file name is not taken for a place to
    // fill.
    return QStringLiteral("%1: %2").arg(RowFilter::file_name(problem.path), problem.text);
}

std::vector<QByteArray> split(const QByteArray &header_record,
                              const std::vector<QByteArray> &records, int max_rows,
                              qsizetype max_bytes)
{
    // The bytes of records not yet placed in a file, used only to size the buffers.
    qsizetype left = 0;
    for (const QByteArray &record : records)
        left += record.size();
    std::vector<QByteArray> files;
    QByteArray current;
    int rows = 0;
    for (const QByteArray &record : records) {
        // current already holds the header, so its bytes count towards max_bytes. The test for
        // rows > 0 keeps a file from being closed with nothing but a header: a record too long for
        // the limit still gets a file.
        if (rows > 0 && (rows == max_rows || current.size() + record.size() > max_bytes)) {
            files.push_back(std::move(current));
            current = QByteArray();
            rows = 0;
        }
        if (rows == 0) {
            // Room for the whole file at once: a file of megabytes that grows
            // step by step is copied again and again.
            current.reserve(std::min(header_record.size() + left, max_bytes));
            current += header_record;
        }
        current += record;
        left -= record.size();
        ++rows;
    }
    // Closes the last file, which the loop leaves open. Without any records the result is one file
    // with the header alone, so there is never an empty list.
    if (rows > 0 || files.empty())
        files.push_back(rows > 0 ? std::move(current) : header_record);
    return files;
}

std::vector<QByteArray> files(const std::vector<ExportRow> &rows, ExportFormat format)
{
    // Each record is encoded on its own: thousands of rows never make one
    // text of many megabytes to be copied as it grows and converted again.
    std::vector<QByteArray> records;
    records.reserve(rows.size());
    for (const ExportRow &row : rows)
        records.push_back(CsvText::bytes(CsvText::record(fields(row, format))));
    const QByteArray head = CsvText::bytes(CsvText::record(header(format)));
    const AgencyRules &rules = rules_of(format);
    // A limit of 0 in the table means none, but split would take it literally, so it is replaced
    // by the largest value of its type.
    return split(head, records, rules.csv_max_rows > 0 ? rules.csv_max_rows : INT_MAX,
                 rules.csv_max_bytes > 0 ? rules.csv_max_bytes
                                         : std::numeric_limits<qsizetype>::max());
}

QStringList file_paths(const QString &target, int count)
{
    if (count == 1)
        return {target};
    const QFileInfo info(target);
    // Only the last suffix is split off: "out.v2.csv" for 2 files gives "out.v2-1.csv" and
    // "out.v2-2.csv". A name without a suffix gets just the number.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = QDir(info.path()).filePath(info.completeBaseName());
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("%1-%2%3").arg(stem).arg(i).arg(suffix);
    return paths;
}

ExportOutcome write(const QStringList &paths, const std::vector<QByteArray> &contents)
{
    ExportOutcome outcome;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A file is replaced only once all of it is written, so a failure
        // never leaves half a file, nor takes an older one away.
        QSaveFile file(paths[i]);
        // There must be at least as many contents as paths; the index is not checked.
        const QByteArray &bytes = contents[std::size_t(i)];
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.flush() || !file.commit()) {
            // The first failure ends the export. Files already in written stay on disk, and the
            // later ones are not tried. The reason is read here, while the file object still
            // exists.
            outcome.failed = paths[i];
            outcome.reason = file.errorString();
            return outcome;
        }
        outcome.written << paths[i];
    }
    return outcome;
}

QString outcome_text(const ExportOutcome &outcome, int exported, int unread)
{
    QStringList written;
    for (const QString &path : outcome.written)
        written << native(path);
    QString text;
    // A failure takes the whole message: neither the number exported nor the unread files are
    // mentioned, only what was written before it.
    if (!outcome.failed.isEmpty()) {
        text = QStringLiteral("%1 could not be written (%2).")
                   .arg(native(outcome.failed), outcome.reason);
        text +=
            written.isEmpty()
                ? QStringLiteral(" No file was written.")
                : QStringLiteral(" Written before it:\n%1").arg(written.join(QLatin1Char('\n')));
        return text;
    }
    if (written.size() == 1) {
        text = QStringLiteral("Exported %1 to %2.")
                   .arg(counted(exported, "file", "files"), written.first());
    } else {
        // Adobe Stock can be named outright because it alone has file limits in the rules table,
        // so no other layout is split. Giving another agency such a limit means changing this text
        // too.
        text = QStringLiteral("Exported %1 into %2 CSV files, as Adobe Stock takes at most %3 "
                              "rows and 1 MB per file:\n%4")
                   .arg(counted(exported, "file", "files"))
                   .arg(written.size())
                   .arg(number(ADOBE_MAX_ROWS), written.join(QLatin1Char('\n')));
    }
    if (unread > 0)
        text += unread == 1 ? QStringLiteral("\n\n1 file that was never read was left out.")
                            : QStringLiteral("\n\n%1 files that were never read were left out.")
                                  .arg(number(unread));
    return text;
}

} // namespace CsvExport
