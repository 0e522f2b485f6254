// The intake and save jobs through ExifTool sessions: the same records and
// byte-identical files as one process per run, awkward paths, and an
// ExifTool that hangs.
#include "app/intakejob.h"
#include "app/tessarinwindow.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"
#include "metadata/unchangedcheck.h"
#include "support/fakesession.h"
#include "support/gatedexiftool.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowlist.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/thumbnailloader.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <QTimer>

#include <sys/stat.h>

#include <algorithm>

namespace {
// Puts the real process runner back when a test that replaced it ends.
struct RunnerRestorer {
    ~RunnerRestorer() { set_process_runner({}); }
};

QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What shows that a file was written: ExifTool replaces it with a new file,
// which has an inode of its own, and sets its modification time.
struct FileState {
    ino_t inode = 0;
    timespec modified = {};
    QByteArray bytes;
    bool operator==(const FileState &other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
    }
};

FileState state_of(const QString &path)
{
    FileState state;
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        state.inode = info.st_ino;
        state.modified = info.st_mtim;
    }
    state.bytes = bytes_of(path);
    return state;
}

// The system ExifTool behind a wrapper that notes each session it is started as.
QString wrapped_exiftool(TempAppDir &app_dir)
{
    return app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"),
                                "#!/bin/sh\n[ \"$1\" = -stay_open ] && echo session >> \"" +
                                    app_dir.file(QStringLiteral("sessions.log")).toUtf8() +
                                    "\"\nexec " + system_exiftool().toUtf8() + " \"$@\"\n");
}

int sessions_started(const TempAppDir &app_dir)
{
    return int(bytes_of(app_dir.file(QStringLiteral("sessions.log"))).count('\n'));
}

// What a pass showed of each row and what it learned for saving.
QString row_text(const RowData &row)
{
    const ShownValues shown = shown_in(row);
    return QStringList{shown.title,
                       shown.description,
                       shown.tags.join(QLatin1Char(',')),
                       row.facts.unread ? "unread" : "read",
                       row.facts.legacy_iptc ? "legacy" : "utf8",
                       row.facts.title_tags.join(QLatin1Char(',')),
                       row.facts.description_tags.join(QLatin1Char(','))}
        .join(QLatin1Char('|'));
}

struct PassOutcome {
    QStringList rows;
    QStringList messages;
};

// Adds the files, edits every other row, saves, and gives what the window showed.
// Each pass runs one session, so that the sessions started count the passes.
PassOutcome add_edit_save(const QStringList &paths)
{
    PassOutcome outcome;
    TessarinWindow window;
    window.sessions = 1;
    collect_messages(outcome.messages, &window);
    add_files_and_wait(window, paths);
    for (const RowData &row : window.rows())
        outcome.rows << row_text(row);
    for (int i = 0; i < int(window.rows().size()); i += 2) {
        const RowWidgets &row = window.table->show_row(i);
        row.title->setPlainText(QStringLiteral("Neu – 新しい 😀"));
        row.tags->setPlainText(QStringLiteral("eins, zwei; drei"));
    }
    save_and_wait(window);
    return outcome;
}

// The system ExifTool as the program's, behind a wrapper that notes the
// first argument of every start in "calls.log".
QString noted_exiftool(TempAppDir &app_dir)
{
    const QString calls = app_dir.file(QStringLiteral("calls.log"));
    app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"),
                         "#!/bin/sh\necho \"$1\" >> \"" + calls.toUtf8() + "\"\nexec " +
                             system_exiftool().toUtf8() + " \"$@\"\n");
    return calls;
}

// A record's fields and values as text, "SourceFile" and the file type left
// out, in sorted order (the check takes a record as a set of fields), so two
// records compare whole.
QStringList fields_of(const ExifRecord &record)
{
    const std::function<QString(const JsonValue &)> text = [&text](const JsonValue &value) {
        if (value.is_array()) {
            QStringList items;
            for (const JsonValue &item : value.items())
                items << text(item);
            return QLatin1Char('[') + items.join(QLatin1Char('|')) + QLatin1Char(']');
        }
        return value.text() + (value.is_number() ? QStringLiteral("#") : QString());
    };
    QStringList fields;
    for (const JsonMember &member : record.members()) {
        if (member.key != QLatin1String("SourceFile") &&
            member.key != QLatin1String("File:FileType"))
            fields << member.key + QLatin1Char('=') + text(member.value);
    }
    fields.sort();
    return fields;
}

