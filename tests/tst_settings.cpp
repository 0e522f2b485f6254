/*
 * Tests the JSON settings file from end to end: what reading takes from good, odd and damaged
 * text, the exact bytes a write produces, and what becomes of the old file when a write fails or
 * the file cannot be read. Most tests are tables: a slot ending in _data fills the rows, and the
 * slot of the same name runs once per row against a fresh temporary folder. Reading is given a
 * fallback Settings, so a result equal to the fallback shows that a key was refused. Written files
 * are compared with expected_file(), which builds the same text independently. On Linux,
 * InjectedFault makes a write fail through the process's file-size limit or through the fsync
 * defined here, and both are process-wide, so it must be destroyed before anything else writes.
 * The folder made in initTestCase() must exist before reading() runs.
 */
#include "app/settings.h"

#include "metadata/jsonvalue.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

#include <sys/stat.h>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Read by the fsync below and switched by InjectedFault. While it is true, every fsync call that
// reaches this definition fails, whichever file it is for.
bool fail_fsync = false;
}

// Defined in the test program, this takes the place of the C library's fsync
// for the program code linked into it, so that a sync can be made to fail;
// otherwise it does what the real one does.
extern "C" int fsync(int fd)
{
    // errno has to be set along with the -1, because callers take the reason from it. The "sync
    // fails" row looks for the system's text for EIO in the reported error.
    if (fail_fsync) {
        errno = EIO;
        return -1;
    }
    // Goes to the kernel by number: a call to fsync by name from here would come back to this
    // function and recurse without end.
    return int(syscall(SYS_fsync, fd));
}
#endif

namespace {

#ifdef Q_OS_WIN
// Files on disk carry this ending, while settings_text() uses a plain "\n" on every platform.
// Tests that compare with that text therefore replace EOL in the expected bytes first.
const QByteArray EOL = "\r\n";
#else
const QByteArray EOL = "\n";
#endif

// The fallback folder handed to the reader. Finding it in the result means the folder in the file
// was missing or refused.
const QString INITIAL_DIR = QStringLiteral("/initial/dir");

// A file that cannot be opened gives an empty array, just as an empty file does, so only a
// comparison with non-empty bytes also proves that the file exists.
QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so nothing of a longer earlier file remains. The QFile closes on return,
// which puts the bytes in the file before the caller hands its path to the code under test.
bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// The file as it must be written: the lines joined by the platform's line ending.
QByteArray expected_file(const QString &dir, int title, int description, int tags, bool accepted)
{
    // `dir` must already be a quoted and escaped JSON string, since it goes in unchanged; callers
    // pass json_quote() output or a literal with its quotes. The join puts line endings between
    // lines only, so the file ends at the closing brace. Keys that are left out at their default
    // values, such as the sort order, have no place here.
    const QList<QByteArray> lines{
        "{",
        "  \"last_open_dir\": " + dir.toUtf8() + ",",
        "  \"limits\": {",
        "    \"title\": " + QByteArray::number(title) + ",",
        "    \"description\": " + QByteArray::number(description) + ",",
        "    \"tags\": " + QByteArray::number(tags),
        "  },",
        QByteArray("  \"disclaimer_accepted\": ") + (accepted ? "true" : "false"),
        "}",
    };
    return lines.join(EOL);
}

#ifdef Q_OS_LINUX
// The two stages at which a write can be made to fail: while the buffered data is flushed to the
// file, or afterwards when it is synced. The test table carries the value as an int and casts it
// back.
enum class Fault { SizeLimit, Sync };

/// Makes writes fail in one way while it lives.
class InjectedFault final
{
public:
    // Takes effect at once and lasts until destruction, so the object's scope should hold the
    // write under test and nothing more.
    explicit InjectedFault(Fault fault)
        : m_fault(fault)
    {
        // The sync fault needs only the flag. Limit and signal handler stay untouched, which is
        // why the destructor returns early in the same case and never restores the zeroed m_limit.
        if (m_fault == Fault::Sync) {
            fail_fsync = true;
            return;
        }
        // A file-size limit makes the write itself fail part-way, as a full
        // disk would; the data is buffered, so flush() is where it shows.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write fails with EFBIG instead, the reason the size-limit row expects.
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit small = m_limit;
        // Sixteen bytes is less than the first two lines of a settings file, so the write is
        // certain to be cut short. Only the soft limit is lowered: the hard limit stays as it was,
        // so that an unprivileged process may raise the soft one again.
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~InjectedFault()
    {
        if (m_fault == Fault::Sync) {
            fail_fsync = false;
            return;
        }
        // The limit goes back before the handler does, so that no write can meet the small limit
        // while SIGXFSZ again has its earlier effect.
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would have a destructor of its own and would lift the fault while the other object
    // still counts on it.
    InjectedFault(const InjectedFault &) = delete;
    InjectedFault &operator=(const InjectedFault &) = delete;

private:
    Fault m_fault;
    // The limit and the signal handler found at construction, put back at destruction. Both are
    // filled in for Fault::SizeLimit alone.
    rlimit m_limit{};
    void (*m_handler)(int) = nullptr;
};
#endif

} // namespace

// Qt Test calls initTestCase() before the other slots, and runs a slot once for each row that its
// _data partner adds.
class TestSettings final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void reading_data();
    void reading();
    void writtenForm_data();
    void writtenForm();
    void emptyFolderIsWrittenAsAppDir();
    void roundTripAndReplace();
    void failedWriteReportsReason_data();
    void failedWriteReportsReason();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void damagedFileIsKeptAside_data();
    void damagedFileIsKeptAside();
    void folderIsLeftAlone();
    void damagedFileThatCannotBeKeptStays();
    void listOrderAndCsvFolderRoundTrip_data();
    void listOrderAndCsvFolderRoundTrip();
    void dialogFolder_data();
    void dialogFolder();

private:
    // Holds the folder that @DIR@ stands for in reading(), shared by its rows and never written to
    // after initTestCase(). The settings files themselves go into folders local to each test.
    QTemporaryDir m_dir;
};

void TestSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A folder whose name ends in a blank: the existence test must use the text
    // as written, and the trimmed text is what gets kept.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("trail ")));
}

