// The window in a process of its own, for the test that kills it
// (tst_journalcrash). Over the application folder it is given, whose
// photos/ folder holds the photos to list:
//
//   journal_crash_child type <folder> <seed> <keystrokes> <delay ms>
//     lists the photos, then types the seed's plan into the rows' editors,
//     one key at a time, printing "typed N" after the Nth key, and
//     "committed N" each time the journal has written every change up to
//     the Nth key; "done" once the plan is typed. It then waits to be killed.
//
//   journal_crash_child restore <folder>
//     starts as the program does, answers "Restore", waits until the rows
//     came back and were read again, prints "asked <question>" and one
//     "row <file name>\t<title>\t<description>\t<tags>" line per row, and ends.
#include "app/journal.h"
#include "app/lastsession.h"
#include "app/tessarinwindow.h"
#include "metadata/appdir.h"
#include "support/testsupport.h"
#include "support/typingplan.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

CounterPlainTextEdit *editor_of(const RowWidgets &widgets, RowField field)
{
    return field == RowField::Title         ? widgets.title
           : field == RowField::Description ? widgets.description
                                            : widgets.tags;
}

int type(TessarinWindow &window, quint32 seed, int count)
{
    Journal &journal = window.last_session()->journal();
    wait_until([&] { return window.exiftool_checked() && journal.following(); });
    QStringList photos;
    const QDir folder(QDir(APP_DIR()).filePath(QStringLiteral("photos")));
    for (const QString &name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos << folder.filePath(name);
    add_files_and_wait(window, photos);
    const int rows = int(window.rows().size());
    if (rows != photos.size())
        return 2;

    // What the journal had noted after each key: a commit covering that
    // much covers the key.
    std::vector<quint64> noted_after;
    int committed = 0;
    QObject::connect(&journal, &Journal::committed, [&](quint64 noted) {
        const int keys = int(std::upper_bound(noted_after.begin(), noted_after.end(), noted) -
                             noted_after.begin());
        if (keys <= committed)
            return;
        committed = keys;
        say(QStringLiteral("committed %1").arg(keys));
    });
    const std::vector<Keystroke> plan = typing_plan(seed, rows, count);
    for (const Keystroke &key : plan) {
        CounterPlainTextEdit *editor = editor_of(window.ui().table->show_row(key.row), key.field);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        const QString before = window.rows()[std::size_t(key.row)].text(key.field);
        QTest::keyClick(editor, key.key.toLatin1());
        if (window.rows()[std::size_t(key.row)].text(key.field) != before + key.key) {
            say(QStringLiteral("key %1 did not reach its row").arg(key.key));
            return 3;
        }
        noted_after.push_back(journal.noted());
        say(QStringLiteral("typed %1").arg(noted_after.size()));
        // The journal's delay and its commits come as the window's events.
        QCoreApplication::processEvents();
    }
    say(QStringLiteral("done"));
    return QApplication::exec();
}

int restore(TessarinWindow &window)
{
    QStringList asked;
    QStringList reported;
    answer_boxes(window, QStringLiteral("Restore"), asked, reported);
    Journal &journal = window.last_session()->journal();
    wait_until([&] { return journal.following(); });
    wait_until([&] {
        const auto &rows = window.rows();
        return !window.pass_running() &&
               std::none_of(rows.begin(), rows.end(),
                            [](const RowData &row) { return row.facts.unread; });
    });
    for (const QString &question : asked)
        say(QStringLiteral("asked ") + question);
    for (const QString &report : reported)
        say(QStringLiteral("reported ") + report);
    for (const RowData &row : window.rows()) {
        say(QStringLiteral("row %1\t%2\t%3\t%4")
                .arg(QFileInfo(row.path).fileName(), row.title, row.description, row.tags));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 1;
    set_app_dir_override(args.at(2));
    const bool typing = args.at(1) == QLatin1String("type");
    if (typing && args.size() < 6)
        return 1;
    TessarinWindow window;
    window.show();
    window.start_journal(typing ? args.at(5).toInt() : Journal::DEFAULT_DELAY_MS);
    return typing ? type(window, args.at(3).toUInt(), args.at(4).toInt()) : restore(window);
}