// Calls its function on every event of the application while it lives.
class EventProbe final : public QObject
{
public:
    explicit EventProbe(std::function<void()> look)
        : m_look(std::move(look))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        m_look();
        return false;
    }

private:
    std::function<void()> m_look;
};

// The fixture files: one of each format, holding text the program reads.
QStringList write_fixtures(const QString &folder)
{
    QStringList paths;
    for (const char *suffix : {"jpg", "png", "tif", "webp"}) {
        const QString path = folder + QStringLiteral("/photo.") + QLatin1String(suffix);
        if (!write_test_image(path))
            return {};
        run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Été à Zürich",
                             "-XMP-dc:Description=Zwei\nZeilen", "-XMP-dc:Subject=alt",
                             "-XMP-dc:Title-de=Sommer", "-XPTitle=Fenster", path});
        paths << path;
    }
    // A JPEG whose IPTC is in a legacy code page, which saving converts.
    const QString legacy = folder + QStringLiteral("/legacy.jpg");
    if (!write_test_image(legacy))
        return {};
    run_system_exiftool({"-overwrite_original", "-charset", "iptc=Latin", "-IPTC:ObjectName=Café",
                         "-IPTC:Keywords=Crème", legacy});
    return paths << legacy;
}
} // namespace

class TestSessionPass final : public QObject
{
    Q_OBJECT

private slots:
    void sameRecordsAndFilesAsSeparateRuns();
    void awkwardPathsReadAndSave();
    void hungExifToolEndsTheReadingEarly();
    void hungExifToolDuringIntakeIsToldAndEndsThePass();
    void readingProgressNeverGoesBack_data();
    void readingProgressNeverGoesBack();
    void percentageOnlyGoesForward();
    void secondSaveTouchesNoFile();
    void savedFilesNeedNoExifToolUntilChanged();
    void probesAskThePassSession();
    void readingFindsWhatTheCheckWouldRead();
    void windowKeepsTurningDuringSlowRead();
    void closeRequestIsAnsweredDuringSlowRead();
};

void TestSessionPass::sameRecordsAndFilesAsSeparateRuns()
{
    TempAppDir app_dir;
    const QString exiftool = wrapped_exiftool(app_dir);
    QTemporaryDir photos;
    QVERIFY(QDir(photos.path()).mkpath(QStringLiteral("session")));
    QVERIFY(QDir(photos.path()).mkpath(QStringLiteral("runs")));
    const QStringList in_session = write_fixtures(photos.filePath(QStringLiteral("session")));
    const QStringList in_runs = write_fixtures(photos.filePath(QStringLiteral("runs")));
    QCOMPARE(in_session.size(), 5);
    QCOMPARE(in_runs.size(), 5);

    // Every read run answers alike in both ways.
    {
        ExifToolSession session(exiftool);
        QVERIFY(session.start());
        for (const QString &path : in_session) {
            for (int run = 0; run < 3; ++run) {
                QStringList lines;
                for (const QString &argument : ExifToolReader::run_arguments(run, {}, path))
                    lines << SaveArguments::argument_line(argument);
                ProcessRequest request;
                request.program = exiftool;
                request.arguments = ExifToolReader::run_arguments(
                    run, {QStringLiteral("-charset"), QStringLiteral("filename=UTF8")}, path);
                QCOMPARE(session.execute(lines, 600000).standard_output,
                         run_qprocess(request).standard_output);
            }
        }
    }

    const int before = sessions_started(app_dir);
    const PassOutcome through_session = add_edit_save(in_session);
    QCOMPARE(sessions_started(app_dir), before + 2); // one for intake, one for save
    PassOutcome through_runs;
    {
        // A runner of its own keeps every run a process of its own.
        RunnerRestorer restorer;
        set_process_runner(run_qprocess);
        through_runs = add_edit_save(in_runs);
    }
    QCOMPARE(sessions_started(app_dir), before + 2);

    QCOMPARE(through_session.rows, through_runs.rows);
    QCOMPARE(through_session.messages, through_runs.messages);
    QCOMPARE(through_session.messages.size(), 1);
    QVERIFY2(through_session.messages[0].startsWith(QStringLiteral("Save|")),
             qPrintable(through_session.messages[0]));
    for (int i = 0; i < in_session.size(); ++i) {
        const QByteArray written = bytes_of(in_session[i]);
        QVERIFY(!written.isEmpty());
        QVERIFY2(written == bytes_of(in_runs[i]), qPrintable(in_session[i]));
    }
}

