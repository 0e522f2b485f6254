/*
 * Checks how ShellReader turns file paths into a PowerShell run and the run's JSON output back
 * into metadata records. The parser tests feed text straight in and compare maps flattened to
 * strings. The batch tests put a fake process runner in place, so they start no real process and
 * can inspect the request that was built. The remaining tests cover the JSON input, the text of
 * the script and the choice of the PowerShell executable. The fake runner and the SystemRoot
 * variable are process-wide state, so scoped objects undo both even when a failed check leaves a
 * test early.
 */
#include "metadata/paths.h"
#include "metadata/processlauncher.h"
#include "metadata/shellreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Flattens a map to one "path|title|description|tags" string per entry, in the map's own iteration
// order. Empty fields keep their separators, so a record with only a title gives "/p/b.jpg|B||".
// Order therefore counts in the comparisons.
QStringList describe(const ShellMap &map)
{
    QStringList entries;
    for (const auto &[path, record] : map)
        entries << QStringList{path, record.title, record.description, record.tags}.join('|');
    return entries;
}

// Stand-in process runner: gives one result to every run and keeps the requests.
class StandInRunner final
{
public:
    explicit StandInRunner(ProcessResult result)
    {
        // The lambda holds this, so the object must outlive every run made through it. The result
        // is captured by value and can be returned repeatedly.
        set_process_runner([this, result](const ProcessRequest &request) {
            requests << request;
            return result;
        });
    }
    // Replaces the lambda with an empty runner; otherwise a later run would write into a destroyed
    // object.
    ~StandInRunner() { set_process_runner({}); }

    QList<ProcessRequest> requests;
};

ProcessResult result(bool started, int exit_code, const QString &out, bool timed_out = false)
{
    ProcessResult r;
    r.started = started;
    r.exit_code = exit_code;
    r.standard_output = out;
    r.timed_out = timed_out;
    return r;
}

// Sets SystemRoot for one test and puts the old value back afterwards.
class SystemRootGuard final
{
public:
    // qgetenv gives an empty array both for an unset and for an empty variable, so m_had records
    // which of the two it was.
    SystemRootGuard()
        : m_had(qEnvironmentVariableIsSet("SystemRoot"))
        , m_old(qgetenv("SystemRoot"))
    {}
    ~SystemRootGuard()
    {
        if (m_had)
            qputenv("SystemRoot", m_old);
        else
            qunsetenv("SystemRoot");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// In this raw string \n is a JSON escape that becomes a real line break only when parsed. The
// blanks around Title are there to show trimming: the expected entry has "Title".
const QString ONE = QStringLiteral(
    R"({"path":"/p/a.jpg","title":" Title ","description":"Sub\nject","tags":"x; y"})");
} // namespace

class TestShellReader final : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void buildInput();
    void scriptTravelsAsOneArgument();
    void powershellCommand();
    void batchRun_data();
    void batchRun();
    void noProcessOffWindows();
};