// The columns after `contents` are the settings expected. The values 200, 250, 50 and false are
// the defaults of Settings, and INITIAL_DIR is the fallback folder, so a row made of these says
// that nothing was taken from the file.
void TestSettings::reading_data()
{
    // In `contents`, @DIR@ stands for an existing temporary folder. A null
    // `contents` means no file at all.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("description");
    QTest::addColumn<int>("tags");
    QTest::addColumn<bool>("accepted");

    // Every value differs from its default, so in the damaged variants below a single key taken by
    // mistake would show.
    const QByteArray full = R"({"last_open_dir": "@DIR@",
        "limits": {"title": 10, "description": 20, "tags": 30}, "disclaimer_accepted": true})";
    const QString dir = QStringLiteral("@DIR@");
    const QString init = INITIAL_DIR;

    QTest::newRow("no file") << QByteArray() << init << 200 << 250 << 50 << false;
    QTest::newRow("every key good") << full << dir << 10 << 20 << 30 << true;
    // QByteArray("") is empty but not null, so reading() does create a file, of zero bytes. The
    // null array in the "no file" row creates none.
    QTest::newRow("empty file") << QByteArray("") << init << 200 << 250 << 50 << false;
    // A byte-order mark spoils the whole file, not just its first key: the text after it is good,
    // and still every value falls back.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + full << init << 200 << 250 << 50 << false;
    QTest::newRow("not json") << full.chopped(1) << init << 200 << 250 << 50 << false;
    // The invalid bytes sit inside the folder's string, yet the notice flag after them is refused
    // too: bad UTF-8 counts against the file as a whole.
    QTest::newRow("bad utf-8") << QByteArray(R"({"last_open_dir": "@DIR@/)"
                                             "\xFF\xFE"
                                             R"(", "disclaimer_accepted": true})")
                               << init << 200 << 250 << 50 << false;
    QTest::newRow("top-level array") << "[" + full + "]" << init << 200 << 250 << 50 << false;
    QTest::newRow("top-level string")
        << QByteArray(R"("@DIR@")") << init << 200 << 250 << 50 << false;
    QTest::newRow("top-level number") << QByteArray("7") << init << 200 << 250 << 50 << false;
    QTest::newRow("top-level null") << QByteArray("null") << init << 200 << 250 << 50 << false;

    // Limits are judged one by one: 0 is refused and leaves the title at 200, 300 is taken, and
    // the missing tags stay at 50.
    QTest::newRow("title 0, description 300, no tags")
        << QByteArray(R"({"limits": {"title": 0, "description": 300}})") << init << 200 << 300 << 50
        << false;
    // How the number is written matters: 120.0, and 1.2e2 in the next row, both equal 120 but are
    // not written as plain integers, so the title stays at 200.
    QTest::newRow("title 120.0") << QByteArray(R"({"limits": {"title": 120.0}})") << init << 200
                                 << 250 << 50 << false;
    QTest::newRow("title 1.2e2") << QByteArray(R"({"limits": {"title": 1.2e2}})") << init << 200
                                 << 250 << 50 << false;
    QTest::newRow("limits as strings, null and bool")
        << QByteArray(R"({"limits": {"title": "120", "description": null, "tags": true}})") << init
        << 200 << 250 << 50 << false;
    QTest::newRow("negative limits") << QByteArray(R"({"limits": {"title": -5, "description": -0,
                                     "tags": -99999999999999999999}})")
                                     << init << 200 << 250 << 50 << false;
    // A `limits` of the wrong type costs just the limits. The folder and the notice flag beside it
    // are still read.
    QTest::newRow("limits an array, other keys read")
        << QByteArray(R"({"last_open_dir": "@DIR@", "limits": [10, 20, 30],
                          "disclaimer_accepted": true})")
        << dir << 200 << 250 << 50 << true;
    QTest::newRow("limits a number, other keys read")
        << QByteArray(R"({"last_open_dir": "@DIR@", "limits": 10, "disclaimer_accepted": true})")
        << dir << 200 << 250 << 50 << true;
    QTest::newRow("tags 9000") << QByteArray(R"({"limits": {"tags": 9000}})") << init << 200 << 250
                               << 9000 << false;
    // Integers past the range of int are held at INT_MAX rather than refused: 2147483648 is one
    // too many and becomes 2147483647, which the tags already hold exactly.
    QTest::newRow("too large for int")
        << QByteArray(
               R"({"limits": {"title": 2147483648, "description": 123456789012345678901234567890,
                                     "tags": 2147483647}})")
        << init << INT_MAX << INT_MAX << INT_MAX << false;

    QTest::newRow("description 1e400: that key alone falls back")
        << QByteArray(R"({"last_open_dir": "@DIR@",
            "limits": {"title": 10, "description": 1e400, "tags": 30}, "disclaimer_accepted": true})")
        << dir << 10 << 250 << 30 << true;
    // Numbers too large or too small for a double are still valid JSON here. They cost their own
    // key, and an unknown key such as `zoom` costs nothing, while tags 12 and the notice flag are
    // read as usual.
    QTest::newRow("odd numbers in every key")
        << QByteArray(R"({"last_open_dir": 1e999, "limits": {"title": -0, "description": 1e-400,
                          "tags": 12}, "zoom": -1e999, "disclaimer_accepted": true})")
        << init << 200 << 250 << 12 << true;
    // Taken from the parser's own constant, so that these two rows stay on either side of the
    // limit if it changes.
    const int limit = JsonValue::MAX_DEPTH;
    // The outer object is one level; the extra key's arrays add the rest.
    QTest::newRow("nested to the depth limit")
        << R"({"disclaimer_accepted": true, "extra": )" + QByteArray(limit - 1, '[') +
               QByteArray(limit - 1, ']') + "}"
        << init << 200 << 250 << 50 << true;
    // The object and `limit` arrays inside it make limit + 1 levels. The flag stands before the
    // deep part and is still refused, because the file is rejected as a whole.
    QTest::newRow("nested one past the depth limit: damaged")
        << R"({"disclaimer_accepted": true, "extra": )" + QByteArray(limit, '[') +
               QByteArray(limit, ']') + "}"
        << init << 200 << 250 << 50 << false;
    // A parser that went down a level by recursion without checking the depth could exhaust the
    // stack here; the file must be refused instead.
    QTest::newRow("nested 300,000 deep: damaged")
        << R"({"disclaimer_accepted": true, "extra": )" + QByteArray(300000, '[') +
               QByteArray(300000, ']') + "}"
        << init << 200 << 250 << 50 << false;
    QByteArray many = "{";
    // As many as a file within the 1 MB read limit holds.
    for (int i = 0; i < 55000; ++i)
        many += "\"k" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
    // An entry takes from 9 bytes for k0 to 17 for k54999, about 913,000 bytes in all. The keys
    // that count come last, so they are found only if everything before them is read.
    QTest::newRow("55,000 extra keys")
        << many + R"("limits": {"tags": 7}, "disclaimer_accepted": true})" << init << 200 << 250
        << 7 << true;

    QTest::newRow("missing folder")
        << QByteArray(R"({"last_open_dir": "@DIR@/gone", "disclaimer_accepted": true})") << init
        << 200 << 250 << 50 << true;
    QTest::newRow("folder not a string")
        << QByteArray(R"({"last_open_dir": ["@DIR@"]})") << init << 200 << 250 << 50 << false;
    QTest::newRow("blank folder") << QByteArray(R"({"last_open_dir": " \t "})") << init << 200
                                  << 250 << 50 << false;
    // No folder of this name exists, though the one without the blank does. Trimming before the
    // existence test would wrongly accept it.
    QTest::newRow("blank added to an existing folder")
        << QByteArray(R"({"last_open_dir": "@DIR@ "})") << init << 200 << 250 << 50 << false;
    // The reverse case: the folder "trail " exists as written, so it passes the test, and what is
    // kept is the trimmed "/trail".
    QTest::newRow("folder named with a final blank")
        << QByteArray(R"({"last_open_dir": "@DIR@/trail "})") << dir + QStringLiteral("/trail")
        << 200 << 250 << 50 << false;

    QTest::newRow("disclaimer as string")
        << QByteArray(R"({"disclaimer_accepted": "true"})") << init << 200 << 250 << 50 << false;
    QTest::newRow("disclaimer as number")
        << QByteArray(R"({"disclaimer_accepted": 1})") << init << 200 << 250 << 50 << false;

    // The second `limits` replaces the first as a whole, giving title 7. Inside it the later tags
    // "x" replaces 3 and, not being a number, falls back to 50 instead of returning to the earlier
    // value.
    QTest::newRow("keys twice: later counts")
        << QByteArray(R"({"disclaimer_accepted": false, "limits": {"title": 5},
                          "limits": {"title": 7, "tags": 3, "tags": "x"},
                          "disclaimer_accepted": true})")
        << init << 7 << 250 << 50 << true;
    QTest::newRow("extra keys ignored")
        << QByteArray(R"({"extra": {"title": 1}, "limits": {"title": 5, "other": 9},
                          "disclaimer_accepted": true, "zzz": null})")
        << init << 5 << 250 << 50 << true;
}

