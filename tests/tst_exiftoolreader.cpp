/*
 * Checks how a file's metadata record is obtained from ExifTool, from the arguments and the JSON
 * text up to reads of real files. A single read makes up to three runs with different arguments; a
 * run with a usable record ends them, and so does a killed run or a file ExifTool cannot read. One
 * test puts scripted results in place of the process runner to inspect each request, and that
 * replacement must be gone before later tests start real programs. Records are compared as text
 * that keeps member order, so the order of fields belongs to the expected results. The last test
 * reads several files through one session and compares them with single reads.
 */
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/exifvalues.h"
#include "metadata/passfailure.h"
#include "metadata/processlauncher.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// A compact, order-keeping text of a JSON value, for comparing records.
QString describe(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        return QStringLiteral("null");
    case JsonValue::Type::Bool:
        return value.bool_value() ? QStringLiteral("true") : QStringLiteral("false");
    // Numbers are given by their text as it was written, so 1.50 does not turn into 1.5.
    case JsonValue::Type::Number:
    case JsonValue::Type::String:
        return value.text();
    case JsonValue::Type::Array: {
        QStringList items;
        for (const JsonValue &item : value.items())
            items << describe(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case JsonValue::Type::Object: {
        QStringList members;
        // Nested objects get no brackets: an object {"k": "v"} under the key O reads "O=k=v". An
        // object without members gives an empty text, which is how the tables below write "no
        // record".
        for (const JsonMember &member : value.members())
            members << member.key + QLatin1Char('=') + describe(member.value);
        return members.join(QLatin1Char(';'));
    }
    }
    return QString();
}

// Scripted stand-in for the process runner: hands out the given results in
// turn and keeps every request it saw.
class ScriptedRunner final
{
public:
    explicit ScriptedRunner(QList<ProcessResult> results)
        : m_results(std::move(results))
    {
        // The runner is set for the whole process and holds a pointer to this object, so the
        // object has to live as long as reads are being made.
        set_process_runner([this](const ProcessRequest &request) {
            requests << request;
            // When the script is used up, a default result is handed out instead of failing. A
            // read that makes too many runs is then caught by the number of requests.
            return m_results.isEmpty() ? ProcessResult{} : m_results.takeFirst();
        });
    }
    // Takes the runner away again; without this, later tests would call into a destroyed object.
    ~ScriptedRunner() { set_process_runner({}); }

    // Kept in the order of the calls, so the index of a request is also the number of the run.
    QList<ProcessRequest> requests;

private:
    QList<ProcessResult> m_results;
};

// A process that started and ended by itself. A test may give it an exit code and error text to
// show whether the reader looks at them.
ProcessResult ran(const QString &out, int exit_code = 0, const QString &err = QString())
{
    ProcessResult r;
    r.started = true;
    r.exit_code = exit_code;
    r.standard_output = out;
    r.standard_error = err;
    return r;
}

// A process stopped at its time limit. It keeps the output printed so far, so a test can show that
// even a complete-looking record from such a run is not used.
ProcessResult killed(const QString &out)
{
    ProcessResult r = ran(out, 9);
    r.timed_out = true;
    return r;
}

// The record without the file's name and what ExifTool says of the file
// itself (its type, the digest of its IPTC block).
QString without_source(const ExifRecord &record)
{
    // Builds a new object and leaves the given record as it is. The remaining members keep their
    // order, which the comparisons rely on.
    JsonValue::Object members;
    for (const JsonMember &m : record.members()) {
        if (m.key != QLatin1String("SourceFile") && !m.key.startsWith(QLatin1String("File:")))
            members.push_back(m);
    }
    return describe(JsonValue::object(members));
}
} // namespace

// The first tests work on text and scripted results, while those on real files need the system's
// ExifTool linked into the application folder.
class TestExifToolReader final : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void runArguments();
    void failedRead_data();
    void failedRead();
    void runsUntilARecord_data();
    void runsUntilARecord();
    void unstartableExifTool();
    void realFilesRead_data();
    void realFilesRead();
    void awkwardFilesRead();
    void filesReadTogether();
};

