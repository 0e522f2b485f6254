// What the field table promises its users together: every field Save writes is
// read back by the check before a write and by the reading's first run, and
// the picks find a value in each field Save writes it to. The fields are taken
// from Save's own argument lines, so a line that does not come from the table
// is held to the same promise.
#include "metadata/exiftoolreader.h"
#include "metadata/exifvalues.h"
#include "metadata/fieldextraction.h"
#include "metadata/saveargs.h"
#include "metadata/unchangedcheck.h"
#include "support/testsupport.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

const QString TITLE = QStringLiteral("Titel");
const QString DESCRIPTION = QStringLiteral("Beschreibung");
const QString TAGS = QStringLiteral("eins, zwei");
const QString SOURCE_FILE = QStringLiteral("SourceFile");
const QString UPDATED = QStringLiteral("1 image files updated");

// A row whose title came from the headlines and whose description came from
// its French entry, so that Save writes every kind of field it has.
ReadFacts facts()
{
    ReadFacts facts;
    facts.title_tags = {QStringLiteral("XMP-photoshop:Headline"), QStringLiteral("IPTC:Headline")};
    facts.description_tags = {QStringLiteral("XMP-dc:Description-fr")};
    return facts;
}

QStringList save_lines(const QString &path)
{
    return SaveArguments::argument_lines(TITLE, DESCRIPTION, TAGS, path, facts());
}

// The tag a line gives a value to; nothing for an option, a clearing line or
// the path.
QString assigned_tag(const QString &line)
{
    static const QRegularExpression assignment(QStringLiteral("^-([-:A-Za-z0-9]+)=.+$"));
    return assignment.match(line).captured(1);
}

// Each tag Save gives a value to, with the value, in the order of its lines.
QList<std::pair<QString, QString>> written_fields()
{
    QList<std::pair<QString, QString>> fields;
    for (const QString &line : save_lines(QStringLiteral("/photos/a.jpg"))) {
        const QString tag = assigned_tag(line);
        if (!tag.isEmpty())
            fields.append({tag, line.mid(tag.size() + 2)});
    }
    return fields;
}

// Whether a row shows the value (a marker it does not).
bool is_shown(const QString &value)
{
    return value == TITLE || value == DESCRIPTION ||
           SaveArguments::_parse_tags(value) == SaveArguments::_parse_tags(TAGS);
}

// Runs the commands in one ExifTool, through an argument file as Save does;
// gives ExifTool's output.
QString run_commands(const QString &folder, const QList<QStringList> &commands)
{
    QStringList lines;
    for (const QStringList &command : commands) {
        if (!lines.isEmpty())
            lines << QStringLiteral("-execute");
        lines << command;
    }
    const QString args_path = folder + QStringLiteral("/commands.args");
    QFile args(args_path);
    if (!args.open(QIODevice::WriteOnly) ||
        args.write(SaveArguments::argument_file_bytes(lines)) < 0)
        return {};
    args.close();
    return run_system_exiftool({QStringLiteral("-@"), args_path});
}

// The records of a read of every path in one run, by path: the read's
// arguments with all the paths in place of its one.
QHash<QString, ExifRecord> read_all(QStringList arguments, const QStringList &paths)
{
    arguments.removeLast();
    const std::optional<JsonValue> output =
        JsonValue::parse(run_system_exiftool(arguments + paths).toUtf8());
    QHash<QString, ExifRecord> records;
    if (output && output->is_array()) {
        for (const JsonValue &record : output->items()) {
            if (const JsonValue *source = record.find(SOURCE_FILE))
                records.insert(source->text(), record);
        }
    }
    return records;
}

} // namespace

class TestFieldTable final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWrittenFieldIsRead_data();
    void everyWrittenFieldIsRead();
    void picksFindEveryWrittenField_data();
    void picksFindEveryWrittenField();

private:
    QTemporaryDir m_dir;
    // By the tag left out of the file Save wrote (none: nothing left out), as
    // the check reads it and as the first run does.
    QHash<QString, ExifRecord> m_checked;
    QHash<QString, ExifRecord> m_first_run;
    // By the one tag the file holds, as the first run reads it.
    QHash<QString, ExifRecord> m_alone;
};