void TestSettings::reading()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, dir);
    QFETCH(int, title);
    QFETCH(int, description);
    QFETCH(int, tags);
    QFETCH(bool, accepted);

    const QString base = m_dir.path();
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    // A null array means that no file is written, so the reader meets a missing path. For other
    // rows @DIR@ becomes the real folder, here and again in the expected value below.
    if (!contents.isNull())
        QVERIFY(write_bytes(path, contents.replace("@DIR@", base.toUtf8())));

    // Only the folder is set; the limits and the notice flag keep the defaults that the rows
    // expect.
    Settings initial;
    initial.last_open_dir = INITIAL_DIR;
    const Settings read = read_settings_file(path, initial).settings;

    QCOMPARE(read.last_open_dir, QString(dir).replace(QStringLiteral("@DIR@"), base));
    QCOMPARE(read.limits.title, title);
    QCOMPARE(read.limits.description, description);
    QCOMPARE(read.limits.tags, tags);
    QCOMPARE(read.disclaimer_accepted, accepted);
}

void TestSettings::writtenForm_data()
{
    QTest::addColumn<QString>("dir");
    // The JSON string as it stands in the file, including its quotes.
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("worked example")
        << QStringLiteral(u"D:\\Photos\\Café") << QByteArray(u8R"("D:\\Photos\\Café")");
    QTest::newRow("non-ASCII as itself") << QStringLiteral(u"/home/ünï/写真/\U0001F600 x")
                                         << QByteArray(u8R"("/home/ünï/写真/😀 x")");
    QTest::newRow("quote, backslash, controls")
        << QStringLiteral(u"a\"b\\c\u0001d\te\nf\u001f\b\f\r")
        << QByteArray(R"("a\"b\\c\u0001d\te\nf\u001f\b\f\r")");
}

