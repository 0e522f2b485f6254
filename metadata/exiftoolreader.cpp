#include "metadata/exiftoolreader.h"

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/exifvalues.h"
#include "metadata/fieldtable.h"
#include "metadata/passfailure.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"

#include <QHash>

namespace {
bool is_empty_record(const ExifRecord &record)
{
    return !record.is_object() || record.members().empty();
}

// The non-empty JSON array the text gives as a whole, or else its bracketed
// stretch: ExifTool may print warnings before its JSON, and such output still
// gives its records.
std::optional<JsonValue> records_in(const QString &stdout_text)
{
    QString text = stdout_text.trimmed();
    int marks = 0;
    while (marks < text.size() && text.at(marks) == QChar(0xFEFF))
        ++marks;
    text.remove(0, marks);

    QStringList candidates{text};
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.lastIndexOf(QLatin1Char(']'));
    if (open >= 0 && close > open) {
        const QString stretch = text.mid(open, close - open + 1);
        if (stretch != text)
            candidates << stretch;
    }
    for (const QString &candidate : candidates) {
        std::optional<JsonValue> value = JsonValue::parse(candidate.toUtf8());
        if (value && value->is_array() && !value->items().empty())
            return value;
    }
    return std::nullopt;
}

// ExifTool names each file as it was given; on Windows it may turn the
// separators around.
QString source_key(const QString &path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key;
}

// The value under the tag's name, with or without a group before it.
const JsonValue *tag_value(const ExifRecord &record, QLatin1String tag)
{
    for (const JsonMember &member : record.members()) {
        if (member.key == tag ||
            (member.key.endsWith(tag) && member.key.at(member.key.size() - tag.size() - 1) == u':'))
            return &member.value;
    }
    return nullptr;
}

} // namespace

void HungFiles::file_ended(bool hung)
{
    if (!hung) {
        m_in_a_row = 0;
        return;
    }
    ++m_count;
    if (++m_in_a_row >= GIVE_UP_AFTER)
        m_gave_up = true;
}

bool is_failed_read(const ExifRecord &record)
{
    if (!record.is_object())
        return false;
    const JsonValue *type = tag_value(record, QLatin1String("FileType"));
    if (!type)
        return tag_value(record, QLatin1String("Error")) != nullptr;
    return type->is_string() && type->text() == QLatin1String("TXT");
}

ExifRecord ExifToolReader::_parse_exiftool_json(const QString &stdout_text)
{
    const std::optional<JsonValue> records = records_in(stdout_text);
    if (!records || !records->items().front().is_object())
        return JsonValue::object();
    return records->items().front();
}

std::vector<ExifRecord> ExifToolReader::_parse_exiftool_records(const QString &stdout_text)
{
    std::vector<ExifRecord> records;
    if (const std::optional<JsonValue> array = records_in(stdout_text)) {
        for (const JsonValue &item : array->items()) {
            if (item.is_object())
                records.push_back(item);
        }
    }
    return records;
}

QStringList ExifToolReader::run_arguments(int run, const QStringList &charset_args,
                                          const QString &path)
{
    QStringList args{QStringLiteral("-j"), QStringLiteral("-m"), QStringLiteral("-P")};
    args << charset_args;
    args << QStringLiteral("-charset") << QStringLiteral("exiftool=UTF8")
         << QStringLiteral("-charset") << QStringLiteral("iptc=UTF8");
    // Values come out as the text the file holds: raw bytes for text that is
    // not UTF-8, and marked truth words (see ExifValues). The last run asks for
    // everything, binary data included, so it goes without "-b".
    if (run < 2)
        args << QStringLiteral("-b");
    args << QStringLiteral("-api") << ExifValues::OUTPUT_FILTER;
    if (run == 0) {
        // Every field the check before a write reads, so that this run's
        // record can stand in for that read (see UnchangedCheck::held_fields),
        // and the other fields a title, description or tags may be found in.
        args << QStringLiteral("-G1") << QStringLiteral("-a");
        for (const QString &tag : FieldTable::first_run_tags())
            args << QLatin1Char('-') + tag;
        // The whole IPTC block, to judge its character set (its marker is
        // among the fields the check reads); its preview image is the one
        // binary field and is left out. "-u" adds the datasets ExifTool does
        // not know, which converting the block would not carry over.
        args << QStringLiteral("-u") << QStringLiteral("-IPTC:all")
             << QStringLiteral("--IPTC:ObjectPreviewData");
        // Whether ExifTool could read the file at all, what it could not
        // make out (IPTC records it does not know), and whether Photoshop's
        // digest of the IPTC block matches the block.
        args << QStringLiteral("-File:FileType") << QStringLiteral("-ExifTool:Error")
             << QStringLiteral("-ExifTool:Warning") << QStringLiteral("-Photoshop:IPTCDigest")
             << QStringLiteral("-File:CurrentIPTCDigest");
    } else if (run == 1) {
        args << QStringLiteral("-XPTitle") << QStringLiteral("-XPSubject")
             << QStringLiteral("-XPKeywords") << QStringLiteral("-Title")
             << QStringLiteral("-Subject") << QStringLiteral("-Keywords")
             << QStringLiteral("-ObjectName") << QStringLiteral("-Headline")
             << QStringLiteral("-Caption-Abstract") << QStringLiteral("-Description")
             << QStringLiteral("-Subject") << QStringLiteral("-FileType")
             << QStringLiteral("-Error");
    }
    // The path is one argument of its own, exactly as given: nothing in it can
    // add options or split into several arguments.
    args << path;
    return args;
}