// An empty record column stands for an object without members. In a real read that result makes
// the reader try its next run.
void TestExifToolReader::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("record");
    const QString json = QStringLiteral("[{\"SourceFile\": \"a.jpg\", \"Title\": \"T\"}]");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain array") << json << "SourceFile=a.jpg;Title=T";
    QTest::newRow("surrounding blanks") << "\n  " + json + "\r\n"
                                        << "SourceFile=a.jpg;Title=T";
    QTest::newRow("warning before array")
        << "Warning: Bad IFD0 directory - a.jpg\n" + json << "SourceFile=a.jpg;Title=T";
    QTest::newRow("text after array") << json + "\n    1 image files read"
                                      << "SourceFile=a.jpg;Title=T";
    // The bracket of "[minor]" comes before the array, and the expected result is no record: the
    // parser does not go on to look for a later bracket that would fit.
    QTest::newRow("bracket in line before") << "Warning: [minor] odd tag\n" + json << "";
    // QString keeps a byte-order mark as an ordinary character, so it has to be skipped like a
    // blank before the array.
    QTest::newRow("byte-order mark") << QChar(0xFEFF) + json << "SourceFile=a.jpg;Title=T";
    QTest::newRow("blank, marks, blank")
        << " " + QString(2, QChar(0xFEFF)) + "\n" + json << "SourceFile=a.jpg;Title=T";
    QTest::newRow("empty array") << "[]"
                                 << "";
    // The first element decides. The object after it is not used in its place.
    QTest::newRow("first element not object") << "[1, {\"Title\": \"T\"}]"
                                              << "";
    QTest::newRow("bare object") << "{\"Title\": \"T\"}"
                                 << "";
    // An object with no members counts the same as no record.
    QTest::newRow("object without members") << "[{}]"
                                            << "";
    QTest::newRow("later elements ignored") << "[{\"A\": \"1\"}, {\"B\": \"2\"}]"
                                            << "A=1";
    // The later value wins but stays in the place of the first, so A, B, A comes out as A=y and
    // then B=1.
    QTest::newRow("duplicate key") << "[{\"A\": \"x\", \"B\": 1, \"A\": \"y\"}]"
                                   << "A=y;B=1";
    // Checks that types and number texts survive: 1.50 keeps its last zero, and null stays a value
    // of its own and does not vanish.
    QTest::newRow("values kept as given")
        << "[{\"N\": 1.50, \"L\": [\"a\", 2], \"B\": true, \"Z\": null, \"O\": {\"k\": \"v\"}}]"
        << "N=1.50;L=[a,2];B=true;Z=null;O=k=v";
    QTest::newRow("not JSON") << "Error: File not found - a.jpg"
                              << "";
    // Output that breaks off gives no record at all, and not the part that could still be read.
    QTest::newRow("unclosed") << "[{\"Title\": \"T\"}"
                              << "";
}

void TestExifToolReader::parse()
{
    QFETCH(QString, output);
    const ExifRecord record = ExifToolReader::_parse_exiftool_json(output);
    // Tested apart from the text, because describe() gives an empty text for an empty string value
    // as well as for an empty object.
    QVERIFY(record.is_object());
    QTEST(describe(record), "record");
}