void TestSettings::writtenForm()
{
    QFETCH(QString, dir);
    QFETCH(QByteArray, written);

    Settings settings;
    settings.last_open_dir = dir;
    settings.disclaimer_accepted = true;
    // `written` is decoded because expected_file() takes a QString and encodes it as UTF-8 again,
    // which gives back the same bytes.
    const QByteArray expected = expected_file(QString::fromUtf8(written), 200, 250, 50, true);

    QCOMPARE(settings_text(settings).toUtf8(), QByteArray(expected).replace(EOL, "\n"));

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    QString error;
    QVERIFY(write_settings_file(path, settings, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(read_bytes(path), expected);
}

void TestSettings::emptyFolderIsWrittenAsAppDir()
{
    TempAppDir app;
    Settings settings;
    settings.limits = {1, 2, 3};
    // last_open_dir is left empty on purpose: the text then holds app.path(), the same folder that
    // initial_settings() starts from.
    QCOMPARE(settings_text(settings).toUtf8(),
             expected_file(json_quote(app.path()), 1, 2, 3, false).replace(EOL, "\n"));
    QCOMPARE(initial_settings().last_open_dir, app.path());
    QCOMPARE(settings_file_path(), app.file(QStringLiteral("tessarin_config.json")));
}

void TestSettings::roundTripAndReplace()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    // A longer file with an extra key: the write must replace all of it.
    QVERIFY(write_bytes(path, R"({"extra": ")" + QByteArray(4000, 'x') + R"("})"));

    Settings settings;
    settings.last_open_dir = files.path();
    // The largest and the smallest limits that reading accepts, with a larger tags value, so that
    // neither end is altered on the way out and back.
    settings.limits = {INT_MAX, 1, 9000};
    settings.disclaimer_accepted = true;
    QString error;
    QVERIFY(write_settings_file(path, settings, &error));
    QCOMPARE(read_bytes(path), expected_file(json_quote(files.path()), INT_MAX, 1, 9000, true));

    // The fallback is a plain Settings{}, so values equal to the ones written can only have come
    // from the file.
    const Settings read = read_settings_file(path, Settings{}).settings;
    QCOMPARE(read.last_open_dir, settings.last_open_dir);
    QCOMPARE(read.limits, settings.limits);
    QCOMPARE(read.disclaimer_accepted, true);

    // No temporary file is left beside it.
    QCOMPARE(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tessarin_config.json")});

    // The view's choices are written once they differ from the defaults,
    // and a row height out of range is not taken.
    settings.row_height = 160;
    settings.fewer_tags = 25;
    settings.reopen_last_list = true;
    QVERIFY(write_settings_file(path, settings, &error));
    QVERIFY(read_bytes(path).contains("\"reopen_last_list\": true"));
    const Settings view = read_settings_file(path, Settings{}).settings;
    QCOMPARE(view.row_height, 160);
    QCOMPARE(view.fewer_tags, 25);
    QVERIFY(view.reopen_last_list);
    // The string "true" does not switch the option on; it takes a JSON boolean, as it does for the
    // notice flag.
    QVERIFY(!parse_settings(R"({"reopen_last_list": "true"})", Settings{}).reopen_last_list);
    QCOMPARE(view.limits, settings.limits);
    QCOMPARE(parse_settings(R"({"row_height": 5, "fewer_tags": 0})", Settings{}).row_height,
             Settings::DEFAULT_ROW_HEIGHT);
}

void TestSettings::failedWriteReportsReason_data()
{
    // `blocker`: what stands in the way of a real write ("file": a plain file
    // where the folder should be; "folder": a folder where the file should
    // be); empty for the reason built from the file error given.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("file_error"); // %1 stands for the path
    QTest::newRow("a file where the folder should be") << "file" << QString();
    QTest::newRow("a folder where the file should be") << "folder" << QString();
    QTest::newRow("file error that names the file")
        << QString() << QStringLiteral("Existing file %1 is not writable");
    QTest::newRow("file error without the file") << QString() << QStringLiteral("Access denied");
    QTest::newRow("no file error") << QString() << QString();
}

void TestSettings::failedWriteReportsReason()
{
    QFETCH(QString, blocker);
    QFETCH(QString, file_error);
    // Puts the path into the file error where it has a %1. Calling arg() on a text without a
    // marker would make Qt print a warning, so such a text is returned as it is.
    const auto naming = [&](const QString &path) {
        return file_error.contains(QLatin1String("%1")) ? file_error.arg(path) : file_error;
    };

    QTemporaryDir files;
    QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    QString error;
    if (blocker == QLatin1String("file")) {
        const QString plain = files.filePath(QStringLiteral("plain-file"));
        QVERIFY(write_bytes(plain, "not a folder"));
        // A path below a plain file can never be created, whoever runs the test, so the failure
        // does not depend on permissions, which an administrator would bypass.
        path = plain + QStringLiteral("/tessarin_config.json");
        QVERIFY(!write_settings_file(path, Settings{}, &error));
        QCOMPARE(read_bytes(plain), QByteArray("not a folder"));
        // The error pointer may be null; the failure is then told by the return value alone.
        QVERIFY(!write_settings_file(path, Settings{}, nullptr));
    } else if (blocker == QLatin1String("folder")) {
        QVERIFY(QDir(files.path()).mkdir(QStringLiteral("tessarin_config.json")));
        QVERIFY(!write_settings_file(path, Settings{}, &error));
    } else {
        // No write is tried here: the sentence is built directly from a given file error, so its
        // wording can be checked for errors that are hard to bring about.
        error = settings_write_failure(path, naming(path));
    }

    // One clause that the window goes on from: the file named once, and why.
    const QString native = QDir::toNativeSeparators(path);
    // Exactly once covers both mistakes. "Existing file %1 is not writable" already names the
    // file, so the path must not be added again, while "Access denied" does not, so it must be.
    QVERIFY2(error.count(native) == 1, qPrintable(error));
    if (!file_error.isEmpty()) {
        QVERIFY2(error.count(naming(native)) == 1, qPrintable(error));
    } else if (!blocker.isEmpty()) {
        // It says why: more than the reason that has no file error to give.
        QVERIFY2(error != settings_write_failure(path, QString()), qPrintable(error));
    }
    QVERIFY2(!error.endsWith(QLatin1Char('.')), qPrintable(error));
}

void TestSettings::failedWriteKeepsOldFile_data()
{
#ifdef Q_OS_LINUX
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("flush cut short by a file-size limit")
        << int(Fault::SizeLimit) << qt_error_string(EFBIG);
    QTest::newRow("sync fails") << int(Fault::Sync) << qt_error_string(EIO);
#else
    // Skipping in the _data slot skips the test itself, whose body is empty on these platforms.
    QSKIP("needs a file-size limit and a replaceable fsync to make a write fail");
#endif
}

void TestSettings::failedWriteKeepsOldFile()
{
#ifdef Q_OS_LINUX
    QFETCH(int, fault);
    QFETCH(QString, reason);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    const QByteArray old = "{\"disclaimer_accepted\": true, \"limits\": {\"title\": 5}}";
    QVERIFY(write_bytes(path, old));

    Settings settings;
    settings.last_open_dir = files.path();
    QString error;
    bool written = false;
    {
        // The braces end the fault before any check runs. A failed check leaves the function at
        // once, and a test log going to a file would itself run into the 16-byte limit.
        const InjectedFault injected(static_cast<Fault>(fault));
        written = write_settings_file(path, settings, &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The new text must not reach the real path until it is complete and synced; a write straight
    // into the file would have truncated these bytes. The folder listing after it shows that the
    // failed attempt leaves nothing behind either.
    QCOMPARE(read_bytes(path), old);
    QCOMPARE(QDir(files.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("tessarin_config.json")});

    // With the fault gone the same write goes through.
    QVERIFY2(write_settings_file(path, settings, &error), qPrintable(error));
    QCOMPARE(read_settings_file(path, Settings{}).settings.last_open_dir, files.path());
#endif
}

void TestSettings::damagedFileIsKeptAside_data()
{
    // `entry`: what stands at the settings path: "file" holding `contents`,
    // "zero" (a link to /dev/zero), "fifo", or "dangling" (a link to nothing).
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("accepted");

    const QByteArray accepted = R"({"disclaimer_accepted": true})";
    // Broken only at its end. The notice flag is still found in the damaged text, but title 5 is
    // not taken, since the test expects the initial limits in every row.
    QTest::newRow("cut short, still says accepted")
        << "file" << QByteArray(R"({"limits": {"title": 5}, "disclaimer_accepted": true,)") << true
        << true;
    QTest::newRow("byte-order mark, says accepted") << "file"
                                                    << "\xEF\xBB\xBF" + accepted << true << true;
    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end: 2 control bytes and 7 letters make 9.
    QTest::newRow("garbage") << "file" << QByteArray("\x00\x01garbage", 9) << true << false;
    QTest::newRow("says accepted as a string")
        << "file" << QByteArray(R"({"disclaimer_accepted": "true")") << true << false;
    QTest::newRow("top-level array") << "file" << QByteArray("[1]") << true << false;
    QTest::newRow("empty") << "file" << QByteArray("") << true << false;
    // Blanks pad a good file to the size limit and one byte past it.
    QTest::newRow("exactly 1 MB: read")
        << "file" << accepted + QByteArray(MAX_SETTINGS_BYTES - accepted.size(), ' ') << false
        << true;
    // Too large to be read as settings, but its beginning still says the
    // notice was accepted; the notice is looked for in the first 1 MB alone.
    QTest::newRow("one byte over 1 MB, says accepted")
        << "file" << accepted + QByteArray(MAX_SETTINGS_BYTES - accepted.size() + 1, ' ') << true
        << true;
    // The blanks fill the searched part exactly, so the flag starts at the first byte past it and
    // is not seen.
    QTest::newRow("over 1 MB, says accepted past its first 1 MB")
        << "file" << QByteArray(MAX_SETTINGS_BYTES, ' ') + accepted << true << false;
    // /dev/zero never reaches an end, so a reader that waited for one would not return; the size
    // limit has to stop it.
    QTest::newRow("link to /dev/zero") << "zero" << QByteArray() << true << false;
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. A plain open would hang the start.
    QTest::newRow("named pipe") << "fifo" << QByteArray() << true << false;
    // Something does stand at the path, so this counts as damage, unlike having no file at all.
    QTest::newRow("link to nothing") << "dangling" << QByteArray() << true << false;
}

void TestSettings::damagedFileIsKeptAside()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, contents);
    QFETCH(bool, damaged);
    QFETCH(bool, accepted);

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    const QString copy = path + QStringLiteral(".damaged");
    // A copy from an earlier start, which a new damaged file replaces.
    QVERIFY(write_bytes(copy, "older"));
    // Never created, so a link to it leads nowhere.
    const QString nowhere = files.filePath(QStringLiteral("nowhere"));
    if (entry == QLatin1String("file"))
        QVERIFY(write_bytes(path, contents));
    else if (entry == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (entry == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(nowhere, path));

    Settings initial;
    initial.last_open_dir = INITIAL_DIR;
    // Unlike read_settings_file(), this also acts on damage: it moves what stands at the path to
    // the .damaged name, writes the settings in force in its place and words the warning.
    const SettingsLoad load = load_settings_file(path, initial);

    QCOMPARE(load.settings.disclaimer_accepted, accepted);
    QCOMPARE(load.settings.limits, initial.limits);
    QVERIFY(load.writable);
    QCOMPARE(damaged_settings_path(path), copy);
    // A good file is left byte for byte as it was, and the copy kept from an earlier start is not
    // touched.
    if (!damaged) {
        QVERIFY2(load.warning.isEmpty(), qPrintable(load.warning));
        QCOMPARE(read_bytes(path), contents);
        QCOMPARE(read_bytes(copy), QByteArray("older"));
        return;
    }
    // What stood at the path is kept as it was, in place of the older copy.
    const QFileInfo kept(copy);
    if (entry == QLatin1String("file")) {
        QCOMPARE(read_bytes(copy), contents);
    } else if (entry == QLatin1String("fifo")) {
        // lstat looks at the entry itself without opening it, so the check does not block on the
        // pipe.
        struct stat status {
        };
        QCOMPARE(::lstat(QFile::encodeName(copy).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    } else {
        // The link itself must have been moved, not a copy of what it leads to, which for
        // /dev/zero would have no end.
        QVERIFY(kept.isSymLink());
        QCOMPARE(kept.symLinkTarget(),
                 entry == QLatin1String("zero") ? QStringLiteral("/dev/zero") : nowhere);
    }
    // The settings in force take its place, the notice flag with them, so the
    // next start asks again only when nothing said it was accepted.
    QCOMPARE(read_bytes(path), expected_file(json_quote(INITIAL_DIR), 200, 250, 50, accepted));
    // The warning names the file, says why and names the copy.
    QVERIFY2(load.warning.contains(QDir::toNativeSeparators(path) + QLatin1Char(' ')),
             qPrintable(load.warning));
    QVERIFY2(load.warning.contains(QDir::toNativeSeparators(copy)), qPrintable(load.warning));
    // Reading the kept copy finds the same damage as the first read did, which gives the reason
    // the warning has to contain without repeating its wording here.
    QVERIFY2(load.warning.contains(read_settings_file(copy, initial).damage),
             qPrintable(load.warning));
}

void TestSettings::folderIsLeftAlone()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("tessarin_config.json")));
    // A file inside shows whether the folder was emptied or replaced, which its mere existence
    // would not.
    QVERIFY(write_bytes(path + QStringLiteral("/inside"), "someone's"));

    Settings initial;
    initial.last_open_dir = INITIAL_DIR;
    const SettingsLoad load = load_settings_file(path, initial);

    QCOMPARE(load.settings.last_open_dir, INITIAL_DIR);
    QVERIFY(!load.settings.disclaimer_accepted);
    // Nothing is moved or written: the first write fails and says so, as any
    // failed write does.
    QVERIFY(load.warning.isEmpty());
    QCOMPARE(read_bytes(path + QStringLiteral("/inside")), QByteArray("someone's"));
    // A folder is not treated as a damaged file, so no copy appears. It is the later write that
    // reports the problem.
    QVERIFY(!QFileInfo::exists(damaged_settings_path(path)));
    QString error;
    QVERIFY(!write_settings_file(path, load.settings, &error));
    QVERIFY2(error.contains(QStringLiteral("folder")), qPrintable(error));
    QCOMPARE(read_bytes(path + QStringLiteral("/inside")), QByteArray("someone's"));
}

void TestSettings::damagedFileThatCannotBeKeptStays()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    const QString copy = damaged_settings_path(path);
    // A folder by the copy's name, which a file cannot replace.
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("tessarin_config.json.damaged")));
    QVERIFY(write_bytes(copy + QStringLiteral("/inside"), "x"));
    QVERIFY(write_bytes(path, "{\"disclaimer_accepted\": true"));

    const SettingsLoad load = load_settings_file(path, Settings{});

    // With no copy kept, the file at the path is the last one holding the user's values. writable
    // tells the caller that it must not be written over.
    QVERIFY(!load.writable);
    // It still says the notice was accepted, so the notice does not come back.
    QVERIFY(load.settings.disclaimer_accepted);
    QCOMPARE(read_bytes(path), QByteArray("{\"disclaimer_accepted\": true"));
    QCOMPARE(read_bytes(copy + QStringLiteral("/inside")), QByteArray("x"));
    // The copy's path begins with the file's own path, so a plain search would find the first
    // inside the second. The blank after the path makes sure the file itself is named.
    QVERIFY2(load.warning.contains(QDir::toNativeSeparators(path) + QLatin1Char(' ')) &&
                 load.warning.contains(QDir::toNativeSeparators(copy)) &&
                 load.warning.contains(QStringLiteral("could not be kept")),
             qPrintable(load.warning));
}