std::vector<std::optional<ExifRecord>>
ExifToolReader::read_metadata(ExifToolSession &session, const QStringList &paths, int timeout_ms)
{
    std::vector<std::optional<ExifRecord>> found(std::size_t(paths.size()));
    if (paths.isEmpty())
        return found;
    QStringList arguments = run_arguments(0, {}, paths.first());
    arguments << paths.mid(1);
    QStringList lines;
    for (const QString &argument : arguments)
        lines << SaveArguments::argument_line(argument);
    // One limit for the whole command: a few files take a small part of it,
    // and a file that hangs costs its companions one limit before each is
    // read on its own.
    const ProcessResult result = session.execute(lines, timeout_ms);
    if (!result.started || result.timed_out || result.stopped)
        return found;
    QHash<QString, int> index;
    for (int i = 0; i < paths.size(); ++i)
        index.insert(source_key(paths.at(i)), i);
    for (ExifRecord &record : _parse_exiftool_records(result.standard_output)) {
        const JsonValue *source = record.find(QStringLiteral("SourceFile"));
        if (!source || !source->is_string())
            continue;
        const int at = index.value(source_key(source->text()), -1);
        // An error of any kind is left to the file's own reading, which
        // judges it as it always has; a record is taken whole only.
        if (at < 0 || found[std::size_t(at)] || tag_value(record, QLatin1String("Error")) ||
            is_failed_read(record))
            continue;
        found[std::size_t(at)] = std::move(record);
    }
    return found;
}

ExifRecord ExifToolReader::_read_single_metadata(const QString &exiftool, const QString &path,
                                                 ReadContext *context)
{
    ExifToolSession *session = context ? context->session : nullptr;
    ProcessRequest request;
    request.program = exiftool;
    request.working_directory = ExifToolLocator::working_directory(exiftool);
    // Reads have no time limit of their own; a limit keeps a hung ExifTool
    // from freezing the program for good.
    request.timeout_ms = context ? context->timeout_ms : READ_TIMEOUT_MS;
    const QStringList charset_args = ExifToolLocator::_filename_charset_args();
    for (int run = 0; run < 3; ++run) {
        if (context && context->stop)
            break;
        ProcessResult result;
        if (session) {
            // The session sets the file-name charset for every command.
            QStringList lines;
            for (const QString &argument : run_arguments(run, {}, path))
                lines << SaveArguments::argument_line(argument);
            result = session->execute(lines, context->timeout_ms);
        } else {
            request.arguments = run_arguments(run, charset_args, path);
            result = run_process(request);
        }
        if (!result.started) {
            throw PassFailure(QStringLiteral("ExifTool could not be started (%1): %2")
                                  .arg(exiftool, result.error_text));
        }
        // A killed run costs the file, not its other runs as well: whatever
        // made ExifTool hang on it would most likely make them hang too.
        if (result.timed_out || result.stopped) {
            if (context && result.timed_out)
                context->timed_out = true;
            break;
        }
        ExifRecord record = _parse_exiftool_json(result.standard_output);
        // ExifTool answered but could not read the file: the other runs would
        // meet the same, and the file stays unread.
        if (is_failed_read(record))
            break;
        // ExifTool names the file in every record it prints whole.
        if (run == 0 && context && context->first_run_read && result.finished() &&
            result.exit_code == 0 && record.find(QStringLiteral("SourceFile")))
            context->first_run_read(path, record);
        if (!is_empty_record(record))
            return record;
    }
    return JsonValue::object();
}