void TestSessionPass::awkwardPathsReadAndSave()
{
    TempAppDir app_dir;
    wrapped_exiftool(app_dir);
    QTemporaryDir photos;
    QStringList paths;
    for (const QString &name : {QStringLiteral("with space.jpg"), QStringLiteral("-dash.jpg"),
                                QStringLiteral("Фото é.jpg"), QStringLiteral("line\nbreak.jpg"),
                                QStringLiteral("cost$HOME.jpg"), QStringLiteral("at@home.jpg")}) {
        paths << photos.filePath(name);
        QVERIFY(write_test_image(paths.last()));
        run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Before", paths.last()});
    }
    TessarinWindow window;
    // One session per pass: every path goes through the same session.
    window.sessions = 1;
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));
    for (int i = 0; i < int(window.rows().size()); ++i) {
        const RowData &data = window.rows()[std::size_t(i)];
        QVERIFY2(!data.facts.unread, qPrintable(data.path));
        const RowWidgets &row = window.table->show_row(i);
        QCOMPARE(row.title->toPlainText(), QStringLiteral("Before"));
        row.title->setPlainText(QStringLiteral("After"));
    }
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QCOMPARE(sessions_started(app_dir), 2);
    for (const QString &path : paths)
        QCOMPARE(run_system_exiftool({"-XMP-dc:Title", "-s3", path}), QStringLiteral("After\n"));
}

void TestSessionPass::hungExifToolEndsTheReadingEarly()
{
    // Answers its version, then never finishes a read.
    TempAppDir app_dir;
    const QString fake = app_dir.write_script(QStringLiteral("fake"), fake_session_script());
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << photos.filePath(QStringLiteral("f%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last()));
    }
    ExifToolSession session(fake);
    QVERIFY(session.start());
    ReadContext reading;
    reading.session = &session;
    // It never answers, so any limit shows the same.
    reading.timeout_ms = 200;
    // As the intake's workers do: no file is tried once the reading gave up.
    int records = 0;
    for (const QString &path : paths) {
        if (reading.ended())
            break;
        records += ExifToolReader::_read_single_metadata(fake, path, &reading).members().size();
    }
    QCOMPARE(records, 0);
    QVERIFY(reading.gave_up());
    QCOMPARE(reading.timeouts, ReadContext::MAX_TIMEOUTS);
    // The three runs of the first file, each in a session of its own; no
    // other file was tried.
    QCOMPARE(session.starts(), ReadContext::MAX_TIMEOUTS);
}

void TestSessionPass::hungExifToolDuringIntakeIsToldAndEndsThePass()
{
    TempAppDir app_dir;
    app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), fake_session_script());
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << photos.filePath(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    // The fake never answers a read, so the limit only sets how long the
    // test takes; the pass ends after the same three time-outs at any limit,
    // counted over all its sessions.
    window.time_limits.read_ms = 200;
    add_files_and_wait(window, paths);

    QVERIFY(!window.pass_running());
    QCOMPARE(window.rows().size(), std::size_t(20));
    for (const RowData &row : window.rows())
        QVERIFY(row.facts.unread);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral(
                 "Some files not read|ExifTool stopped answering: 3 reads ran past their time "
                 "limit, so Tessarin stopped reading.")),
             qPrintable(messages[0]));
    QVERIFY(messages[0].contains(paths[0]));
    QVERIFY(messages[0].contains(QStringLiteral("more files were not read.")));
}

void TestSessionPass::readingProgressNeverGoesBack_data()
{
    QTest::addColumn<int>("sessions");
    QTest::newRow("one session") << 1;
    // Files then end out of order, while rows come in list order.
    QTest::newRow("three sessions") << 3;
}

