// The intake and save jobs through ExifTool sessions: the same records and
// byte-identical files as one process per run, awkward paths, and the probes
// that go to the pass's session.
#include "app/tessarinwindow.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/jsonvalue.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"
#include "support/fakesession.h"
#include "support/fixturewriter.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <future>
#include <vector>

namespace {
// Puts the real process runner back when a test that replaced it ends.
struct RunnerRestorer {
    ~RunnerRestorer() { set_process_runner({}); }
};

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
        const RowWidgets &row = window.ui().table->show_row(i);
        row.title->setPlainText(QStringLiteral("Neu – 新しい 😀"));
        row.tags->setPlainText(QStringLiteral("eins, zwei; drei"));
    }
    save_and_wait(window);
    return outcome;
}
} // namespace

class TestSessionPass final : public QObject
{
    Q_OBJECT

private slots:
    void sameRecordsAndFilesAsSeparateRuns();
    void awkwardPathsReadAndSave();
    void probesAskThePassSession();
};

void TestSessionPass::sameRecordsAndFilesAsSeparateRuns()
{
    TempAppDir app_dir;
    const QString exiftool = wrapped_exiftool(app_dir);
    QTemporaryDir photos;
    QVERIFY(QDir(photos.path()).mkpath(QStringLiteral("session")));
    QVERIFY(QDir(photos.path()).mkpath(QStringLiteral("runs")));
    FixtureWriter fixtures;
    const QStringList in_session =
        fixtures.add_described(photos.filePath(QStringLiteral("session")));
    const QStringList in_runs = fixtures.add_described(photos.filePath(QStringLiteral("runs")));
    const QString failed = fixtures.write();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The last read run reports the file's access time, which file systems
    // mostly move on only at the first read after a change: each file is read
    // once here, so that the reads below, in whatever order, see the same time.
    for (const QString &path : in_session)
        QVERIFY(!bytes_of(path).isEmpty());

    // Every read run answers alike in both ways.
    {
        ExifToolSession session(exiftool);
        QVERIFY(session.start());
        // The separate runs, each a process of its own whatever the order, all
        // start at once: one after another they would spend most of the test
        // waiting for ExifTool to start.
        std::vector<std::future<ProcessResult>> separate;
        for (const QString &path : in_session) {
            for (int run = 0; run < 3; ++run) {
                ProcessRequest request;
                request.program = exiftool;
                request.arguments = ExifToolReader::run_arguments(
                    run, {QStringLiteral("-charset"), QStringLiteral("filename=UTF8")}, path);
                separate.push_back(std::async(std::launch::async, run_qprocess, request));
            }
        }
        for (int i = 0; i < in_session.size(); ++i) {
            for (int run = 0; run < 3; ++run) {
                QStringList lines;
                for (const QString &argument :
                     ExifToolReader::run_arguments(run, {}, in_session[i]))
                    lines << SaveArguments::argument_line(argument);
                QCOMPARE(session.execute(lines, 600000).standard_output,
                         separate[std::size_t(i * 3 + run)].get().standard_output);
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
                                QStringLiteral("cost$HOME.jpg"), QStringLiteral("at@home.jpg")})
        paths << photos.filePath(name);
    FixtureWriter fixtures;
    fixtures.add(paths, {"-XMP-dc:Title=Before"});
    const QString failed = fixtures.write();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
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
        const RowWidgets &row = window.ui().table->show_row(i);
        QCOMPARE(row.title->toPlainText(), QStringLiteral("Before"));
        row.title->setPlainText(QStringLiteral("After"));
    }
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QCOMPARE(sessions_started(app_dir), 2);
    // One run reads them all back, each record naming its file.
    const std::optional<JsonValue> read_back =
        JsonValue::parse(run_system_exiftool(QStringList{"-j", "-XMP-dc:Title"} + paths).toUtf8());
    QVERIFY(read_back && read_back->is_array());
    QStringList files;
    for (const JsonValue &record : read_back->items()) {
        const JsonValue *file = record.find(QStringLiteral("SourceFile"));
        const JsonValue *title = record.find(QStringLiteral("Title"));
        QVERIFY(file);
        files << file->text();
        QVERIFY2(title && title->text() == QStringLiteral("After"), qPrintable(file->text()));
    }
    files.sort();
    QStringList expected = paths;
    expected.sort();
    QCOMPARE(files, expected);
}

void TestSessionPass::probesAskThePassSession()
{
    // The session the start-up search starts serves every pass after it:
    // the probes of each pass go to it, and no pass starts ExifTool again.
    TempAppDir app_dir;
    const QString calls = app_dir.note_exiftool_starts();
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(path));
    TessarinWindow window;
    window.sessions = 1;
    QStringList messages;
    collect_messages(messages, &window);
    // The window's status label was probed through that session when it
    // opened, off the interface thread.
    wait_for_exiftool_check(window);
    const qsizetype at_start = bytes_of(calls).size();
    QCOMPARE(QString::fromUtf8(bytes_of(calls)), QStringLiteral("-stay_open\n"));
    add_files_and_wait(window, {path});
    window.ui().table->show_row(0).title->setPlainText(QStringLiteral("Eins"));
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QCOMPARE(QString::fromUtf8(bytes_of(calls).mid(at_start)), QString());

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

QTEST_MAIN(TestSessionPass)
#include "tst_sessionpass.moc"