// Files that Save wrote less one field each, and files that hold one field as
// Save writes it and nothing else. Each set is written by one ExifTool and read
// by another, as a handful of runs rather than a few for every field.
void TestFieldTable::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString written = m_dir.filePath(QStringLiteral("written.jpg"));
    QVERIFY(write_test_image(written));
    QVERIFY(run_commands(m_dir.path(), {save_lines(written)}).contains(UPDATED));

    QHash<QString, QString> less{{QString(), written}};
    QHash<QString, QString> alone;
    QList<QStringList> removals;
    QList<QStringList> writes;
    for (const auto &[tag, value] : written_fields()) {
        const QString name = QString(tag).replace(QLatin1Char(':'), QLatin1Char('_'));
        const QString less_path = m_dir.filePath(QStringLiteral("less-%1.jpg").arg(name));
        QVERIFY(QFile::copy(written, less_path));
        less.insert(tag, less_path);
        removals << QStringList{QStringLiteral("-overwrite_original"),
                                QLatin1Char('-') + tag + QLatin1Char('='), less_path};
        if (!is_shown(value))
            continue;
        const QString alone_path = m_dir.filePath(QStringLiteral("alone-%1.jpg").arg(name));
        QVERIFY(write_test_image(alone_path));
        alone.insert(tag, alone_path);
        QStringList lines;
        for (const QString &line : save_lines(alone_path)) {
            const QString assigned = assigned_tag(line);
            if (assigned.isEmpty() || assigned == tag)
                lines << line;
        }
        writes << lines;
    }
    QCOMPARE(run_commands(m_dir.path(), removals).count(UPDATED), removals.size());
    QCOMPARE(run_commands(m_dir.path(), writes).count(UPDATED), writes.size());

    const QHash<QString, ExifRecord> checked =
        read_all(UnchangedCheck::read_arguments(facts(), written), less.values());
    const QStringList first_run = ExifToolReader::run_arguments(0, {}, written);
    const QHash<QString, ExifRecord> first_run_less = read_all(first_run, less.values());
    const QHash<QString, ExifRecord> first_run_alone = read_all(first_run, alone.values());
    for (auto it = less.cbegin(); it != less.cend(); ++it) {
        m_checked.insert(it.key(), checked.value(it.value()));
        m_first_run.insert(it.key(), first_run_less.value(it.value()));
    }
    for (auto it = alone.cbegin(); it != alone.cend(); ++it)
        m_alone.insert(it.key(), first_run_alone.value(it.value()));
}

void TestFieldTable::everyWrittenFieldIsRead_data()
{
    QTest::addColumn<QString>("tag");
    for (const auto &field : written_fields())
        QTest::newRow(qPrintable(field.first)) << field.first;
    QTest::newRow("none left out") << QString();
}

// Unless the check and the first run both read a field, they find a file
// without it holding what Save writes, and its write is skipped.
void TestFieldTable::everyWrittenFieldIsRead()
{
    QFETCH(QString, tag);
    const bool held = tag.isEmpty();
    const ExifRecord checked = m_checked.value(tag);
    QVERIFY(checked.find(SOURCE_FILE));
    QCOMPARE(UnchangedCheck::holds(checked, TITLE, DESCRIPTION, TAGS, facts()), held);

    const ExifRecord first_run = m_first_run.value(tag);
    QVERIFY(first_run.find(SOURCE_FILE));
    QCOMPARE(UnchangedCheck::holds(UnchangedCheck::held_fields(first_run, facts()), TITLE,
                                   DESCRIPTION, TAGS, facts()),
             held);
}

void TestFieldTable::picksFindEveryWrittenField_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    for (const auto &[tag, value] : written_fields()) {
        if (is_shown(value))
            QTest::newRow(qPrintable(tag)) << tag << value;
    }
}

// A file holding one field as Save writes it, and no other, shows that field's
// value in its row, as the value it is.
void TestFieldTable::picksFindEveryWrittenField()
{
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QVERIFY(m_alone.value(tag).find(SOURCE_FILE));
    const ExifRecord record =
        ExifValues::decoded_record(ExifValues::without_extra_iptc(m_alone.value(tag)));
    const ShellRecord none;
    const QStringList tags = SaveArguments::_parse_tags(TAGS);
    const bool is_tags = SaveArguments::_parse_tags(value) == tags;
    QCOMPARE(FieldExtraction::pick_title(record, none), value == TITLE ? TITLE : QString());
    QCOMPARE(FieldExtraction::pick_description(record, none),
             value == DESCRIPTION ? DESCRIPTION : QString());
    QCOMPARE(FieldExtraction::pick_tags(record, none), is_tags ? tags : QStringList());
}

QTEST_GUILESS_MAIN(TestFieldTable)
#include "tst_fieldtable.moc"