void TestSessionPass::readingProgressNeverGoesBack()
{
    QFETCH(int, sessions);
    // No session starts and every run gives nothing: each file is tried by
    // every read run, and only a file done is told.
    TempAppDir app_dir;
    const QString fake = app_dir.write_script(
        QStringLiteral("fake"), "#!/bin/sh\n[ \"$1\" = -ver ] && echo 12.57\nexit 0\n");
    QTemporaryDir photos;
    QStringList paths;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths << photos.filePath(QLatin1String(name));
        QVERIFY(write_test_image(paths.last()));
    }
    RowList rows;
    ThumbnailLoader thumbnails(rows);
    IntakeSetup setup;
    setup.paths = paths;
    setup.cached_exiftool = fake;
    setup.sessions = sessions;
    IntakeJob job(rows, thumbnails, setup);
    QList<int> told;
    connect(&job, &IntakeJob::progress, &job, [&told](int done) { told << done; });
    bool finished = false;
    connect(&job, &IntakeJob::finished, &job, [&finished] { finished = true; });
    job.start();
    wait_until([&finished] { return finished; });

    QVERIFY(job.nothing_read());
    QCOMPARE(rows.size(), 3);
    QVERIFY(!told.isEmpty());
    // Strictly rising: the same as its sorted copy without repeats.
    QList<int> rising = told;
    std::sort(rising.begin(), rising.end());
    rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
    QCOMPARE(told, rising);
    QCOMPARE(told.last(), 3);
}

void TestSessionPass::percentageOnlyGoesForward()
{
    // Each read waits until the test lets it go, on a turn of the spinner.
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    QStringList paths;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths << photos.filePath(QLatin1String(name));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    // One session reads the files one at a time, in list order, so each read
    // waiting at the gate is the next file's.
    window.sessions = 1;
    window.show();
    // The count shown each time a read waits, and on every event of the pass.
    QList<int> at_reads;
    connect(window.spinner_timer, &QTimer::timeout, &window, [&] {
        // A read let go may not have ended yet: the next one waits when the
        // count has moved on.
        if (!exiftool.read_waits() ||
            (!at_reads.isEmpty() && window.loading_index() <= at_reads.last()))
            return;
        at_reads << window.loading_index();
        QVERIFY(exiftool.let_go());
    });
    QList<int> seen;
    QString last_shown;
    EventProbe probe([&] {
        if (window.pass_running() && (seen.isEmpty() || seen.last() != window.loading_index())) {
            seen << window.loading_index();
            last_shown = window.loading_percent->text();
        }
    });
    add_files_and_wait(window, paths);

    // Three files: the count is of files done, 0 to 3 once.
    QCOMPARE(at_reads, QList<int>({0, 1, 2}));
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), 3);
    QCOMPARE(last_shown, QStringLiteral("3 of 3"));
    QCOMPARE(window.rows().size(), std::size_t(3));
}

void TestSessionPass::secondSaveTouchesNoFile()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (const char *suffix : {"jpg", "png", "tif", "webp"}) {
        paths << photos.filePath(QStringLiteral("photo.") + QLatin1String(suffix));
        QVERIFY(write_test_image(paths.last()));
        run_system_exiftool({"-overwrite_original", "-XMP-dc:Title-de=Sommer",
                             "-XMP-photoshop:Headline=Kopf", paths.last()});
    }
    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));
    for (int i = 0; i < int(window.rows().size()); ++i) {
        const RowWidgets &row = window.table->show_row(i);
        row.title->setPlainText(QStringLiteral("Été"));
        row.description->setPlainText(QStringLiteral("Zwei\nZeilen"));
        row.tags->setPlainText(QStringLiteral("eins, zwei"));
    }
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    std::vector<FileState> first;
    for (const QString &path : paths)
        first.push_back(state_of(path));

    messages.clear();
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    for (int i = 0; i < paths.size(); ++i)
        QVERIFY2(state_of(paths[i]) == first[std::size_t(i)], qPrintable(paths[i]));

    // One edit is written, and only to its own file.
    window.table->show_row(1).tags->setPlainText(QStringLiteral("eins, drei"));
    save_and_wait(window);
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(state_of(paths[i]) == first[std::size_t(i)], i != 1);
}