void TestSettings::listOrderAndCsvFolderRoundTrip_data()
{
    QTest::addColumn<SortKey>("sort");
    QTest::addColumn<Qt::SortOrder>("order");
    // What the file holds for them; empty: nothing, the defaults.
    QTest::addColumn<QByteArray>("written");
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    // Defaults add nothing to the file, so this row compares the whole text with expected_file(),
    // which has no sort keys.
    QTest::newRow("file name, the default") << SortKey::FileName << up << QByteArray();
    QTest::newRow("file name, down")
        << SortKey::FileName << down << QByteArray(R"("sort_descending": true)");
    QTest::newRow("list order") << SortKey::ListOrder << up
                                << QByteArray(R"("sort": "list_order")");
    QTest::newRow("folder") << SortKey::Folder << up << QByteArray(R"("sort": "folder")");
    // Only the sort name is looked for in the bytes; the descending order is covered by reading
    // the file back.
    QTest::newRow("title, down") << SortKey::Title << down << QByteArray(R"("sort": "title")");
    QTest::newRow("description") << SortKey::Description << up
                                 << QByteArray(R"("sort": "description")");
    QTest::newRow("tags") << SortKey::TagCount << up << QByteArray(R"("sort": "tag_count")");
    QTest::newRow("unsaved first")
        << SortKey::UnsavedFirst << down << QByteArray(R"("sort": "unsaved_first")");
}

