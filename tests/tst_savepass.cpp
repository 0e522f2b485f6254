// The save job: what it refuses, what it reports, the argument files it
// leaves behind (none), the keys that start it, and the commands it turns off
// while it runs.
#include "app/tessarinwindow.h"
#include "metadata/processlauncher.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/loadingspinner.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTest>

#include <atomic>

namespace {
// Watches every child process the program starts; optionally refuses the
// save runs as if ExifTool could not be started. Several sessions write at
// once, so the counts are kept from several threads.
struct LaunchWatch {
    std::atomic_int all{0};
    std::atomic_int saves{0};
    bool refuse_saves = false;
    LaunchWatch()
    {
        set_process_runner([this](const ProcessRequest &request) {
            ++all;
            if (request.arguments.contains(QStringLiteral("-@"))) {
                ++saves;
                if (refuse_saves) {
                    ProcessResult refused;
                    refused.error_text = QStringLiteral("No such file or directory");
                    return refused;
                }
            }
            return run_qprocess(request);
        });
    }
    ~LaunchWatch() { set_process_runner({}); }
};

struct Message {
    QString title;
    QString text;
};

// Answers the next message box over the window and records it.
void record_message(QObject &context, Message &message)
{
    when_modal(context, [&message](QWidget *widget) {
        message.title = widget->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            message.text = box->text();
        qobject_cast<QDialog *>(widget)->accept();
    });
}

QString read_title(const QString &path)
{
    const QJsonArray out =
        QJsonDocument::fromJson(run_system_exiftool({"-j", "-XMP-dc:Title", path}).toUtf8())
            .array();
    return out.isEmpty() ? QString() : out.at(0).toObject().value("Title").toString();
}

QStringList args_files(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.args")}, QDir::Files);
}
} // namespace

class TestSavePass final : public QObject
{
    Q_OBJECT
private slots:
    void emptyListSavesNothing();
    void withoutExifToolTouchesNothing();
    void tenRowsSevenFail();
    void silentFailureIsUnknownError();
    void cannotStartExifToolStopsAndSays();
    void keysStartExactlyOnePass_data();
    void keysStartExactlyOnePass();
    void commandsDuringSaveChangeNothing();
    void stopBeforeWritingDropsTheSave();
    void floodOfErrorTextStaysReadable();
    void crashIsToldWithItsLeftover();
    void cutQuestionNamesFilesAndShowsTheirRows();
    void footerSaysWhatTheLastOperationDid();
};

void TestSavePass::emptyListSavesNothing()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    TessarinWindow window;
    window.show();
    wait_until_active(window);
    // The key saves once the start-up search has answered; its own launches
    // are not the Save's.
    wait_for_exiftool_check(window);
    LaunchWatch watch;
    Message message;
    record_message(window, message);
    // Said at once: no job starts for an empty list.
    window.save_all();
    QCOMPARE(message.title, QStringLiteral("Save"));
    QCOMPARE(message.text, QStringLiteral("No files loaded."));
    QVERIFY(!window.pass_running());

    Message by_key;
    record_message(window, by_key);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(by_key.text, QStringLiteral("No files loaded."));
    QCOMPARE(watch.all.load(), 0);
}

void TestSavePass::withoutExifToolTouchesNothing()
{
    TempAppDir app_dir;
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    QFile before_file(jpg);
    QVERIFY(before_file.open(QIODevice::ReadOnly));
    const QByteArray before = before_file.readAll();
    before_file.close();

    TessarinWindow window;
    window._insert_row(jpg, QStringLiteral("new title"), QString(), {});
    // The runner is replaced only once the start-up search no longer uses it.
    wait_for_exiftool_check(window);
    LaunchWatch watch;
    Message message;
    record_message(window, message);
    save_and_wait(window);
    QCOMPARE(message.title, QStringLiteral("ExifTool not found"));
    QCOMPARE(message.text, QStringLiteral("ExifTool is required for saving metadata.\n"
                                          "Place ExifTool in the local tools folder."));
    QVERIFY(before_file.open(QIODevice::ReadOnly));
    QCOMPARE(before_file.readAll(), before);
    QVERIFY(!window.ui().loading_spinner->isVisible());
}

