/*
 * Runs the ExifTool search against shell scripts placed in a temporary application folder. Each
 * script adds its call to one shared log, which tests read afterwards to see what was started, how
 * often, in which order and in which folder. Scripts must be in place before the search is called.
 * A place is accepted after two probes, first for the version and then for the version together
 * with a write option, and a path cached from an earlier search is tried before the fixed places.
 * Separate tables check the version text rule and the charset arguments for file names.
 */
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolsession.h"
#include "metadata/processlauncher.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// These are the first, second and sixth of the six places searched. They are written with forward
// slashes and relative to the application folder, so native() has to convert them before they are
// compared with a result.
const QString TOOLS_EXE = QStringLiteral("tools/exiftool/exiftool.exe");
const QString TOOLS_K = QStringLiteral("tools/exiftool/exiftool(-k).exe");
const QString SIXTH = QStringLiteral("exiftool(-k).exe");

// A stand-in ExifTool: logs each call ("program|arguments|working folder") to
// calls.log in the application folder, then runs the given shell snippets for
// the version probe and the write probe. The defaults answer like ExifTool 12.57.
QByteArray fake_body(const TempAppDir &app, const QByteArray &on_version = "echo 12.57",
                     const QByteArray &on_write = "echo 12.57")
{
    // The first argument picks the snippet, and the status of the snippet's last command becomes
    // that of the script. The log line is written before the snippet runs, so a probe that hangs
    // or crashes is still counted.
    return "#!/bin/sh\n"
           "echo \"$0|$*|$(pwd)\" >> '" +
           app.file(QStringLiteral("calls.log")).toUtf8() +
           "'\n"
           "case \"$1\" in\n"
           "  -ver) " +
           on_version +
           " ;;\n"
           "  -overwrite_original) " +
           on_write +
           " ;;\n"
           "esac\n";
}