// The whole argument list is compared, order included, for each of the three runs. The first asks
// for fields with group names, the second for plain names, and the third for everything without
// naming fields.
void TestExifToolReader::runArguments()
{
    const QStringList charset{"-charset", "filename=UTF8"};
    // Blanks, a hyphen and a non-ASCII letter must pass through unchanged as one argument, which
    // stands last in each run.
    const QString path = QStringLiteral("/tmp/a b/-x ü.jpg");
    // Shared by all three runs. The charset for file names varies with the system and is passed
    // in, while the other two charsets are always UTF-8.
    const QStringList head{
        "-j",       "-m",       "-P", "-charset", "filename=UTF8", "-charset", "exiftool=UTF8",
        "-charset", "iptc=UTF8"};
    // With -G1 and -a, fields of the same name in different groups stay apart, such as a title in
    // XMP and one in IPTC. The names ending in -* ask for other languages, and the double hyphen
    // leaves the embedded preview out of the IPTC block.
    const QStringList grouped{"-G1",
                              "-a",
                              "-XPTitle",
                              "-XPSubject",
                              "-XPKeywords",
                              "-Title",
                              "-Subject",
                              "-Keywords",
                              "-IPTC:ObjectName",
                              "-IPTC:Headline",
                              "-IPTC:Caption-Abstract",
                              "-IPTC:Keywords",
                              "-XMP-dc:Title",
                              "-XMP-photoshop:Headline",
                              "-XMP-dc:Description",
                              "-XMP-dc:Subject",
                              "-XMP:Title",
                              "-XMP:Description",
                              "-XMP:Subject",
                              "-XMP-dc:Title-*",
                              "-XMP-dc:Description-*",
                              "-u",
                              "-IPTC:all",
                              "--IPTC:ObjectPreviewData",
                              "-File:FileType",
                              "-ExifTool:Error",
                              "-ExifTool:Warning",
                              "-Photoshop:IPTCDigest",
                              "-File:CurrentIPTCDigest"};
    const QStringList filter{"-api", ExifValues::OUTPUT_FILTER};
    // Binary output is asked for in the first two runs; the third does without it.
    const QStringList raw{"-b"};
    const QStringList plain{
        "-XPTitle",    "-XPSubject", "-XPKeywords",       "-Title",       "-Subject", "-Keywords",
        "-ObjectName", "-Headline",  "-Caption-Abstract", "-Description", "-Subject", "-FileType",
        "-Error"};
    QCOMPARE(ExifToolReader::run_arguments(0, charset, path),
             head + raw + filter + grouped + QStringList(path));
    QCOMPARE(ExifToolReader::run_arguments(1, charset, path),
             head + raw + filter + plain + QStringList(path));
    // The last run has neither a field list nor raw output, so its arguments are the shared head,
    // the output filter and the path.
    QCOMPARE(ExifToolReader::run_arguments(2, charset, path), head + filter + QStringList(path));
    // Without charset arguments (Windows with a UTF-8 system) nothing stands in their place.
    const QStringList bare{"-j",
                           "-m",
                           "-P",
                           "-charset",
                           "exiftool=UTF8",
                           "-charset",
                           "iptc=UTF8",
                           "-api",
                           ExifValues::OUTPUT_FILTER,
                           path};
    QCOMPARE(ExifToolReader::run_arguments(2, {}, path), bare);
}

// Records as ExifTool 12.57 prints them for such files (the first run's
// grouped names, and the plain names of the second).
void TestExifToolReader::failedRead_data()
{
    // A file type other than that of an image, or an error with no file type beside it, means that
    // the file could not be read. An error next to a known image type does not, since the rest of
    // the record is still good.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("failed");
    QTest::newRow("empty file")
        << QByteArray(R"({"SourceFile": "e.png", "ExifTool:Error": "File is empty"})") << true;
    QTest::newRow("bytes of no known format")
        << QByteArray(R"({"SourceFile": "r.jpg", "ExifTool:Error": "File format error"})") << true;
    QTest::newRow("could not be opened")
        << QByteArray(R"({"SourceFile": "l.jpg", "ExifTool:Error": "Error opening file"})") << true;
    QTest::newRow("plain name of the second run")
        << QByteArray(R"({"SourceFile": "u.jpg", "Error": "Unknown file type"})") << true;
    // There is no error field here at all: the type TXT alone marks the read as failed, whatever
    // the file's name says.
    QTest::newRow("text named .jpg")
        << QByteArray(R"({"SourceFile": "t.jpg", "File:FileType": "TXT"})") << true;
    // The title was read although the maker note is broken, so throwing this record away would
    // lose good metadata.
    QTest::newRow("photo with an error in its maker note")
        << QByteArray(R"({"SourceFile": "p.jpg", "XMP-dc:Title": "T",
                          "File:FileType": "JPEG", "ExifTool:Error": "Bad MakerNotes offset"})")
        << false;
    QTest::newRow("damaged photo with a warning")
        << QByteArray(R"({"SourceFile": "b.jpg", "File:FileType": "JPEG",
                          "ExifTool:Warning": "JPEG format error"})")
        << false;
    QTest::newRow("photo without metadata")
        << QByteArray(R"({"SourceFile": "n.png", "File:FileType": "PNG"})") << false;
    // The key decides and not the value, so a photo whose title happens to be "Error" still counts
    // as read.
    QTest::newRow("error text in another field")
        << QByteArray(R"({"SourceFile": "x.jpg", "XMP-dc:Title": "Error"})") << false;
}

void TestExifToolReader::failedRead()
{
    QFETCH(QByteArray, json);
    const std::optional<JsonValue> parsed = JsonValue::parse(json);
    // Checked before the optional is opened on the next line, so a mistake in a table row ends as
    // a test failure.
    QVERIFY(parsed);
    QTEST(is_failed_read(*parsed), "failed");
}