void TestShellReader::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("entries");
    const QStringList one{"/p/a.jpg|Title|Sub\nject|x; y"};
    QTest::newRow("single object") << ONE << one;
    QTest::newRow("object with blanks around") << "\r\n " + ONE + " \n" << one;
    // b comes before a in the input and in the expected list, so the map must keep input order
    // rather than sort by path.
    QTest::newRow("array in order") << R"([{"path":"/p/b.jpg","title":"B"},)" + ONE + "]"
                                    << QStringList{"/p/b.jpg|B||", one.first()};
    QTest::newRow("nothing") << "" << QStringList{};
    QTest::newRow("blank") << " \n " << QStringList{};
    QTest::newRow("empty array") << "[]" << QStringList{};
    // Valid JSON that is neither an object nor an array gives an empty map, just like invalid
    // JSON.
    QTest::newRow("JSON text") << R"("/p/a.jpg")" << QStringList{};
    QTest::newRow("JSON number") << "42" << QStringList{};
    QTest::newRow("invalid JSON") << "[{" << QStringList{};
    // A path must be JSON text: 7 is not converted, and its item is dropped while the next one is
    // still read.
    QTest::newRow("numeric path skipped")
        << R"([{"path":7,"title":"x"},{"path":"/p/b.jpg","title":"B"}])"
        << QStringList{"/p/b.jpg|B||"};
    QTest::newRow("item without path skipped")
        << R"([{"title":"x"},{"path":"/p/b.jpg","tags":"t"}])" << QStringList{"/p/b.jpg|||t"};
    QTest::newRow("items that are not objects skipped")
        << R"([1,"/p/x.jpg",null,[],{"path":"/p/b.jpg"}])" << QStringList{"/p/b.jpg|||"};
    QTest::newRow("without tags") << R"({"path":"/p/a.jpg","title":"T","description":"D"})"
                                  << QStringList{"/p/a.jpg|T|D|"};
    // The last record for a path wins as a whole but stays at the first one's position: a, b, a
    // gives a then b, with title 3 and without the tags "old" of the first record.
    QTest::newRow("duplicate paths")
        << R"([{"path":"/p/a.jpg","title":"1","tags":"old"},{"path":"/p/b.jpg","title":"2"},)"
           R"({"path":"/p/a.jpg","title":"3"}])"
        << QStringList{"/p/a.jpg|3||", "/p/b.jpg|2||"};
    QTest::newRow("path made absolute")
        << R"({"path":"/p/sub/../a.jpg","title":"T"})" << QStringList{"/p/a.jpg|T||"};
    // Numbers keep their source spelling: 12.50 must not become 12.5, as it would after a trip
    // through a double. Booleans become their JSON words, and null becomes empty text.
    QTest::newRow("values that are not text")
        << R"({"path":"/p/a.jpg","title":12.50,"description":false,"tags":null})"
        << QStringList{"/p/a.jpg|12.50|false|"};
    QTest::newRow("array and object values")
        << R"({"path":"/p/a.jpg","title":["x"],"description":{"a":"b"},"tags":true})"
        << QStringList{"/p/a.jpg|||true"};
    QTest::newRow("escaped non-ASCII")
        << R"({"path":"/p/\u00e9.jpg","title":"\u041f\u0440\u0438 \ud83d\ude00"})"
        << QStringList{QString::fromUtf8("/p/é.jpg|При 😀||")};
    QTest::newRow("raw non-ASCII") << QString::fromUtf8(R"({"path":"/p/ф.jpg","tags":"ключ; é"})")
                                   << QStringList{QString::fromUtf8("/p/ф.jpg|||ключ; é")};
}

void TestShellReader::parse()
{
    QFETCH(QString, output);
    QTEST(describe(ShellReader::parse_output(output)), "entries");
}

// The input is a JSON array in UTF-8, with ", " between items. Quotes, backslashes and tabs are
// escaped while non-ASCII letters stay raw. Paths are made absolute first, which removes the
// "back\slash/.." detour and expands rel/x.jpg against the working directory.
void TestShellReader::buildInput()
{
    QCOMPARE(ShellReader::build_input({}), QByteArray("[]"));
    const QStringList paths{QStringLiteral("/p/say \"hi\".jpg"), QString::fromUtf8("/p/Фото é.jpg"),
                            QStringLiteral("/p/back\\slash/../back\\slash/tab\there.jpg"),
                            QStringLiteral("rel/x.jpg")};
    const QByteArray expected = "[\"/p/say \\\"hi\\\".jpg\", \"/p/Фото é.jpg\", "
                                "\"/p/back\\\\slash/tab\\there.jpg\", \"" +
                                resolved_absolute_path("rel/x.jpg").toUtf8() + "\"]";
    QCOMPARE(ShellReader::build_input(paths), expected);
}

void TestShellReader::scriptTravelsAsOneArgument()
{
    const QString script = ShellReader::powershell_script();
    // The script is passed as a single command-line argument, where a double quote could end or
    // split it. The counts below catch an unpaired bracket or single quote, though not wrong
    // nesting.
    QVERIFY(!script.contains(QLatin1Char('"')));
    QCOMPARE(script.count('{'), script.count('}'));
    QCOMPARE(script.count('('), script.count(')'));
    QCOMPARE(script.count('['), script.count(']'));
    QCOMPARE(script.count('\'') % 2, 0);

    // The output objects carry path, title, description and tags in this
    // order, read from Explorer's Title, Subject and Tags columns.
    const QStringList in_order{"path = $full", "title = [string]$folder.GetDetailsOf($item, 21)",
                               "description = [string]$folder.GetDetailsOf($item, 22)",
                               "tags = [string]$folder.GetDetailsOf($item, 18)",
                               "ConvertTo-Json -Compress"};
    int from = 0;
    for (const QString &piece : in_order) {
        const int at = script.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(piece));
        // The next search starts at this match, so a piece that occurs only earlier in the script
        // fails the check.
        from = at;
    }
    for (const char *piece :
         {"$ErrorActionPreference = 'SilentlyContinue'", "ReadToEnd()", "ConvertFrom-Json",
          "-ComObject Shell.Application", "[System.IO.Path]::GetFullPath", "-Parent", "-Leaf",
          ".Namespace(", ".ParseName(", "[Console]::OutputEncoding"})
        QVERIFY2(script.contains(QLatin1String(piece)), piece);
}