// Gives one entry per started script, oldest first. A log that does not exist means that no script
// ran, and that counts as an empty list.
QStringList calls(const TempAppDir &app)
{
    QFile log(app.file(QStringLiteral("calls.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The search returns paths with the system's separators, so expected paths are brought into the
// same form.
QString native(const TempAppDir &app, const QString &relative)
{
    return QDir::toNativeSeparators(app.file(relative));
}
} // namespace

// Slots ending in _data fill the table for the slot of the same name, which Qt then runs once per
// row. Searches run in fresh application folders, so scripts and logs do not mix between rows.
class TestExifToolLocator final : public QObject
{
    Q_OBJECT
private slots:
    void candidatesUnderAppDirInOrder();
    void versionText_data();
    void versionText();
    void sixthCandidateFoundAlone();
    void badCandidatePassedOver_data();
    void badCandidatePassedOver();
    void folderAtCandidatePassedOver();
    void nothingFound();
    void unansweredToldApartFromMissing_data();
    void unansweredToldApartFromMissing();
    void runsInResolvedFolderAndKeepsPathAsBuilt();
    void workingCachedPathAnsweredFirst();
    void cachedPathDeletedBetweenCalls();
    void realExifToolIsFound();
    void charsetArgs_data();
    void charsetArgs();
    void charsetArgsOffWindows();
};

// The order is part of the contract, because the search stops at the first place that works: the
// tools folder comes before the exiftool folder, and that before the application folder itself.
void TestExifToolLocator::candidatesUnderAppDirInOrder()
{
    TempAppDir app;
    const QString base = QDir::toNativeSeparators(app.path());
    const QChar s = QDir::separator();
    const QStringList expected{
        base + s + "tools" + s + "exiftool" + s + "exiftool.exe",
        base + s + "tools" + s + "exiftool" + s + "exiftool(-k).exe",
        base + s + "exiftool" + s + "exiftool.exe",
        base + s + "exiftool" + s + "exiftool(-k).exe",
        base + s + "exiftool.exe",
        base + s + "exiftool(-k).exe",
    };
    QCOMPARE(ExifToolLocator::candidate_paths(), expected);
}

// A version is two or more groups of ASCII digits joined by single dots, with nothing else in the
// text. "12.40.1" passes, while a bare "12" does not.
void TestExifToolLocator::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two parts") << "13.10" << true;
    QTest::newRow("three parts") << "12.40.1" << true;
    QTest::newRow("bare number") << "12" << false;
    QTest::newRow("word before") << "ExifTool 12.57" << false;
    QTest::newRow("letter before") << "v12.57" << false;
    QTest::newRow("word after") << "12.57 beta" << false;
    QTest::newRow("trailing dot") << "12." << false;
    QTest::newRow("leading dot") << ".57" << false;
    QTest::newRow("double dot") << "12..57" << false;
    QTest::newRow("two lines") << "12.57\n12.58" << false;
    // Unicode counts these Arabic-Indic characters as digits too, so a check built on a general
    // digit test would let them through.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢.٥٧") << false;
    QTest::newRow("empty") << "" << false;
}

void TestExifToolLocator::versionText()
{
    QFETCH(QString, text);
    QTEST(ExifToolLocator::is_version_text(text), "valid");
}

// With no cached path and the five earlier places empty, the search has to go on to the very last
// one.
void TestExifToolLocator::sixthCandidateFoundAlone()
{
    TempAppDir app;
    app.write_script(SIXTH, fake_body(app));
    QCOMPARE(ExifToolLocator::find(std::nullopt), std::optional<QString>(native(app, SIXTH)));
}

// The last column tells which probe turned the candidate down: 1 when the version answer is
// refused, so no write probe follows, and 2 when the version passes and the write probe fails.
void TestExifToolLocator::badCandidatePassedOver_data()
{
    QTest::addColumn<QByteArray>("on_version");
    QTest::addColumn<QByteArray>("on_write");
    QTest::addColumn<int>("probes_of_bad");
    QTest::newRow("bare 12") << QByteArray("echo 12") << QByteArray("echo 12.57") << 1;
    QTest::newRow("word before version")
        << QByteArray("echo ExifTool 12.57") << QByteArray("echo 12.57") << 1;
    QTest::newRow("word after version")
        << QByteArray("echo 12.57 beta") << QByteArray("echo 12.57") << 1;
    QTest::newRow("no output") << QByteArray("true") << QByteArray("echo 12.57") << 1;
    QTest::newRow("exit code 1") << QByteArray("echo 12.57; exit 1") << QByteArray("echo 12.57")
                                 << 1;
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. The version and exit code are fine here, so
    // the unreadable error output alone must be enough to refuse the program.
    QTest::newRow("undecodable stderr")
        << QByteArray("echo 12.57; printf '\\377\\376' >&2") << QByteArray("echo 12.57") << 1;
    // The shell kills itself after printing a good version, so a correct answer does not make up
    // for a crash.
    QTest::newRow("crashes") << QByteArray("echo 12.57; kill -SEGV $$") << QByteArray("echo 12.57")
                             << 1;
    QTest::newRow("write probe fails") << QByteArray("echo 12.57") << QByteArray("exit 2") << 2;
    // With exec the sleep takes the place of the shell, so ending the started process ends the
    // sleep as well and leaves no child behind.
    QTest::newRow("write probe hangs")
        << QByteArray("echo 12.57") << QByteArray("exec sleep 30") << 2;
    QTest::newRow("version probe hangs")
        << QByteArray("exec sleep 30") << QByteArray("echo 12.57") << 1;
}

// Puts the bad script in the first place and a good one in the last. The search has to move on by
// itself, and the log then shows how far it went with each.
void TestExifToolLocator::badCandidatePassedOver()
{
    QFETCH(QByteArray, on_version);
    QFETCH(QByteArray, on_write);
    QFETCH(int, probes_of_bad);
    TempAppDir app;
    app.write_script(TOOLS_EXE, fake_body(app, on_version, on_write));
    app.write_script(SIXTH, fake_body(app));

    // A probe that hangs never answers, so a short limit shows the same as
    // the real one; the others answer at once.
    QCOMPARE(ExifToolLocator::find(std::nullopt, 2000), std::optional<QString>(native(app, SIXTH)));
    const QStringList log = calls(app);
    // The bar after the path ties the match to the program field of a log line, as the folder at
    // the end of a line has no bar after it.
    QCOMPARE(log.filter(native(app, TOOLS_EXE) + "|").size(), probes_of_bad);
    // An accepted program is started exactly twice, once for each probe.
    QCOMPARE(log.filter(native(app, SIXTH) + "|").size(), 2);
}

// The path exists but is a folder, so a test for existence alone would not be enough to pass over
// it.
void TestExifToolLocator::folderAtCandidatePassedOver()
{
    TempAppDir app;
    QVERIFY(QDir().mkpath(app.file(TOOLS_EXE)));
    app.write_script(TOOLS_K, fake_body(app));
    QCOMPARE(ExifToolLocator::find(std::nullopt), std::optional<QString>(native(app, TOOLS_K)));
}

void TestExifToolLocator::nothingFound()
{
    TempAppDir app;
    // Fills the third place with a program whose version is refused, so the search fails although
    // a file is there.
    app.write_script(QStringLiteral("exiftool/exiftool.exe"), fake_body(app, "echo 12"));
    QCOMPARE(ExifToolLocator::find(std::nullopt), std::nullopt);
    // A stale cache is cleared when nothing works any more.
    QCOMPARE(ExifToolLocator::find(native(app, TOOLS_EXE)), std::nullopt);
}

// A program that refuses counts the same as none at all, but one that gives no answer in time is
// reported by its path. The two path columns hold relative places, and an empty text means none.
void TestExifToolLocator::unansweredToldApartFromMissing_data()
{
    // Snippets for the first and the sixth place; an empty one leaves the
    // place empty. A snippet that hangs never answers, so a short limit shows
    // the same as the real one.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("sixth");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("unanswered");
    const QByteArray hangs = "exec sleep 30";
    const QByteArray works = "echo 12.57";
    QTest::newRow("none there") << QByteArray() << QByteArray() << QString() << QString();
    QTest::newRow("refuses") << QByteArray("exit 1") << QByteArray() << QString() << QString();
    QTest::newRow("start hangs") << hangs << QByteArray() << QString() << TOOLS_EXE;
    QTest::newRow("refuses, then one hangs") << QByteArray("exit 1") << hangs << QString() << SIXTH;
    // Once a working program is found, the earlier one that hung is no longer reported.
    QTest::newRow("hangs, then one works") << hangs << works << SIXTH << QString();
}

void TestExifToolLocator::unansweredToldApartFromMissing()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, sixth);
    QFETCH(QString, found);
    QFETCH(QString, unanswered);
    TempAppDir app;
    if (!first.isEmpty())
        app.write_script(TOOLS_EXE, fake_body(app, first));
    if (!sixth.isEmpty())
        app.write_script(SIXTH, fake_body(app, sixth));

    std::unique_ptr<ExifToolSession> session;
    const ExifToolSearch search = ExifToolLocator::search_with_session(
        std::nullopt, session, 300, ExifToolLocator::candidate_paths());
    // An absent result is turned into an empty text, so one comparison serves the rows with and
    // without a find.
    QCOMPARE(search.found.value_or(QString()), found.isEmpty() ? QString() : native(app, found));
    QCOMPARE(search.unanswered, unanswered.isEmpty() ? QString() : native(app, unanswered));
    // What a pass's own search learns, for its report.
    QCOMPARE(ExifToolLocator::last_unanswered(), search.unanswered);
}