void TestExifToolReader::runsUntilARecord_data()
{
    // Each row gives the scripted results, how many of them may be used, and the record expected
    // in the end.
    QTest::addColumn<QList<ProcessResult>>("results");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("record");
    const auto rec = [](const char *title) {
        return QStringLiteral("[{\"Title\": \"%1\"}]").arg(QLatin1String(title));
    };
    // The second result is a spare: if it were used, the count of runs and the title would both be
    // wrong.
    QTest::newRow("first run wins")
        << QList<ProcessResult>{ran(rec("one")), ran(rec("two"))} << 1 << "Title=one";
    QTest::newRow("second after empty array")
        << QList<ProcessResult>{ran("[]"), ran(rec("two")), ran(rec("three"))} << 2 << "Title=two";
    QTest::newRow("third after no output and garbage")
        << QList<ProcessResult>{ran(""), ran("Error: x"), ran(rec("three"))} << 3 << "Title=three";
    // No output, an empty array and an empty object all count as no record, and after the third
    // run the reader stops with an empty one.
    QTest::newRow("nothing in three runs")
        << QList<ProcessResult>{ran(""), ran("[]"), ran("[{}]")} << 3 << "";
    // Whatever made ExifTool hang on the file would make its other runs hang too.
    QTest::newRow("killed run ends the file's reading")
        << QList<ProcessResult>{killed(rec("partial")), ran(rec("two"))} << 1 << "";
    // Another run could not read the file any better, so the reading ends after one, and the error
    // record is not handed on as metadata.
    QTest::newRow("record of a file ExifTool cannot read ends the reading")
        << QList<ProcessResult>{ran(R"([{"SourceFile": "a", "ExifTool:Error": "File is empty"}])",
                                    1),
                                ran(rec("two"))}
        << 1 << "";
    // ExifTool can report a problem and still print a record, so the record decides and not the
    // exit code.
    QTest::newRow("exit code and stderr not read")
        << QList<ProcessResult>{ran(rec("one"), 1, "Error: something")} << 1 << "Title=one";
}

void TestExifToolReader::runsUntilARecord()
{
    QFETCH(QList<ProcessResult>, results);
    QFETCH(int, runs);
    TempAppDir app;
    // The script is empty because the scripted runner answers in its place. The file gives the
    // reader a program path with a real folder, which the check of the working folder needs.
    const QString exiftool = app.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), "");
    const QString path = QStringLiteral("/photos/-a b.jpg");
    // Must exist before the read below, or that read would try to start the empty script.
    ScriptedRunner runner(results);

    const ExifRecord record = ExifToolReader::_read_single_metadata(exiftool, path);
    QTEST(describe(record), "record");
    // Comes before the loop, which then cannot reach past the end of the recorded requests.
    QCOMPARE(runner.requests.size(), runs);
    const QStringList charset = ExifToolLocator::_filename_charset_args();
    for (int i = 0; i < runs; ++i) {
        const ProcessRequest &request = runner.requests.at(i);
        QCOMPARE(request.program, exiftool);
        // The run number picks the arguments, so this also shows that the runs come in the order
        // 0, 1, 2.
        QCOMPARE(request.arguments, ExifToolReader::run_arguments(i, charset, path));
        QCOMPARE(request.working_directory, QDir::toNativeSeparators(app.file("tools/exiftool")));
        QCOMPARE(request.timeout_ms, ExifToolReader::READ_TIMEOUT_MS);
        // The arguments ask ExifTool for UTF-8, so its output must not be taken as text in the
        // system's own encoding.
        QVERIFY(!request.system_encoding);
    }
}

// A program that cannot be started has to raise a failure that names it. An empty record would
// look just like a photo without metadata.
void TestExifToolReader::unstartableExifTool()
{
    const QString exiftool = QStringLiteral("/nonexistent/exiftool.exe");
    try {
        ExifToolReader::_read_single_metadata(exiftool, QStringLiteral("/a.jpg"));
        // Reached when the read returns normally; QFAIL then ends the test.
        QFAIL("no failure let out");
    } catch (const PassFailure &failure) {
        QVERIFY(failure.reason().contains(QLatin1String("ExifTool")));
        QVERIFY(failure.reason().contains(exiftool));
    }
}

