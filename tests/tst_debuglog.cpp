/*
 * Checks the diagnostic log that MetadataDebugLog builds and writes. The text has a head of five
 * lines, then the results of an ExifTool version probe and read probe, then what the Windows shell
 * reader gave. Some tests pass build_lines() an ExifTool path and a shell reader, real or stubbed,
 * and compare the list; others write the file and read it back. Failing probes and readers are
 * expected to show up as lines of the log, not as errors thrown at the caller.
 */
#include "metadata/appdir.h"
#include "metadata/debuglog.h"
#include "metadata/passfailure.h"
#include "metadata/paths.h"
#include "metadata/shellreader.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// The lines every log here starts with. Only the folder and the ExifTool path vary, and a missing
// path is written as "None".
QStringList head(const QString &app_dir, const QString &resolved)
{
    return {"APP_DIR: " + app_dir, "Frozen: True", "Platform: linux",
            "Filename charset args: ['-charset', 'filename=UTF8']",
            "ExifTool resolved: " + resolved};
}

// A file that cannot be opened reads as empty, so a missing log shows up as a failed comparison.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The closing line when the shell reader finds nothing, which is expected of the real reader on
// Linux.
const QString NO_SHELL = QStringLiteral("Windows shell metadata count: 0");
} // namespace

class TestDebugLog final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutExifTool();
    void withRealExifTool();
    void withoutPaths();
    void versionProbeCannotStart();
    void readProbeTimesOut();
    void shellEntries();
    void shellFailure();
    void secondCallReplacesFile();
    void unwritableFolder();
};

void TestDebugLog::initTestCase()
{
#ifndef Q_OS_LINUX
    // A skip in initTestCase() skips all the tests of the class, since Qt Test runs it before
    // them.
    QSKIP("the expected lines are Linux's");
#endif
}

void TestDebugLog::withoutExifTool()
{
    TempAppDir app;
    const QString path = MetadataDebugLog::_write_metadata_debug_log({app.file("a.jpg")}, std::nullopt);
    QCOMPARE(path, app.path() + "/metadata_debug.log");
    // Without an ExifTool path neither probe leaves a line, so the shell count follows the head
    // directly. The image need not exist for this.
    const QStringList lines = head(app.path(), "None") << NO_SHELL;
    QCOMPARE(read_file(path), (lines.join('\n') + '\n').toUtf8());
}

void TestDebugLog::withRealExifTool()
{
    TempAppDir app;
    const QString exiftool = app.link_system_exiftool();
    // The folder must exist, or the "sub/.." in the image path below would not resolve on Linux.
    QVERIFY(QDir().mkpath(app.file("sub")));
    const QString image = app.file("sub/../Фото.jpg");
    QVERIFY(write_test_image(image));
    // Gives the read probe a known title outside ASCII to return.
    run_system_exiftool({"-q", "-overwrite_original", "-XMP-dc:Title=Привет", image});

    const QStringList lines = MetadataDebugLog::build_lines(
        {image, app.file("other.jpg")}, exiftool, &ShellReader::_read_windows_shell_metadata);
    // Five lines of head, three of the version probe, the sample file, three of the read probe and
    // the shell count make 13. Output with line breaks remains one entry of the list.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.mid(0, 5), head(app.path(), exiftool));
    QCOMPARE(lines.at(5), QStringLiteral("ExifTool -ver returncode: 0"));
    QCOMPARE(lines.at(6), "ExifTool -ver stdout: " + run_system_exiftool({"-ver"}).trimmed());
    QCOMPARE(lines.at(7), QStringLiteral("ExifTool -ver stderr: "));
    // The first path is the sample, logged in its resolved form without "sub/..". The second file
    // is never created.
    QCOMPARE(lines.at(8), "Sample file: " + resolved_absolute_path(image));
    QCOMPARE(lines.at(9), QStringLiteral("Read probe returncode: 0"));
    // The probe's own output, decoded as UTF-8 and kept with its line breaks.
    QVERIFY2(lines.at(10).startsWith("Read probe stdout: [{\n"), qPrintable(lines.at(10)));
    QVERIFY(lines.at(10).contains("\"SourceFile\": \"" + resolved_absolute_path(image) + "\""));
    QVERIFY(lines.at(10).contains(QString::fromUtf8("\"Title\": \"Привет\"")));
    QVERIFY(lines.at(10).endsWith("}]"));
    QCOMPARE(lines.at(11), QStringLiteral("Read probe stderr: "));
    QCOMPARE(lines.at(12), NO_SHELL);
}

void TestDebugLog::withoutPaths()
{
    TempAppDir app;
    const QString exiftool = app.link_system_exiftool();
    const QStringList lines =
        MetadataDebugLog::build_lines({}, exiftool, &ShellReader::_read_windows_shell_metadata);
    // The version probe needs no image and still runs; without a path there is no sample or read
    // probe, which leaves 5 + 3 + 1 lines.
    QCOMPARE(lines.size(), 9);
    QVERIFY(lines.at(5).startsWith("ExifTool -ver returncode: "));
    QVERIFY(lines.at(7).startsWith("ExifTool -ver stderr: "));
    QCOMPARE(lines.at(8), NO_SHELL);
}