void TestSettings::listOrderAndCsvFolderRoundTrip()
{
    QFETCH(SortKey, sort);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QByteArray, written);

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("tessarin_config.json"));
    Settings settings;
    settings.last_open_dir = files.path();
    settings.sort = sort;
    settings.sort_order = order;
    QString error;
    QVERIFY(write_settings_file(path, settings, &error));
    const QByteArray bytes = read_bytes(path);
    if (written.isEmpty())
        QCOMPARE(bytes, expected_file(json_quote(files.path()), 200, 250, 50, false));
    else
        QVERIFY2(bytes.contains(written), bytes.constData());
    const Settings read = read_settings_file(path, Settings{}).settings;
    QCOMPARE(read.sort, sort);
    QCOMPARE(read.sort_order, order);
    QVERIFY(read.csv_dir.isEmpty());

    // The CSV folder beside it, and the images' folder stays its own.
    const QString csvs = files.filePath(QStringLiteral("csv files"));
    QVERIFY(QDir(files.path()).mkdir(QStringLiteral("csv files")));
    settings.csv_dir = csvs;
    QVERIFY(write_settings_file(path, settings, &error));
    const Settings again = read_settings_file(path, Settings{}).settings;
    QCOMPARE(again.csv_dir, csvs);
    // The two folders are stored under separate keys: setting the CSV folder must not move the one
    // for images.
    QCOMPARE(again.last_open_dir, files.path());
    QCOMPARE(again.sort, sort);

    // A name the program does not know, or a value of the wrong kind, is the default.
    const Settings odd = parse_settings(
        R"({"sort": "colour", "sort_descending": "yes", "csv_dir": "/no/such/folder"})",
        Settings{});
    // Three refusals in one text: an unknown sort name, a string where a boolean belongs, and a
    // CSV folder that does not exist, which becomes empty.
    QCOMPARE(odd.sort, SortKey::FileName);
    QCOMPARE(odd.sort_order, Qt::AscendingOrder);
    QVERIFY(odd.csv_dir.isEmpty());
}