// The second column says whether the format takes IPTC. For WebP neither the assignments nor the
// expected text include it.
void TestExifToolReader::realFilesRead_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("iptc");
    QTest::newRow("jpg") << "jpg" << true;
    QTest::newRow("png") << "png" << true;
    QTest::newRow("tif") << "tif" << true;
    QTest::newRow("webp") << "webp" << false;
}

// Writes known values with a separate ExifTool run and then reads them through the reader, with
// non-ASCII letters in the file name as well as in the values.
void TestExifToolReader::realFilesRead()
{
    QFETCH(QString, suffix);
    QFETCH(bool, iptc);
    TempAppDir app;
    const QString exiftool = app.link_system_exiftool();
    const QString path = app.file(QStringLiteral("Фото é.") + suffix);
    QVERIFY(write_test_image(path));

    const QString title = QStringLiteral("Привет, café 😀");
    const QString description = QStringLiteral("first line ü\nвторая строка");
    QStringList assign{"-q",
                       "-m",
                       "-overwrite_original",
                       "-charset",
                       "filename=UTF8",
                       "-charset",
                       "iptc=UTF8",
                       "-XMP-dc:Title=" + title,
                       "-XMP-dc:Description=" + description,
                       "-XMP-dc:Subject=один",
                       "-XMP-dc:Subject=two words",
                       "-XPTitle=Заголовок ü"};
    // The order follows the field list of the first run: XPTitle, then Title, Subject and
    // Keywords, then the IPTC object name, and the XMP description later. That is why the IPTC
    // part below is added between the subject and the description.
    QString expected =
        "IFD0:XPTitle=Заголовок ü;XMP-dc:Title=" + title + ";XMP-dc:Subject=[один,two words]";
    if (iptc) {
        // Marks the IPTC block as UTF-8, so the Cyrillic and accented keywords can be decoded. The
        // marker itself is missing from the expected text, as the extra IPTC fields are taken out
        // before comparing.
        assign << "-IPTC:CodedCharacterSet=UTF8"
               << "-IPTC:Keywords=ключ"
               << "-IPTC:Keywords=é"
               << "-IPTC:ObjectName=Объект";
        expected += ";IPTC:Keywords=[ключ,é];IPTC:ObjectName=Объект";
    }
    expected += ";XMP-dc:Description=" + description;
    run_system_exiftool(assign << path);

    const ExifRecord record = ExifToolReader::_read_single_metadata(exiftool, path);
    // A missing field gives a null pointer, which is turned into an empty text here so that the
    // comparison fails instead of the program crashing.
    QCOMPARE(record.find("SourceFile") ? record.find("SourceFile")->text() : QString(), path);
    // The rest of the IPTC block is read only to judge its character set.
    QCOMPARE(without_source(ExifValues::without_extra_iptc(record)), expected);
}

void TestExifToolReader::awkwardFilesRead()
{
    TempAppDir app;
    const QString exiftool = app.link_system_exiftool();
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("a folder"))));
    // Joins several difficulties in one path: a folder with a blank, a name that begins with a
    // hyphen, and letters from two scripts.
    const QString good = app.file(QStringLiteral("a folder/-Ünïcode файл.jpg"));
    QVERIFY(write_test_image(good));
    run_system_exiftool({"-q", "-overwrite_original", "-XMP-dc:Title=good one", good});
    const QString link = app.file(QStringLiteral("link.jpg"));
    QVERIFY(QFile::link(good, link));
    const QString not_image = app.file(QStringLiteral("not an image.jpg"));
    const QString empty = app.file(QStringLiteral("empty.jpg"));
    QFile text(not_image);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("just some text\n");
    text.close();
    // Opening for writing and closing at once leaves a file of zero bytes.
    QFile blank(empty);
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.close();
    const QString missing = app.file(QStringLiteral("missing.jpg"));

    const auto read = [&exiftool](const QString &path) {
        return ExifToolReader::_read_single_metadata(exiftool, path);
    };
    // A file ExifTool cannot read as an image gives no record.
    QCOMPARE(describe(read(not_image)), QString());
    QCOMPARE(describe(read(empty)), QString());
    // The file type is checked by itself, because without_source() drops the fields of the File
    // group from the next comparison.
    QCOMPARE(read(good).find("File:FileType")->text(), QStringLiteral("JPEG"));
    QCOMPARE(without_source(read(good)), QStringLiteral("XMP-dc:Title=good one"));
    // A link is read as the file it leads to, named as it was given.
    QCOMPARE(without_source(read(link)), QStringLiteral("XMP-dc:Title=good one"));
    QCOMPARE(read(link).find("SourceFile")->text(), link);
    // A missing file gives an empty record and raises nothing, unlike a missing program.
    QCOMPARE(describe(ExifToolReader::_read_single_metadata(exiftool, missing)), QString());
}