void TestSessionPass::savedFilesNeedNoExifToolUntilChanged()
{
    // The system ExifTool behind a wrapper that notes every start.
    TempAppDir app_dir;
    const QString calls = noted_exiftool(app_dir);
    const auto starts = [&calls] { return bytes_of(calls).count('\n'); };
    QTemporaryDir photos;
    const QStringList paths{photos.filePath(QStringLiteral("a.jpg")),
                            photos.filePath(QStringLiteral("b.jpg"))};
    for (const QString &path : paths)
        QVERIFY(write_test_image(path));

    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    // The start-up search runs ExifTool off the interface thread: its runs
    // must not fall between two counts.
    wait_for_exiftool_check(window);
    add_files_and_wait(window, paths);
    for (int i = 0; i < int(window.rows().size()); ++i)
        window.table->show_row(i).title->setPlainText(QStringLiteral("Gesehen"));
    save_and_wait(window);
    const FileState saved_b = state_of(paths[1]);

    // Nothing changed: no file is touched and ExifTool is not even looked for.
    const qsizetype after_first = starts();
    save_and_wait(window);
    QCOMPARE(starts(), after_first);

    // Another program changes one file: the next Save puts the row's value
    // back into it, and still leaves the other one alone.
    run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Anders", paths[0]});
    save_and_wait(window);
    QVERIFY(starts() > after_first);
    QCOMPARE(run_system_exiftool({"-s3", "-XMP-dc:Title", paths[0]}).trimmed(),
             QStringLiteral("Gesehen"));
    QVERIFY(state_of(paths[1]) == saved_b);
    QCOMPARE(messages, QStringList(3, QStringLiteral("Save|Metadata saved successfully.")));

    // A window that never saved these files knows from their reading that
    // they hold its values: its Save runs no ExifTool and touches nothing.
    TessarinWindow fresh;
    collect_messages(messages, &fresh);
    wait_for_exiftool_check(fresh);
    add_files_and_wait(fresh, paths);
    const FileState before_a = state_of(paths[0]);
    const qsizetype after_reading = starts();
    save_and_wait(fresh);
    QCOMPARE(starts(), after_reading);
    QVERIFY(state_of(paths[0]) == before_a);
    QVERIFY(state_of(paths[1]) == saved_b);

    // Changed by another program after the reading, a file is asked again,
    // and gets the value its row shows back.
    run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Anders", paths[0]});
    save_and_wait(fresh);
    QCOMPARE(run_system_exiftool({"-s3", "-XMP-dc:Title", paths[0]}).trimmed(),
             QStringLiteral("Gesehen"));
    QVERIFY(state_of(paths[1]) == saved_b);
}

void TestSessionPass::probesAskThePassSession()
{
    // Each pass of one session starts the system ExifTool once: the probes
    // go to the session that then reads or writes.
    TempAppDir app_dir;
    const QString calls = noted_exiftool(app_dir);
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(path));
    TessarinWindow window;
    window.sessions = 1;
    QStringList messages;
    collect_messages(messages, &window);
    // The window's status label was probed on its own when it opened, off
    // the interface thread.
    wait_for_exiftool_check(window);
    const qsizetype at_start = bytes_of(calls).size();
    add_files_and_wait(window, {path});
    window.table->show_row(0).title->setPlainText(QStringLiteral("Eins"));
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QCOMPARE(QString::fromUtf8(bytes_of(calls).mid(at_start)),
             QStringLiteral("-stay_open\n-stay_open\n"));

    // A session that refuses the write probe is no working ExifTool.
    TempAppDir refusing;
    refusing.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), fake_session_script());
    QFile refuse(refusing.file(QStringLiteral("tools/exiftool/refuse_writes")));
    QVERIFY(refuse.open(QIODevice::WriteOnly));
    std::unique_ptr<ExifToolSession> session;
    QCOMPARE(ExifToolLocator::find_with_session(std::nullopt, session), std::nullopt);
    QVERIFY(!session);
    refuse.remove();
    QVERIFY(ExifToolLocator::find_with_session(std::nullopt, session).has_value());
    QVERIFY(session);
}