void TestSettings::dialogFolder_data()
{
    // Folders by name: "app", "photos", "pictures" exist under a temporary
    // folder, "gone" does not; "" is none.
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("defaults");
    // The folder opened; "home" for the home folder.
    QTest::addColumn<QString>("opened");
    QTest::newRow("a folder remembered") << "photos" << QStringList{"pictures"} << "photos";
    QTest::newRow("nothing remembered") << "" << QStringList{"pictures"} << "pictures";
    // An empty folder is written as the application folder, so finding that one remembered means
    // that the user has not chosen yet, and the defaults apply.
    QTest::newRow("the application folder, as the file holds at first")
        << "app" << QStringList{"pictures"} << "pictures";
    QTest::newRow("a folder since removed") << "gone" << QStringList{"pictures"} << "pictures";
    // Neither default is usable, one missing and one empty, so the home folder is the last resort.
    QTest::newRow("no Pictures folder") << "" << QStringList{"gone", ""} << "home";
    QTest::newRow("the first default that exists")
        << "" << QStringList{"gone", "pictures"} << "pictures";
}

void TestSettings::dialogFolder()
{
    QFETCH(QString, remembered);
    QFETCH(QStringList, defaults);
    QFETCH(QString, opened);

    QTemporaryDir base;
    for (const char *name : {"app", "photos", "pictures"})
        QVERIFY(QDir(base.path()).mkdir(QLatin1String(name)));
    // An empty name must stay empty. Passed to filePath() it would give the base folder, which
    // exists and would be taken as a real choice.
    const auto folder = [&base](const QString &name) {
        return name.isEmpty() ? QString() : base.filePath(name);
    };
    QStringList default_folders;
    for (const QString &name : std::as_const(defaults))
        default_folders << folder(name);
    // Both sides are brought to native separators, so a difference in slashes alone does not fail
    // the comparison.
    const QString expected = opened == QLatin1String("home")
                                 ? QDir::toNativeSeparators(QDir::homePath())
                                 : QDir::toNativeSeparators(folder(opened));
    QCOMPARE(QDir::toNativeSeparators(
                 dialog_folder(folder(remembered), folder(QStringLiteral("app")), default_folders)),
             expected);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