// Reads seven paths in one go and then each alone through the same session. Both ways must give
// the same record, or a file's values would depend on what was read beside it.
void TestExifToolReader::filesReadTogether()
{
    TempAppDir app;
    const QString exiftool = app.link_system_exiftool();
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("a folder"))));
    const QString good = app.file(QStringLiteral("a folder/-Ünïcode файл.jpg"));
    const QString legacy = app.file(QStringLiteral("legacy.jpg"));
    const QString png = app.file(QStringLiteral("other.png"));
    QVERIFY(write_test_image(good) && write_test_image(legacy) && write_test_image(png));
    // Adds a German title and a keyword, so that a field in a second language and an IPTC block
    // take part in the comparison.
    run_system_exiftool({"-q", "-overwrite_original", "-XMP-dc:Title=good one",
                         "-XMP-dc:Title-de=gutes", "-IPTC:Keywords=a", good});
    // IPTC in a code page, as older programs write it: no character set marker.
    run_system_exiftool({"-q", "-overwrite_original", "-charset", "iptc=Latin",
                         "-IPTC:ObjectName=Café", "-IPTC:Keywords=Müller", legacy});
    run_system_exiftool({"-q", "-overwrite_original", "-XMP-dc:Description=from the web", png});
    const QString link = app.file(QStringLiteral("link.jpg"));
    QVERIFY(QFile::link(good, link));
    const QString text = app.file(QStringLiteral("not an image.jpg"));
    const QString empty = app.file(QStringLiteral("empty.jpg"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("just some text\n") > 0);
    file.close();
    QFile blank(empty);
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.close();
    const QString missing = app.file(QStringLiteral("missing.jpg"));

    // The paths that give no record stand between the good ones, so a result put at the wrong
    // index would show up.
    const QStringList paths{good, text, legacy, missing, link, empty, png};
    // The session is owned here and lent to each single read as a plain pointer, so it has to
    // outlive the loop.
    const std::unique_ptr<ExifToolSession> session = ExifToolSession::open(exiftool);
    QVERIFY(session);
    const std::vector<std::optional<ExifRecord>> together =
        ExifToolReader::read_metadata(*session, paths, ReadContext::DEFAULT_TIMEOUT_MS);
    // There is one entry per path, in the same order, and an unreadable file leaves its entry
    // empty instead of shortening the list.
    QCOMPARE(int(together.size()), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        ReadContext alone;
        alone.session = session.get();
        ExifRecord first_run;
        // Catches the record of the first run as it is reported. The variable it writes to belongs
        // to this round of the loop, so nothing is carried over from the file before.
        alone.first_run_read = [&first_run](const QString &, const ExifRecord &record) {
            first_run = record;
        };
        const ExifRecord single = ExifToolReader::_read_single_metadata(exiftool, path, &alone);
        if (path == text || path == empty || path == missing) {
            // Left to the file's own reading, which finds nothing either.
            QVERIFY2(!together[std::size_t(i)], qPrintable(path));
            QCOMPARE(describe(single), QString());
            continue;
        }
        // Read with others, a file gives what its own first run gives, named
        // as it was given.
        QVERIFY2(together[std::size_t(i)], qPrintable(path));
        // Compared with the first run and also with the final result, which shows that these files
        // needed no second run for their record.
        QCOMPARE(describe(*together[std::size_t(i)]), describe(first_run));
        QCOMPARE(describe(*together[std::size_t(i)]), describe(single));
        // This matters most for the link, which must come back under its own name and not under
        // that of the file it leads to.
        QCOMPARE(together[std::size_t(i)]->find("SourceFile")->text(), path);
    }
    // Index 2 is the file with IPTC in a code page. The check asks that the field is there,
    // without demanding a certain decoding of "Café".
    QVERIFY(without_source(*together[2]).contains(QStringLiteral("IPTC:ObjectName=")));
}

QTEST_GUILESS_MAIN(TestExifToolReader)
#include "tst_exiftoolreader.moc"