void TestSessionPass::readingFindsWhatTheCheckWouldRead()
{
    // The reading's first run stands in for the read before a write, so what
    // it keeps of a file must be exactly what that read gives.
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths = write_fixtures(photos.path());
    QVERIFY(!paths.isEmpty());
    const QString headline = photos.filePath(QStringLiteral("headline.jpg"));
    QVERIFY(write_test_image(headline));
    run_system_exiftool({"-overwrite_original", "-XMP-photoshop:Headline=Kopf",
                         "-IPTC:Headline=Kopf", "-XMP-dc:Description-fr=Deux", "-IPTC:Keywords=a",
                         "-IPTC:Keywords=b", "-XPKeywords=a;b", "-IFD1:XPTitle=Vorschau",
                         headline});
    const QString bare = photos.filePath(QStringLiteral("bare.png"));
    QVERIFY(write_test_image(bare));
    paths << headline << bare;

    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));
    for (const RowData &row : window.rows()) {
        QVERIFY2(row.facts.held_known, qPrintable(row.path));
        const ExifRecord checked = ExifToolReader::_parse_exiftool_json(
            run_system_exiftool(UnchangedCheck::read_arguments(row.facts, row.path)));
        QVERIFY(checked.find(QStringLiteral("SourceFile")));
        QCOMPARE(fields_of(row.facts.held), fields_of(checked));
    }
}

void TestSessionPass::windowKeepsTurningDuringSlowRead()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));

    TessarinWindow window;
    window.show();
    QStringList messages;
    collect_messages(messages, &window);
    // The read waits until the spinner, turning on the window's own timer,
    // finds it waiting and lets it go: without events during the read, the
    // spinner would not turn and the read would not end.
    int angle_when_opened = -1;
    bool pass_when_opened = false;
    connect(window.spinner_timer, &QTimer::timeout, &window, [&] {
        if (angle_when_opened >= 0 || !exiftool.read_waits())
            return;
        angle_when_opened = window.spinner_angle();
        pass_when_opened = window.pass_running();
        QVERIFY(exiftool.let_go());
    });
    add_files_and_wait(window, {jpg});
    QVERIFY(pass_when_opened);
    QVERIFY(angle_when_opened > 0);
    QCOMPARE(window.rows().size(), std::size_t(1));
    QVERIFY(!window.rows()[0].facts.unread);
    QCOMPARE(window.table->show_row(0).title->toPlainText(), QStringLiteral("Gated"));
    QVERIFY(messages.isEmpty());
}

void TestSessionPass::closeRequestIsAnsweredDuringSlowRead()
{
    GatedExifTool exiftool;
    QVERIFY(exiftool.ready);
    QTemporaryDir photos;
    const QStringList paths{photos.filePath(QStringLiteral("a.jpg")),
                            photos.filePath(QStringLiteral("b.jpg"))};
    for (const QString &path : paths)
        QVERIFY(write_test_image(path));

    TessarinWindow window;
    // One session: the first file is the one in progress, the second never starts.
    window.sessions = 1;
    window.show();
    QStringList messages;
    // While the first read waits, the window is asked to close: it asks
    // back at once, and the answer stops the pass after the file in
    // progress; the window stays until the pass has ended, then closes
    // without asking again.
    bool asked = false;
    bool shown_after_answer = false;
    connect(window.spinner_timer, &QTimer::timeout, &window, [&] {
        if (asked || !exiftool.read_waits())
            return;
        asked = true;
        when_modal(
            window,
            [&messages](QWidget *box) {
                messages << box->windowTitle() + QLatin1Char('|') +
                                qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
            },
            ModalAnswers::Every);
        window.close();
        shown_after_answer = window.isVisible() && window.pass_running();
        QVERIFY(exiftool.let_go());
    });
    add_files_and_wait(window, paths);
    QVERIFY(asked);
    QVERIFY(shown_after_answer);
    QCOMPARE(messages, QStringList{"Confirm Exit|Files are being added. Stop and close the app?"});
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(window.rows()[0].path, QFileInfo(paths[0]).canonicalFilePath());
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(TestSessionPass)
#include "tst_sessionpass.moc"