// The program has to be started under the link's own path, but in the folder of the file the link
// leads to. The canonical folder is used for the comparison because the shell's pwd may print a
// resolved path.
void TestExifToolLocator::runsInResolvedFolderAndKeepsPathAsBuilt()
{
    TempAppDir app;
    const QString target =
        app.write_script(QStringLiteral("elsewhere/bin/real-exiftool"), fake_body(app));
    QDir().mkpath(app.file(QStringLiteral("tools/exiftool")));
    QVERIFY(QFile::link(target, app.file(TOOLS_EXE)));

    const QString link = native(app, TOOLS_EXE);
    QCOMPARE(ExifToolLocator::find(std::nullopt), std::optional<QString>(link));
    const QString folder = QFileInfo(target).canonicalPath();
    QCOMPARE(ExifToolLocator::working_directory(link), QDir::toNativeSeparators(folder));
    const QStringList log = calls(app);
    QCOMPARE(log.size(), 2);
    // A log line such as "program|-ver|folder" splits into three parts, with the program at 0, the
    // arguments at 1 and the working folder at 2.
    for (const QString &call : log) {
        const QStringList parts = call.split(QLatin1Char('|'));
        QCOMPARE(parts.value(0), link);
        QCOMPARE(parts.value(2), folder);
    }
    // The version probe comes first, so the write option is never given to a program that has not
    // yet shown a valid version.
    QCOMPARE(log.at(0).split('|').value(1), QStringLiteral("-ver"));
    QCOMPARE(log.at(1).split('|').value(1), QStringLiteral("-overwrite_original -ver"));
}