void TestDebugLog::versionProbeCannotStart()
{
    TempAppDir app;
    // Nothing is created at this path, so the process cannot start.
    const QString exiftool = app.file("tools/exiftool/exiftool.exe");
    const QStringList lines = MetadataDebugLog::build_lines(
        {app.file("a.jpg")}, exiftool, &ShellReader::_read_windows_shell_metadata);
    // One exception line stands in for all the probe lines: 5 + 1 + 1.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.mid(0, 5), head(app.path(), exiftool));
    QVERIFY2(lines.at(5).startsWith("ExifTool probe exception: Version probe could not be started"),
             qPrintable(lines.at(5)));
    QCOMPARE(lines.at(6), NO_SHELL);
}

void TestDebugLog::readProbeTimesOut()
{
    TempAppDir app;
    // The script answers -ver at once on both output streams and hangs on any other call. With
    // exec, sleep takes the place of the shell, so ending the process leaves no child behind.
    const QString exiftool =
        app.write_script("tools/exiftool/exiftool.exe", "#!/bin/sh\n"
                                                        "if [ \"$1\" = -ver ]; then echo 12.57; "
                                                        "echo note >&2; exit 0; fi\n"
                                                        "exec sleep 60\n");
    // The read never ends, so a short limit shows the same as the real one.
    MetadataDebugLog::ProbeLimits limits;
    limits.read_ms = 300;
    const QStringList lines = MetadataDebugLog::build_lines(
        {app.file("a.jpg")}, exiftool, &ShellReader::_read_windows_shell_metadata, limits);
    // The version lines gathered before the timeout are kept, and no sample line is expected. The
    // limit of 300 ms is printed in seconds as 0.3.
    const QStringList expected = head(app.path(), exiftool)
                                 << "ExifTool -ver returncode: 0"
                                 << "ExifTool -ver stdout: 12.57"
                                 << "ExifTool -ver stderr: note"
                                 << "ExifTool probe exception: Read probe timed out after 0.3 s"
                                 << NO_SHELL;
    QCOMPARE(lines, expected);
}

void TestDebugLog::shellEntries()
{
    TempAppDir app;
    QStringList asked;
    const auto shell = [&asked](const QStringList &paths) {
        asked = paths;
        ShellMap map;
        map.insert_or_assign("/p/a.jpg", ShellRecord{QString::fromUtf8("Say \"hi\" ü\\"),
                                                     "line\nbreak\ttab", "x; y"});
        map.insert_or_assign("/p/b.jpg", ShellRecord{"second", "", ""});
        return map;
    };
    const QStringList paths{app.file("a.jpg"), app.file("b.jpg")};
    const QStringList lines = MetadataDebugLog::build_lines(paths, std::nullopt, shell);
    // The reader gets the whole list of paths, unchanged and in order.
    QCOMPARE(asked, paths);
    // The count covers both records but only one is shown as a sample. Quotes, backslash, line
    // break and tab are escaped as in JSON, which keeps the sample on one line, while ü stays as
    // it is.
    const QStringList expected =
        head(app.path(), "None")
        << "Windows shell metadata count: 2"
        << QString::fromUtf8("Windows shell sample: {\"title\": \"Say \\\"hi\\\" ü\\\\\", "
                             "\"description\": \"line\\nbreak\\ttab\", \"tags\": \"x; y\"}");
    QCOMPARE(lines, expected);
}

void TestDebugLog::shellFailure()
{
    TempAppDir app;
    const auto shell = [](const QStringList &) -> ShellMap {
        throw PassFailure("path could not\nbe made absolute");
    };
    const QStringList lines = MetadataDebugLog::build_lines({"a.jpg"}, std::nullopt, shell);
    // The exception ends up as a line in place of the count, and the line break in its message
    // becomes a space so that it stays one line.
    const QStringList expected = head(app.path(), "None")
                                 << "Windows shell exception: path could not be made absolute";
    QCOMPARE(lines, expected);
}

void TestDebugLog::secondCallReplacesFile()
{
    TempAppDir app;
    const QString image = app.file("a.jpg");
    QVERIFY(write_test_image(image));
    const QString path = MetadataDebugLog::_write_metadata_debug_log({image}, app.link_system_exiftool());
    // Makes sure the first log is the longer one; otherwise the second call could not show that
    // old lines are gone.
    QVERIFY(read_file(path).contains("Read probe stdout: [{"));

    QCOMPARE(MetadataDebugLog::_write_metadata_debug_log({image}, std::nullopt), path);
    const QStringList lines = head(app.path(), "None") << NO_SHELL;
    // The whole file is compared, so text appended to or left over from the first log would fail
    // here.
    QCOMPARE(read_file(path), (lines.join('\n') + '\n').toUtf8());
}

void TestDebugLog::unwritableFolder()
{
    TempAppDir app;
    const QString gone = app.file("gone");
    // The folder is never created, so the log has nowhere to go.
    set_app_dir_override(gone);
    const QString path = MetadataDebugLog::_write_metadata_debug_log({}, std::nullopt);
    // The path comes back although nothing could be written, so a returned path is no proof that
    // the file exists.
    QCOMPARE(path, gone + "/metadata_debug.log");
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