void TestSavePass::tenRowsSevenFail()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    TempFolderScope temp;
    QTemporaryDir photos;
    TessarinWindow window;
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        const QString path = photos.filePath(QStringLiteral("f%1.jpg").arg(i));
        // Row 2 is no image at all, and listed "Not read"; the others are
        // good images, of which all but rows 0, 4 and 8 are removed after
        // they were listed.
        if (i != 2) {
            QVERIFY(write_test_image(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("plain text");
        }
        paths << path;
    }
    Message intake;
    record_message(window, intake);
    add_files_and_wait(window, paths);
    QCOMPARE(intake.title, QStringLiteral("Some files not read"));
    QCOMPARE(window.rows().size(), std::size_t(10));
    const int failing[] = {1, 3, 5, 6, 7, 9};
    for (int i : failing)
        QVERIFY(QFile::remove(paths.at(i)));
    for (int i = 0; i < 10; ++i) {
        const RowWidgets &row = window.ui().table->show_row(i);
        QVERIFY(!row.selected->isChecked()); // unchecked rows are saved too
        row.title->setPlainText(QStringLiteral("Saved ") +
                                QFileInfo(window.rows()[std::size_t(i)].path).baseName());
    }

    Message message;
    record_message(window, message);
    save_and_wait(window);
    // The file not read was told of when it was added: it is counted, and
    // the failures are the six files gone.
    QCOMPARE(message.title, QStringLiteral("Save finished with errors"));
    const QStringList blocks = message.text.split(QStringLiteral("\n\n"));
    QCOMPARE(blocks.size(), 8);
    QCOMPARE(blocks.at(0),
             QStringLiteral("10 files: 3 written, 6 not saved, 1 not read when added."));
    QCOMPARE(blocks.at(1), QStringLiteral("Not saved:"));
    for (int n = 0; n < 5; ++n) {
        const QStringList lines = blocks.at(n + 2).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), window.rows()[failing[n]].path);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("It is no longer a file")));
    }
    QCOMPARE(blocks.last(), QStringLiteral("1 more file was not saved."));
    QCOMPARE(window.ui().status_note->text(),
             QStringLiteral("Save of 10 files: 3 written, 6 not saved, 1 not read"));
    for (int i : {0, 4, 8})
        QCOMPARE(read_title(paths.at(i)), QStringLiteral("Saved f%1").arg(i));
    QVERIFY(args_files(temp.path()).isEmpty());
    QVERIFY(!window.ui().loading_spinner->isVisible());
    QCOMPARE(window.rows().size(), std::size_t(10));
}

void TestSavePass::silentFailureIsUnknownError()
{
    TempAppDir app_dir;
    TempFolderScope temp;
    // Passes both probes, then fails every write without a word.
    app_dir.write_script(QStringLiteral("exiftool.exe"),
                         "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = -@ ] && exit 1; done\n"
                         "echo 12.57\n");
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    window._insert_row(jpg, QStringLiteral("t"), QString(), {});
    Message message;
    record_message(window, message);
    save_and_wait(window);
    QCOMPARE(message.title, QStringLiteral("Save finished with errors"));
    QVERIFY2(message.text.endsWith(
                 QStringLiteral("\nExifTool could not write it, so nothing was written.")),
             qPrintable(message.text));
    QVERIFY(args_files(temp.path()).isEmpty());
}

void TestSavePass::cannotStartExifToolStopsAndSays()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    TempFolderScope temp;
    QTemporaryDir photos;
    TessarinWindow window;
    // One writer: the first refused launch stops the job before any other is
    // tried (several would each be refused before the stop reaches them).
    window.sessions = 1;
    for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
        QVERIFY(write_test_image(photos.filePath(name)));
        window._insert_row(photos.filePath(name), QString(), QString(), {});
    }
    wait_for_exiftool_check(window);
    LaunchWatch watch;
    watch.refuse_saves = true;
    Message message;
    record_message(window, message);
    save_and_wait(window);
    QCOMPARE(watch.saves.load(), 1);
    QCOMPARE(message.title, QStringLiteral("Save stopped"));
    QVERIFY(
        message.text.startsWith(QStringLiteral("Saving stopped after 0 of 2 files were written.")));
    QVERIFY(message.text.contains(QStringLiteral("No such file or directory")));
    QVERIFY(args_files(temp.path()).isEmpty());
    QVERIFY(!window.ui().loading_spinner->isVisible());
    QVERIFY(!window.pass_running());
}