// Walks through three states: SystemRoot unset, set to a folder without the executable, and set to
// one that has it. Only the last gives a full path; the others fall back to the bare name.
void TestShellReader::powershellCommand()
{
    SystemRootGuard guard;
    qunsetenv("SystemRoot");
    QCOMPARE(ShellReader::_get_powershell_command(), QStringLiteral("powershell"));

    QTemporaryDir root;
    qputenv("SystemRoot", QFile::encodeName(root.path()));
    QCOMPARE(ShellReader::_get_powershell_command(), QStringLiteral("powershell"));

    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("System32/WindowsPowerShell/v1.0")));
    const QString exe =
        QDir::toNativeSeparators(root.filePath("System32/WindowsPowerShell/v1.0/powershell.exe"));
    // An empty file is enough, since the lookup is only expected to find it, not to run it.
    QFile file(exe);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(ShellReader::_get_powershell_command(), exe);
}

void TestShellReader::batchRun_data()
{
    QTest::addColumn<ProcessResult>("outcome");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("read") << result(true, 0, ONE) << QStringList{"/p/a.jpg|Title|Sub\nject|x; y"};
    // The output here is valid, so only the exit code can cause the empty result. The timeout row
    // likewise pairs good output and exit code 0 with the timeout flag.
    QTest::newRow("nonzero exit code") << result(true, 1, ONE) << QStringList{};
    QTest::newRow("killed after its time") << result(true, 0, ONE, true) << QStringList{};
    QTest::newRow("not started") << result(false, -1, QString()) << QStringList{};
    QTest::newRow("no output") << result(true, 0, QString()) << QStringList{};
}

void TestShellReader::batchRun()
{
    QFETCH(ProcessResult, outcome);
    const QStringList paths{QStringLiteral("/p/a.jpg"), QString::fromUtf8("/p/ö.jpg")};
    StandInRunner runner(outcome);
    QTEST(describe(ShellReader::run_batch(paths)), "entries");

    // Two paths must share one process run.
    QCOMPARE(runner.requests.size(), 1);
    const ProcessRequest &request = runner.requests.first();
    QCOMPARE(request.program, ShellReader::_get_powershell_command());
    const QStringList arguments{"-NoProfile", "-ExecutionPolicy", "Bypass", "-Command",
                                ShellReader::powershell_script()};
    QCOMPARE(request.arguments, arguments);
    QVERIFY(request.working_directory.isEmpty());
    // The paths travel through standard input, which leaves the argument list the same for any
    // batch.
    QCOMPARE(request.standard_input, ShellReader::build_input(paths));
    QCOMPARE(request.timeout_ms, ShellReader::SHELL_TIMEOUT_MS);
    QVERIFY(!request.system_encoding);

    QVERIFY(ShellReader::run_batch({}).empty());
    // The count is still 1, so the empty batch returned without starting a process.
    QCOMPARE(runner.requests.size(), 1);
}

void TestShellReader::noProcessOffWindows()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads through the shell");
#else
    // The runner would deliver a valid entry if asked, so empty maps together with zero requests
    // show that neither function reached it.
    StandInRunner runner(result(true, 0, ONE));
    const QStringList paths{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")};
    QVERIFY(ShellReader::_read_windows_shell_metadata(paths).empty());
    QVERIFY(ShellReader::_retry_read_windows_metadata_individually(paths).empty());
    QCOMPARE(runner.requests.size(), 0);
#endif
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestShellReader)
#include "tst_shellreader.moc"