// The cached path lies outside the six fixed places and is accepted all the same. The first place
// would work too, but the log must show that it was not started.
void TestExifToolLocator::workingCachedPathAnsweredFirst()
{
    TempAppDir app;
    app.write_script(TOOLS_EXE, fake_body(app));
    const QString cached = app.write_script(QStringLiteral("old/exiftool"), fake_body(app));
    QCOMPARE(ExifToolLocator::find(cached), std::optional<QString>(cached));
    QVERIFY(calls(app).filter(native(app, TOOLS_EXE)).isEmpty());
}

// Feeds each result back in as the cache. After the first removal the stale path must lead to a
// fresh search that finds the fifth place, and after the second there is nothing left to find.
void TestExifToolLocator::cachedPathDeletedBetweenCalls()
{
    TempAppDir app;
    app.write_script(TOOLS_EXE, fake_body(app));
    app.write_script(QStringLiteral("exiftool.exe"), fake_body(app));

    std::optional<QString> cache = ExifToolLocator::find(std::nullopt);
    QCOMPARE(cache, std::optional<QString>(native(app, TOOLS_EXE)));
    QVERIFY(QFile::remove(app.file(TOOLS_EXE)));
    cache = ExifToolLocator::find(cache);
    QCOMPARE(cache, std::optional<QString>(native(app, QStringLiteral("exiftool.exe"))));
    QVERIFY(QFile::remove(app.file(QStringLiteral("exiftool.exe"))));
    QCOMPARE(ExifToolLocator::find(cache), std::nullopt);
}

void TestExifToolLocator::realExifToolIsFound()
{
    TempAppDir app;
    const QString linked = app.link_system_exiftool();
    QVERIFY(ExifToolLocator::_is_working_exiftool(linked));
    QCOMPARE(ExifToolLocator::find(std::nullopt), std::optional<QString>(linked));
}

// A code page other than 0 decides alone, so 1251 gives cp1251 even beside the name UTF-8. With 0
// the name is used in lower case without its hyphen, and UTF-8 or no name at all gives no
// arguments.
void TestExifToolLocator::charsetArgs_data()
{
    QTest::addColumn<uint>("code_page");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("args");
    const QString c = QStringLiteral("-charset");
    QTest::newRow("code page 1252") << 1252u << "" << QStringList{c, "filename=cp1252"};
    QTest::newRow("code page wins over name")
        << 1251u << "UTF-8" << QStringList{c, "filename=cp1251"};
    QTest::newRow("no code page, UTF-8") << 0u << "UTF-8" << QStringList{};
    QTest::newRow("no code page, utf_8") << 0u << "utf_8" << QStringList{};
    QTest::newRow("no code page, no name") << 0u << "" << QStringList{};
    QTest::newRow("no code page, named")
        << 0u << "Windows-1251" << QStringList{c, "filename=windows1251"};
    QTest::newRow("no code page, cp name") << 0u << "cp1252" << QStringList{c, "filename=cp1252"};
}

void TestExifToolLocator::charsetArgs()
{
    QFETCH(uint, code_page);
    QFETCH(QString, encoding);
    QTEST(ExifToolLocator::charset_args_for(code_page, encoding), "args");
}

void TestExifToolLocator::charsetArgsOffWindows()
{
#ifdef Q_OS_WIN
    QSKIP("Windows asks the system for its code page");
#else
    // Off Windows the charset does not depend on the system's settings: file names are passed as
    // UTF-8.
    QCOMPARE(ExifToolLocator::_filename_charset_args(), QStringList({"-charset", "filename=UTF8"}));
#endif
}

QTEST_GUILESS_MAIN(TestExifToolLocator)
#include "tst_exiftoollocator.moc"