void TestSavePass::keysStartExactlyOnePass_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+S") << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+S") << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TestSavePass::keysStartExactlyOnePass()
{
    QFETCH(int, modifiers);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("k.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    window.show();
    wait_until_active(window);
    // The keys save once the start-up search has answered.
    wait_for_exiftool_check(window);
    CounterPlainTextEdit *title = window.ui().table->show_row(0).title;
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Typed"));

    LaunchWatch watch;
    int saves_started = 0;
    connect(&window, &TessarinWindow::pass_changed, &window, [&] {
        if (window.pass() == TessarinWindow::Pass::Save)
            ++saves_started;
    });
    Message message;
    record_message(window, message);
    QTest::keyClick(title, Qt::Key_S, Qt::KeyboardModifiers(modifiers));
    wait_for_pass(window);
    QCOMPARE(saves_started, 1);
    QCOMPARE(message.text, QStringLiteral("Metadata saved successfully."));
    QCOMPARE(watch.saves.load(), 1);
    QCOMPARE(title->toPlainText(), QStringLiteral("Typed"));
    QCOMPARE(read_title(jpg), QStringLiteral("Typed"));
}

void TestSavePass::stopBeforeWritingDropsTheSave()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    window.row_list().set_text(0, RowField::Title, QStringLiteral("New title"));
    QFile file(jpg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Stopped while it still looks for files changed since they were read:
    // nothing is asked and nothing written, and the row can be edited again.
    window.save_all();
    QCOMPARE(window.pass(), TessarinWindow::Pass::Save);
    QVERIFY(window.row_list().read_only());
    window.stop_pass();
    wait_for_pass(window);
    QVERIFY(!window.row_list().read_only());
    QCOMPARE(window.row_list().unsaved_count(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestSavePass::commandsDuringSaveChangeNothing()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << photos.filePath(QStringLiteral("s%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    window.show();
    wait_until_active(window);
    add_files_and_wait(window, paths);
    wait_for_exiftool_check(window);
    for (int i = 0; i < int(window.rows().size()); ++i)
        window.ui().table->show_row(i).title->setPlainText(QStringLiteral("T"));
    const auto commands_enabled = [&window] {
        return QList<bool>{
            window.ui().clear_list_btn->isEnabled(), window.ui().save_btn->isEnabled(),
            window.ui().save_shortcut->isEnabled(), window.ui().add_file_btn->isEnabled()};
    };
    // Live before the Save, so that what is off during it is the Save's doing.
    QCOMPARE(commands_enabled(), QList<bool>({true, true, true, true}));

    struct During {
        bool save_running = false;
        QList<bool> enabled;
        bool list_read_only = false;
        bool editor_read_only = false;
        QString editor_text;
        QString row_title;
        std::size_t rows_after_clear = 0;
    } during;
    const auto act = [&] {
        during.save_running = window.pass() == TessarinWindow::Pass::Save;
        during.enabled = commands_enabled();
        during.list_read_only = window.row_list().read_only();
        CounterPlainTextEdit *title = window.ui().table->show_row(0).title;
        during.editor_read_only = title->isReadOnly();
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("x"));
        during.editor_text = title->toPlainText();
        during.row_title = window.rows()[0].title;
        window.clear_list();
        during.rows_after_clear = window.rows().size();
        window.save_all();
    };
    int saves_started = 0;
    connect(&window, &TessarinWindow::pass_changed, &window, [&] {
        if (window.pass() != TessarinWindow::Pass::Save)
            return;
        ++saves_started;
        // The job starts its work once this signal has returned; whatever its
        // workers post to this thread is queued behind this call.
        QMetaObject::invokeMethod(&window, act, Qt::QueuedConnection);
    });
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);

    QVERIFY(during.save_running);
    QCOMPARE(during.enabled, QList<bool>({false, false, false, false}));
    QVERIFY(during.list_read_only);
    QVERIFY(during.editor_read_only);
    QCOMPARE(during.editor_text, QStringLiteral("T"));
    QCOMPARE(during.row_title, QStringLiteral("T"));
    QCOMPARE(during.rows_after_clear, std::size_t(3));
    QCOMPARE(saves_started, 1);
    QCOMPARE(messages, QStringList({"Save|Metadata saved successfully."}));
    QCOMPARE(window.rows().size(), std::size_t(3));
    for (const QString &path : paths)
        QCOMPARE(read_title(path), QStringLiteral("T"));

    // Once the job is over the commands are back, and typing reaches the row.
    QCOMPARE(commands_enabled(), QList<bool>({true, true, true, true}));
    QVERIFY(!window.row_list().read_only());
    CounterPlainTextEdit *title = window.ui().table->show_row(0).title;
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("x"));
    QVERIFY(title->toPlainText() != QLatin1String("T"));
    QCOMPARE(window.rows()[0].title, title->toPlainText());
}

void TestSavePass::floodOfErrorTextStaysReadable()
{
    TempAppDir app_dir;
    // Passes both probes, then fails every write with megabytes of text.
    app_dir.write_script(QStringLiteral("exiftool.exe"),
                         "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = -@ ] && "
                         "{ head -c 3000000 /dev/zero | tr '\\0' 'e' >&2; exit 1; }; done\n"
                         "echo 12.57\n");
    QTemporaryDir photos;
    TessarinWindow window;
    for (int i = 0; i < 7; ++i) {
        const QString path = photos.filePath(QStringLiteral("f%1.jpg").arg(i));
        QVERIFY(write_test_image(path));
        window._insert_row(path, QStringLiteral("t"), QString(), {});
    }
    QString text;
    int height = 0;
    int room = 0;
    when_modal(window, [&](QWidget *widget) {
        text = qobject_cast<QMessageBox *>(widget)->text();
        height = widget->frameGeometry().height();
        room = widget->screen()->availableGeometry().height();
        qobject_cast<QDialog *>(widget)->accept();
    });
    save_and_wait(window);
    QVERIFY(text.startsWith(QStringLiteral("7 files: 7 not saved.\n\nNot saved:")));
    QVERIFY(text.endsWith(QStringLiteral("2 more files were not saved.")));
    QVERIFY2(text.size() < 5000, qPrintable(QString::number(text.size())));
    QVERIFY2(height > 0 && height <= room,
             qPrintable(QStringLiteral("%1 of %2").arg(height).arg(room)));
}

void TestSavePass::crashIsToldWithItsLeftover()
{
    TempAppDir app_dir;
    // Passes both probes; on a write it leaves its temporary file beside the
    // photo, as ExifTool does while writing, and is killed. It refuses to run
    // as a session, so each write is a run of its own.
    app_dir.write_script(
        QStringLiteral("exiftool.exe"),
        "#!/bin/sh\n[ \"$1\" = -stay_open ] && exit 1\nprev=\nfor a in \"$@\"; do\n"
        "  if [ \"$prev\" = -@ ]; then p=$(tail -n 1 \"$a\"); "
        ": > \"${p}_exiftool_tmp\"; kill -9 $$; fi\n"
        "  prev=$a\ndone\necho 12.57\n");
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    window._insert_row(jpg, QStringLiteral("t"), QString(), {});
    Message message;
    record_message(window, message);
    save_and_wait(window);
    QCOMPARE(message.title, QStringLiteral("Save finished with errors"));
    QVERIFY2(message.text.contains(QStringLiteral("ExifTool stopped unexpectedly")),
             qPrintable(message.text));
    QVERIFY(message.text.contains(QDir::toNativeSeparators(jpg + QStringLiteral("_exiftool_tmp"))));
    // The leftover is the user's to remove, never the program's.
    QVERIFY(QFile::exists(jpg + QStringLiteral("_exiftool_tmp")));
}

void TestSavePass::cutQuestionNamesFilesAndShowsTheirRows()
{
    TessarinWindow window;
    window.show();
    // Thirteen of fifteen rows hold a title past its limit; rows 0 and 14 do not.
    for (int i = 0; i < 15; ++i) {
        const bool long_title = i > 0 && i < 14;
        window._insert_row(QStringLiteral("/photos/f%1.jpg").arg(i),
                           QString(long_title ? 250 : 20, QLatin1Char('t')), QString(), {});
    }
    window.save_all();
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("13 files hold more than the limits allow; saving "
                                         "shortens them."));
    // The first ten by name, then how many more.
    const QString names = box->informativeText();
    for (int i = 1; i <= 10; ++i)
        QVERIFY2(names.contains(QStringLiteral(">f%1.jpg</a>").arg(i)), qPrintable(names));
    QVERIFY(!names.contains(QStringLiteral("f11.jpg")));
    QVERIFY(names.contains(QStringLiteral("<br>and 3 more<br>")));
    // A name shows its row in the list, and the question stays open.
    QLabel *list = nullptr;
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == names)
            list = label;
    }
    QVERIFY(list);
    QVERIFY(!list->openExternalLinks());
    emit list->linkActivated(QStringLiteral("8"));
    QCOMPARE(window.ui().table->current_row(), 9);
    QCOMPARE(window.ui().table->selected_rows(), std::vector<int>{9});
    QVERIFY(window.ui().table->widgets_of(9));
    QCOMPARE(QApplication::activeModalWidget(), box);
    find_button(box, QStringLiteral("Cancel"))->click();
    wait_for_pass(window);
    QVERIFY(!window.row_list().read_only());
}

// The footer says what the last operation did, and stops saying it when
// that operation is undone.
void TestSavePass::footerSaysWhatTheLastOperationDid()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
        paths << photos.filePath(name);
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    add_files_and_wait(window, paths);
    const QLabel *note = window.ui().status_note;
    QCOMPARE(note->text(), QStringLiteral("Added 2 files"));
    window.row_list().set_text(0, RowField::Title, QStringLiteral("New"));
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QCOMPARE(note->text(), QStringLiteral("Save of 2 files: 2 written"));
    window.clear_list();
    QCOMPARE(note->text(), QStringLiteral("Cleared 2 files from the list"));
    QVERIFY(window.row_list().undo());
    QCOMPARE(note->text(), QString());
    QVERIFY(window.row_list().redo());
    QCOMPARE(note->text(), QStringLiteral("Cleared 2 files from the list"));
    // Undone, then replaced in the history by another step: gone for good.
    QVERIFY(window.row_list().undo());
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Other"));
    window.row_list().end_typing();
    QVERIFY(window.row_list().undo());
    QVERIFY(window.row_list().redo());
    QCOMPARE(note->text(), QString());
}

QTEST_MAIN(TestSavePass)
#include "tst_savepass.moc"
