// Taking files into the list with the real ExifTool: the folder walk, the
// filters, the rows, thumbnails, the warning when nothing can be read, and
// the commands turned off while an intake runs.
#include "app/intakejob.h"
#include "app/jobcontrol.h"
#include "app/tessarinwindow.h"
#include "app/thumbnailloader.h"
#include "metadata/folderwalk.h"
#include "metadata/paths.h"
#include "metadata/processlauncher.h"
#include "metadata/thumbnail.h"
#include "support/testsupport.h"
#include "widgets/checkboxheader.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/loadingspinner.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/settingsdialog.h"
#include "widgets/thumbnailcell.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {
QString row_title(const RowData &row)
{
    return row.title;
}

ThumbnailCell *thumbnail_of(TessarinWindow &window, int row)
{
    return window.ui().table->show_row(row).thumbnail;
}

bool make_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Puts the real process runner back when a test that replaced it ends.
struct RunnerRestorer {
    ~RunnerRestorer() { set_process_runner({}); }
};

// Rows are listed before their pictures are decoded: waits until every
// thumbnail asked for has arrived.
void wait_for_thumbnails(TessarinWindow &window)
{
    wait_until([&window] { return window.thumbnails().pending() == 0; });
}

// Whether each control that gives the command can be used.
QList<bool> command_controls_enabled(const TessarinWindow &window, const QString &command)
{
    if (command == QLatin1String("add"))
        return {window.ui().add_file_btn->isEnabled(), window.ui().add_dir_btn->isEnabled()};
    if (command == QLatin1String("clear"))
        return {window.ui().clear_list_btn->isEnabled()};
    if (command == QLatin1String("save"))
        return {window.ui().save_btn->isEnabled(), window.ui().save_shortcut->isEnabled()};
    if (command == QLatin1String("multi"))
        return {window.ui().multi_edit_btn->isEnabled()};
    return {window.ui().settings_btn->isEnabled()};
}

void give_command(TessarinWindow &window, const QString &command, const QString &extra)
{
    if (command == QLatin1String("add"))
        window.add_files({extra});
    else if (command == QLatin1String("clear"))
        window.clear_list();
    else if (command == QLatin1String("save"))
        window.save_all();
    else if (command == QLatin1String("multi"))
        window.open_multi_edit();
    else
        window.open_settings();
}

} // namespace

class TestIntake final : public QObject
{
    Q_OBJECT
private slots:
    void extensions_data();
    void extensions();
    void folderWalkOrderAndLinks();
    void stoppedFolderWalkEndsEarly();
    void stopDuringFolderWalkEndsTheJob();
    void addDirectoryDialogRemembersFolder();
    void readsValuesIntoRows();
    void alreadyListedAddsNothing();
    void filtersByResolvedExtension();
    void skippedFilesAreCounted();
    void nothingReadShowsWarningAndLog();
    void unreadableFilesAreNotRead();
    void filesPerRead_data();
    void filesPerRead();
    void filesReadTogetherReadAsAlone();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void thumbnailFollowsOrientation();
    void thumbnailsFollowTheirRows();
    void readerThatCannotStartMarksRowsNotRead();
    void longTitleIsKeptWholeAndMarked();
    void settingsWriteFailureStillAddsFiles();
    void commandDuringIntakeChangesNothing_data();
    void commandDuringIntakeChangesNothing();
    void closeDuringIntakeStopsAndCloses();
};

void TestIntake::extensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("supported");
    QTest::newRow("upper case") << "IMG.JPG"
                                << ".jpg" << true;
    QTest::newRow("jpeg") << "a.jpeg"
                          << ".jpeg" << true;
    QTest::newRow("tiff") << "a.b.tiff"
                          << ".tiff" << true;
    QTest::newRow("webp") << "x.WebP"
                          << ".webp" << true;
    QTest::newRow("jpe") << "a.jpe"
                         << ".jpe" << false;
    QTest::newRow("gif") << "a.gif"
                         << ".gif" << false;
    QTest::newRow("bare dot name") << ".jpg"
                                   << "" << false;
    QTest::newRow("two leading dots") << "..png"
                                      << "" << false;
    QTest::newRow("hidden with extension") << ".hidden.png"
                                           << ".png" << true;
    QTest::newRow("trailing dot") << "a.jpg."
                                  << "." << false;
    QTest::newRow("none") << "README"
                          << "" << false;
}

void TestIntake::extensions()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, supported);
    QCOMPARE(path_extension(QStringLiteral("/some/dir.d/") + name), extension);
    QCOMPARE(is_supported_extension(path_extension(name)), supported);
}

void TestIntake::folderWalkOrderAndLinks()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("sub/deeper")));
    for (const char *name : {"a.jpg", "b.png", "c.gif", "sub/d.tif", "sub/deeper/e.webp"})
        QVERIFY(make_file(root.filePath(QString::fromLatin1(name)), "x"));
    QVERIFY(
        QFile::link(root.filePath(QStringLiteral("sub")), root.filePath(QStringLiteral("linked"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("c.gif")),
                        root.filePath(QStringLiteral("gif-as.jpg"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("b.png")),
                        root.filePath(QStringLiteral("png-as.dat"))));

    const QStringList found = collect_supported_files(dir.path());
    QStringList names;
    for (const QString &path : found)
        names << QDir(dir.path()).relativeFilePath(path);
    // Top-level files first (in listing order), then each subfolder whole;
    // the link to a folder is not entered; links count by their own name.
    QCOMPARE(names.size(), 5);
    QCOMPARE(QSet<QString>(names.cbegin(), names.cbegin() + 3),
             QSet<QString>({"a.jpg", "b.png", "gif-as.jpg"}));
    QCOMPARE(names.mid(3), QStringList({"sub/d.tif", "sub/deeper/e.webp"}));
}

void TestIntake::stoppedFolderWalkEndsEarly()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("sub")));
    for (int i = 0; i < 20; ++i) {
        QVERIFY(make_file(root.filePath(QStringLiteral("%1.jpg").arg(i)), "x"));
        QVERIFY(make_file(root.filePath(QStringLiteral("sub/%1.jpg").arg(i)), "x"));
    }
    // The flag is asked before each entry: set after 5 of them, the walk
    // looks at no further one, in this folder or below.
    int asked = 0;
    const QStringList found =
        collect_supported_files(dir.path(), nullptr, [&asked] { return ++asked > 5; });
    QCOMPARE(asked, 6);
    QVERIFY(found.size() <= 5);
}

void TestIntake::stopDuringFolderWalkEndsTheJob()
{
    QTemporaryDir photos;
    QVERIFY(write_test_image(photos.filePath(QStringLiteral("a.jpg"))));
    // Every thread of the pool is held, so the walk is still to come when
    // Stop is given, however fast the machine.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore release;
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([&release] { release.acquire(); });
    // Let go on every way out, a failed check's too.
    const auto let_go = qScopeGuard([&] {
        release.release(pool->maxThreadCount());
        pool->waitForDone();
    });

    RowList rows;
    IntakeSetup setup;
    setup.folder = photos.path();
    IntakeJob job(rows, setup);
    QSignalSpy finished(&job, &IntakeJob::finished);
    job.start();
    job.cancel();
    // Ended at once, before the walk has even begun.
    QCOMPARE(finished.count(), 1);
    QVERIFY(job.cancelled());
    release.release(pool->maxThreadCount());
    pool->waitForDone();
    QCoreApplication::processEvents();
    // The walk's result, when it comes, adds nothing and ends nothing twice.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(rows.size(), 0);
}

void TestIntake::addDirectoryDialogRemembersFolder()
{
    TempAppDir app_dir;
    QTemporaryDir photos;
    // The user's Pictures folder, as the desktop's settings name it.
    QTemporaryDir desktop_config;
    QTemporaryDir pictures;
    QFile user_dirs(desktop_config.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(user_dirs.open(QIODevice::WriteOnly));
    user_dirs.write("XDG_PICTURES_DIR=\"" + pictures.path().toUtf8() + "\"\n");
    user_dirs.close();
    const QByteArray config_home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", desktop_config.path().toUtf8());
    const auto restore = qScopeGuard([&config_home] {
        if (config_home.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config_home);
    });
    TessarinWindow window;
    // With nothing remembered both dialogs open in the Pictures folder, not
    // beside the program; closed without a choice, nothing is remembered or
    // written.
    QStringList seen;
    for (int n = 0; n < 2; ++n) {
        when_modal(window, [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            seen << dialog->windowTitle() << QDir::toNativeSeparators(dialog->directory().path());
            if (dialog->fileMode() == QFileDialog::ExistingFiles)
                seen << dialog->nameFilters();
            dialog->reject();
        });
        if (n == 0)
            window.add_directory_dialog();
        else
            window.add_files_dialog();
    }
    const QString start = QDir::toNativeSeparators(pictures.path());
    QCOMPARE(seen,
             QStringList({"Select folder with images", start, "Select images", start,
                          "Images (*.jpg *.jpeg *.png *.tif *.tiff *.webp)", "All files (*.*)"}));
    QVERIFY(!QFile::exists(app_dir.file(QStringLiteral("tessarin_config.json"))));

    // A chosen folder without images: remembered and written, nothing else.
    window._remember_last_open_dir(photos.path());
    add_files_and_wait(window, collect_supported_files(photos.path()));
    QCOMPARE(window.last_open_dir(), resolved_absolute_path(photos.path()));
    QCOMPARE(window.rows().size(), std::size_t(0));
    QFile config(app_dir.file(QStringLiteral("tessarin_config.json")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains(resolved_absolute_path(photos.path()).toUtf8()));

    // A chosen file: its folder is remembered. A folder that is gone: nothing.
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    window._remember_last_open_dir(app_dir.path());
    window._remember_last_open_dir(jpg);
    QCOMPARE(window.last_open_dir(), resolved_absolute_path(photos.path()));
    window._remember_last_open_dir(photos.filePath(QStringLiteral("gone/x.jpg")));
    QCOMPARE(window.last_open_dir(), resolved_absolute_path(photos.path()));
}

void TestIntake::readsValuesIntoRows()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("one.jpg"));
    const QString png = photos.filePath(QStringLiteral("two.png"));
    QVERIFY(write_test_image(jpg) && write_test_image(png));
    run_system_exiftool({"-overwrite_original", "-charset", "iptc=UTF8",
                         "-IPTC:CodedCharacterSet=UTF8", "-XMP-dc:Title=Закат над морем",
                         "-IPTC:Caption-Abstract=Café au lait", "-IPTC:Keywords=море",
                         "-IPTC:Keywords=2024", jpg});
    run_system_exiftool({"-overwrite_original", "-XPTitle=Windows title", "-XPKeywords=a; b", png});

    TessarinWindow window;
    add_files_and_wait(window, {png, jpg});
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].path, resolved_absolute_path(png));
    QCOMPARE(row_title(rows[0]), QStringLiteral("Windows title"));
    QCOMPARE(window.ui().table->show_row(0).tags->toPlainText(), QStringLiteral("a, b"));
    QCOMPARE(row_title(rows[1]), QStringLiteral("Закат над морем"));
    QCOMPARE(window.ui().table->show_row(1).description->toPlainText(),
             QStringLiteral("Café au lait"));
    QCOMPARE(window.ui().table->show_row(1).tags->toPlainText(), QStringLiteral("море, 2024"));
    QCOMPARE(window.ui().table->show_row(1).title->toolTip(), resolved_absolute_path(jpg));
    QVERIFY(window.ui().table->show_row(1).description->toolTip().isEmpty());
    QCOMPARE(window.ui().table->show_row(1).tags->placeholderText(),
             QStringLiteral("tag1, tag2, tag3"));
    QVERIFY(!window.pass_running());
    QVERIFY(!window.ui().loading_spinner->isVisible());
}

void TestIntake::alreadyListedAddsNothing()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("p.jpg"));
    QVERIFY(write_test_image(jpg));
    const QString link = photos.filePath(QStringLiteral("link.jpg"));
    QVERIFY(QFile::link(jpg, link));

    TessarinWindow window;
    add_files_and_wait(window, {jpg, link, jpg}); // one batch naming one file three times
    QCOMPARE(window.rows().size(), std::size_t(1));

    EventCounter counter(QEvent::Show);
    window.ui().loading_spinner->installEventFilter(&counter);
    window.show();
    add_files_and_wait(window, {jpg});
    add_files_and_wait(window, {link});
    add_files_and_wait(window,
                       {QDir::current().relativeFilePath(jpg)}); // relative to the working folder
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(counter.count, 0);
}

void TestIntake::filtersByResolvedExtension()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QDir root(photos.path());
    QVERIFY(write_test_image(root.filePath(QStringLiteral("UPPER.JPG"))));
    QVERIFY(write_test_image(root.filePath(QStringLiteral("real.png"))));
    QVERIFY(make_file(root.filePath(QStringLiteral("x.jpe")), "x"));
    QVERIFY(make_file(root.filePath(QStringLiteral("x.gif")), "x"));
    QVERIFY(make_file(root.filePath(QStringLiteral(".jpg")), "x"));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("x.gif")),
                        root.filePath(QStringLiteral("gif.jpg"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("real.png")),
                        root.filePath(QStringLiteral("data.dat"))));

    TessarinWindow window;
    add_files_and_wait(
        window,
        {root.filePath(QStringLiteral("UPPER.JPG")), root.filePath(QStringLiteral("x.jpe")),
         root.filePath(QStringLiteral("x.gif")), root.filePath(QStringLiteral(".jpg")),
         root.filePath(QStringLiteral("gif.jpg")), root.filePath(QStringLiteral("data.dat"))});
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].path, resolved_absolute_path(root.filePath(QStringLiteral("UPPER.JPG"))));
    // A link named .dat to a PNG is taken, and its row holds the target.
    QCOMPARE(rows[1].path, resolved_absolute_path(root.filePath(QStringLiteral("real.png"))));
}

void TestIntake::skippedFilesAreCounted()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QDir root(photos.path());
    QVERIFY(root.mkdir(QStringLiteral("raw")));
    QVERIFY(write_test_image(root.filePath(QStringLiteral("a.jpg"))));
    QVERIFY(make_file(root.filePath(QStringLiteral("b.heic")), "x"));
    QVERIFY(make_file(root.filePath(QStringLiteral("notes.txt")), "x"));
    QVERIFY(make_file(root.filePath(QStringLiteral("raw/c.CR2")), "x"));
    // A second name for the HEIC in the subfolder: one file, told once.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("b.heic")),
                        root.filePath(QStringLiteral("raw/again.heic"))));

    TessarinWindow window;
    QList<JobReport> reports;
    connect(window.findChild<JobControl *>(), &JobControl::finished, &window,
            [&reports](const JobReport &report) { reports << report; });
    QStringList messages;
    collect_messages(messages, &window);

    // Of a folder, the images of other formats are told; the text file is not.
    window.add_directory(photos.path());
    wait_for_pass(window);
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].status,
             QStringLiteral("Added 1 file · skipped 2 of unsupported formats (HEIC, CR2)"));
    QCOMPARE(reports[0].status_details, QStringLiteral("Unsupported format:\nb.heic\nc.CR2"));

    // The same folder again takes nothing: the job still ends with its line,
    // without a box or the loading indicator.
    EventCounter shown(QEvent::Show);
    window.ui().loading_spinner->installEventFilter(&shown);
    window.show();
    window.add_directory(photos.path());
    wait_for_pass(window);
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[1].kind, JobReport::Kind::None);
    QCOMPARE(reports[1].status, QStringLiteral("No files added · skipped 2 of unsupported formats "
                                               "(HEIC, CR2) · 1 already listed"));
    QCOMPARE(reports[1].status_details,
             QStringLiteral("Unsupported format:\nb.heic\nc.CR2\n\nAlready listed:\na.jpg"));

    // Files chosen one by one are told whatever their extension; one named
    // twice counts once.
    QTemporaryDir chosen;
    const QString heic = chosen.filePath(QStringLiteral("a.heic"));
    const QString dat = chosen.filePath(QStringLiteral("b.dat"));
    QVERIFY(make_file(heic, "x") && make_file(dat, "x"));
    add_files_and_wait(window, {heic, dat, root.filePath(QStringLiteral("a.jpg")), heic});
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports[2].status, QStringLiteral("No files added · skipped 2 of unsupported formats "
                                               "(HEIC, DAT) · 1 already listed"));
    QCOMPARE(reports[2].status_details,
             QStringLiteral("Unsupported format:\na.heic\nb.dat\n\nAlready listed:\na.jpg"));
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(shown.count, 0);
    QCOMPARE(messages, QStringList());
}

void TestIntake::nothingReadShowsWarningAndLog()
{
    TempAppDir app_dir; // no ExifTool anywhere
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    QString title;
    QString text;
    int rows_while_warning = -1;
    when_modal(window, [&](QWidget *widget) {
        title = widget->windowTitle();
        text = qobject_cast<QMessageBox *>(widget)->text();
        rows_while_warning = window.ui().table->rowCount();
        qobject_cast<QDialog *>(widget)->accept();
    });
    add_files_and_wait(window, {jpg});
    const QString log = QDir(app_dir.path()).filePath(QStringLiteral("metadata_debug.log"));
    QCOMPARE(title, QStringLiteral("Metadata not found"));
    QCOMPARE(text, QStringLiteral("Could not read metadata for selected files.\n"
                                  "Check that ExifTool is available in the local tools folder or "
                                  "file metadata format.\n\nDebug log: ") +
                       QDir::toNativeSeparators(log));
    QVERIFY(QFile::exists(log));
    // Rows are listed as they are read; the warning comes at the end.
    QCOMPARE(rows_while_warning, 1);
    QCOMPARE(window.rows().size(), std::size_t(1));
    QVERIFY(row_title(window.rows()[0]).isEmpty());
    QVERIFY(window.ui().table->show_row(0).tags->toPlainText().isEmpty());
}

void TestIntake::unreadableFilesAreNotRead()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString good = photos.filePath(QStringLiteral("good.jpg"));
    QVERIFY(write_test_image(good));
    run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Good", good});
    const QString gone = photos.filePath(QStringLiteral("gone.jpg"));
    // ExifTool prints a record for these two: one of plain text for the
    // first, and an error for the second, which it cannot read at all.
    const QString text = photos.filePath(QStringLiteral("text.jpg"));
    QVERIFY(make_file(text, "not an image at all"));
    const QString empty = photos.filePath(QStringLiteral("empty.png"));
    QVERIFY(make_file(empty, ""));
    TessarinWindow window;
    QString warning;
    when_modal(window, [&](QWidget *widget) {
        warning =
            widget->windowTitle() + QLatin1Char('|') + qobject_cast<QMessageBox *>(widget)->text();
        qobject_cast<QDialog *>(widget)->accept();
    });
    add_files_and_wait(window, {gone, good, text, empty});
    wait_for_thumbnails(window);
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(4));
    // The files ExifTool could not read are listed "Not read", take no edits
    // and are named in the one box; the image beside them is read.
    QVERIFY(warning.startsWith(QStringLiteral("Some files not read|")));
    QVERIFY2(warning.endsWith(QStringLiteral(":\n\n") + rows[0].path + QLatin1Char('\n') +
                              rows[2].path + QLatin1Char('\n') + rows[3].path),
             qPrintable(warning));
    for (const int unread : {0, 2, 3}) {
        QVERIFY(rows[std::size_t(unread)].facts.unread);
        QVERIFY(row_title(rows[std::size_t(unread)]).isEmpty());
        QVERIFY(window.ui().table->show_row(unread).title->isReadOnly());
        QCOMPARE(thumbnail_of(window, unread)->text(), QStringLiteral("No preview"));
    }
    QVERIFY(!rows[1].facts.unread && !window.ui().table->show_row(1).title->isReadOnly());
    QCOMPARE(row_title(rows[1]), QStringLiteral("Good"));
    QVERIFY(!thumbnail_of(window, 1)->picture().isNull());
}

void TestIntake::filesPerRead_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("sessions");
    QTest::addColumn<int>("per_read");
    QTest::newRow("many files") << 200 << 2 << 4;
    QTest::newRow("each session still has several reads") << 16 << 1 << 4;
    QTest::newRow("fewer files: smaller reads") << 8 << 1 << 2;
    QTest::newRow("too few to share: one by one") << 16 << 4 << 1;
    QTest::newRow("one file") << 1 << 2 << 1;
    QTest::newRow("no sessions counted") << 40 << 0 << 4;
}

void TestIntake::filesPerRead()
{
    QFETCH(int, files);
    QFETCH(int, sessions);
    QFETCH(int, per_read);
    QCOMPARE(IntakeJob::files_per_read(files, sessions), per_read);
}

// A file read in one command with others becomes the same row, with the
// same facts for Save, as a file read by itself, whatever the files beside it.
void TestIntake::filesReadTogetherReadAsAlone()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    QStringList xmp;
    QStringList legacy;
    QStringList headline;
    // Read two to a command, each file that cannot be read shares its
    // command with one that can.
    for (int i = 0; i < 8; ++i) {
        const QString path = photos.filePath(QStringLiteral("p%1.jpg").arg(i));
        paths << path;
        if (i == 2) {
            QVERIFY(make_file(path, "not an image at all"));
        } else if (i == 5) {
            QVERIFY(make_file(path, ""));
        } else if (i != 7) { // 7 is gone
            QVERIFY(write_test_image(path));
            const int kind = int(xmp.size() + legacy.size() + headline.size()) % 3;
            (kind == 0 ? xmp : kind == 1 ? legacy : headline) << path;
        }
    }
    // Each file's values name the file, so a record given to another row shows.
    run_system_exiftool(QStringList{"-q", "-overwrite_original", "-XMP-dc:Title<XMP ${FileName}",
                                    "-XMP-dc:Title-de<DE ${FileName}",
                                    "-XMP-dc:Subject<${FileName}", "-XMP-dc:Subject=xmp"} +
                        xmp);
    run_system_exiftool(QStringList{"-q", "-overwrite_original", "-charset", "iptc=Latin",
                                    "-IPTC:ObjectName<Café ${FileName}",
                                    "-IPTC:Caption-Abstract<Müller ${FileName}",
                                    "-IPTC:Keywords<${FileName}"} +
                        legacy);
    run_system_exiftool(QStringList{"-q", "-overwrite_original",
                                    "-XMP-photoshop:Headline<Headline ${FileName}",
                                    "-XMP-dc:Description<Web ${FileName}"} +
                        headline);

    TessarinWindow together;
    together.sessions = 1;
    QCOMPARE(IntakeJob::files_per_read(paths.size(), together.sessions), 2);
    when_modal(together, [](QWidget *box) { qobject_cast<QDialog *>(box)->accept(); });
    add_files_and_wait(together, paths);
    TessarinWindow alone;
    alone.sessions = 2;
    QCOMPARE(IntakeJob::files_per_read(paths.size(), alone.sessions), 1);
    when_modal(alone, [](QWidget *box) { qobject_cast<QDialog *>(box)->accept(); });
    add_files_and_wait(alone, paths);

    QCOMPARE(together.rows().size(), std::size_t(8));
    QCOMPARE(alone.rows().size(), std::size_t(8));
    for (int i = 0; i < 8; ++i) {
        const RowData &a = together.rows()[std::size_t(i)];
        const RowData &b = alone.rows()[std::size_t(i)];
        const QString name = QFileInfo(paths.at(i)).fileName();
        QCOMPARE(a.path, resolved_absolute_path(paths.at(i)));
        QCOMPARE(a.facts.unread, i == 2 || i == 5 || i == 7);
        if (!a.facts.unread)
            QVERIFY2(a.title.endsWith(name) || a.description.endsWith(name), qPrintable(name));
        QCOMPARE(a.title, b.title);
        QCOMPARE(a.description, b.description);
        QCOMPARE(a.tags, b.tags);
        QCOMPARE(a.facts.unread, b.facts.unread);
        QCOMPARE(a.facts.legacy_iptc, b.facts.legacy_iptc);
        QCOMPARE(a.facts.legacy_iptc, legacy.contains(paths.at(i)));
        QCOMPARE(a.facts.title_tags, b.facts.title_tags);
        QCOMPARE(a.facts.description_tags, b.facts.description_tags);
        QCOMPARE(a.facts.held_known, b.facts.held_known);
        QCOMPARE(a.facts.held_known, !a.facts.unread);
    }
}

void TestIntake::thumbnailSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("small png scaled up") << "small.png" << QSize(20, 10) << QSize(84, 42);
    QTest::newRow("landscape jpeg") << "land.jpg" << QSize(400, 300) << QSize(80, 60);
    QTest::newRow("portrait tiff") << "port.tif" << QSize(300, 600) << QSize(30, 60);
    QTest::newRow("webp") << "wide.webp" << QSize(840, 300) << QSize(84, 30);
}

void TestIntake::thumbnailSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, stored);
    QFETCH(QSize, shown);
    TempAppDir app_dir;
    QTemporaryDir photos;
    const QString path = photos.filePath(name);
    QVERIFY(write_test_image(path, stored.width(), stored.height()));
    TessarinWindow window;
    window._insert_row(path, QString(), QString(), {});
    QCOMPARE(thumbnail_of(window, 0)->picture().size(), shown);
}

void TestIntake::thumbnailFollowsOrientation()
{
    TempAppDir app_dir;
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("turned.jpg"));
    QVERIFY(write_test_image(path, 400, 300));
    run_system_exiftool({"-overwrite_original", "-n", "-Orientation=6", path});
    TessarinWindow window;
    window._insert_row(path, QString(), QString(), {});
    QCOMPARE(thumbnail_of(window, 0)->picture().size(), QSize(45, 60));
}

void TestIntake::thumbnailsFollowTheirRows()
{
    // Thumbnails are decoded on their own threads and arrive after their
    // rows; each row still shows the picture of its own file.
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QList<QSize> sizes = {{400, 300}, {20, 10}, {300, 600}, {840, 300}, {64, 64}, {90, 40}};
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
        paths << photos.filePath(QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
        QVERIFY(write_test_image(paths.last(), sizes[i].width(), sizes[i].height()));
    }
    paths.insert(3, photos.filePath(QStringLiteral("broken.jpg")));
    QVERIFY(make_file(paths.at(3), "not an image"));

    TessarinWindow window;
    window.show();
    // The broken file is listed "Not read", which one box says.
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    wait_for_thumbnails(window);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.front().endsWith(resolved_absolute_path(paths.at(3))));
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));
    for (int row = 0; row < paths.size(); ++row) {
        const QImage expected = load_thumbnail(paths.at(row));
        const ThumbnailCell *cell = thumbnail_of(window, row);
        if (expected.isNull()) {
            QCOMPARE(cell->text(), QStringLiteral("No preview"));
            QVERIFY(cell->picture().isNull());
            continue;
        }
        QCOMPARE(cell->picture().toImage().convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestIntake::readerThatCannotStartMarksRowsNotRead()
{
    // ExifTool answers the probes but cannot be started to read: the files are
    // listed as "Not read", and one box says why first.
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    RunnerRestorer restorer;
    set_process_runner([](const ProcessRequest &request) {
        ProcessResult result;
        if (request.arguments.contains(QStringLiteral("-ver"))) {
            result.started = true;
            result.exit_code = 0;
            result.standard_output = QStringLiteral("12.57");
        }
        return result;
    });
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 30; ++i) {
        paths << photos.filePath(QStringLiteral("f%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last(), 1200, 900));
    }
    TessarinWindow window;
    window.show();
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    // The start-up search asks the same runner: it must be done with it.
    wait_for_exiftool_check(window);
    set_process_runner({});
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(
                 QStringLiteral("Some files not read|ExifTool could not be started (")),
             qPrintable(messages.first()));
    QCOMPARE(window.ui().table->rowCount(), 30);
    QCOMPARE(window.rows().size(), std::size_t(30));
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(window.rows()[std::size_t(i)].path, resolved_absolute_path(paths.at(i)));
        QVERIFY(window.rows()[std::size_t(i)].facts.unread);
    }
    QVERIFY(window.ui().table->show_row(0).title->isReadOnly());
    QVERIFY(!window.pass_running());
    QVERIFY(!window.ui().loading_percent->isVisible());
    // Cleared and added again, the files go through as usual, while pictures
    // of the first batch may still be decoding.
    window.clear_list();
    add_files_and_wait(window, paths.mid(0, 2));
    wait_for_thumbnails(window);
    QCOMPARE(window.rows().size(), std::size_t(2));
    QVERIFY(!window.rows()[1].facts.unread);
    QVERIFY(!thumbnail_of(window, 1)->picture().isNull());
}

void TestIntake::longTitleIsKeptWholeAndMarked()
{
    TempAppDir app_dir;
    TessarinWindow window;
    window._insert_row(QStringLiteral("/x/a.jpg"), QString(300, QLatin1Char('t')),
                       QStringLiteral("d"), {QStringLiteral("k")});
    QCOMPARE(row_title(window.rows()[0]).size(), 300);
    QCOMPARE(window.row_list().over_limit_count(), 1);
    QVERIFY(!window.rows()[0].unsaved());
}

void TestIntake::settingsWriteFailureStillAddsFiles()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    // A folder where the settings file should be makes every write fail.
    QVERIFY(QDir(app_dir.path()).mkdir(QStringLiteral("tessarin_config.json")));
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    // One watch for the whole test: it sets the new limit in the settings
    // dialog and counts every other box, so a warning shown once too often is
    // counted, not left waiting for an answer.
    QStringList warnings;
    QString warning_text;
    when_modal(
        window,
        [&](QWidget *widget) {
            if (auto *dialog = qobject_cast<SettingsDialog *>(widget)) {
                dialog->title_limit->setValue(10);
                find_button(dialog, QStringLiteral("Save"))->click();
                return;
            }
            warnings << widget->windowTitle();
            warning_text = qobject_cast<QMessageBox *>(widget)->text();
            qobject_cast<QDialog *>(widget)->accept();
        },
        ModalAnswers::Every);
    // What Add File does once a file is chosen.
    window._remember_last_open_dir(jpg);
    add_files_and_wait(window, {jpg});
    QCOMPARE(warnings, QStringList({"Settings not saved"}));
    // One sentence that names the file once.
    const QString config =
        QDir::toNativeSeparators(app_dir.file(QStringLiteral("tessarin_config.json")));
    QVERIFY2(warning_text.count(config) == 1, qPrintable(warning_text));
    QString rest = warning_text;
    rest.remove(config);
    QVERIFY2(!rest.contains(QLatin1Char('\n')) && !rest.contains(QLatin1String(". ")) &&
                 rest.endsWith(QLatin1Char('.')),
             qPrintable(warning_text));
    QCOMPARE(window.rows().size(), std::size_t(1));
    QCOMPARE(window.last_open_dir(), resolved_absolute_path(photos.path()));
    // New limits still apply to the open rows (which keep their text, now
    // past the limit); the failure was reported once already and is not
    // brought up at every write.
    window.ui().table->show_row(0).title->setPlainText(QStringLiteral("abcdefghijklmnop"));
    window.open_settings();
    QCOMPARE(window.current_limits().title, 10);
    QCOMPARE(row_title(window.rows()[0]), QStringLiteral("abcdefghijklmnop"));
    QCOMPARE(window.ui().table->show_row(0).title->counter()->text(), QStringLiteral("16/10"));
    QCOMPARE(warnings.size(), 1);
}

void TestIntake::commandDuringIntakeChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("another intake") << "add";
    QTest::newRow("Clear List") << "clear";
    QTest::newRow("Save") << "save";
    QTest::newRow("Multi Edit") << "multi";
    QTest::newRow("Limits") << "limits";
}

void TestIntake::commandDuringIntakeChangesNothing()
{
    QFETCH(QString, command);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << photos.filePath(QStringLiteral("p%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last()));
    }
    const QString extra = photos.filePath(QStringLiteral("extra.png"));
    QVERIFY(write_test_image(extra));

    TessarinWindow window;
    window._insert_row(extra + QStringLiteral(".earlier.jpg"), QStringLiteral("kept"), QString(),
                       {});
    window.ui().table->show_row(0).selected->setChecked(true);
    // Live before the intake, so that what is off during it is the intake's doing.
    wait_for_exiftool_check(window);
    QVERIFY(!command_controls_enabled(window, command).contains(false));

    // Any box or dialog the command opens is noted and closed.
    QStringList opened;
    when_modal(
        window,
        [&opened](QWidget *widget) {
            opened << widget->windowTitle();
            qobject_cast<QDialog *>(widget)->reject();
        },
        ModalAnswers::Every);
    int pass_changes = 0;
    connect(&window, &TessarinWindow::pass_changed, &window, [&pass_changes] { ++pass_changes; });
    // Given as the intake lists its first rows, while others may still be read.
    bool given = false;
    bool intake_running = false;
    QList<bool> enabled;
    int rows_before = -1;
    int rows_after = -1;
    connect(&window.row_list(), &RowList::rows_appended, &window, [&] {
        if (given)
            return;
        given = true;
        intake_running = window.pass() == TessarinWindow::Pass::Intake;
        enabled = command_controls_enabled(window, command);
        rows_before = window.row_list().size();
        give_command(window, command, extra);
        rows_after = window.row_list().size();
    });
    add_files_and_wait(window, paths);

    QVERIFY(given);
    QVERIFY(intake_running);
    QVERIFY(!enabled.isEmpty() && !enabled.contains(true));
    QVERIFY(rows_before > 1);
    QCOMPARE(rows_after, rows_before);
    QCOMPARE(opened, QStringList());
    // One job started and ended: the command started none of its own.
    QCOMPARE(pass_changes, 2);
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(4));
    QCOMPARE(window.ui().table->rowCount(), 4);
    QCOMPARE(row_title(rows[0]), QStringLiteral("kept"));
    for (std::size_t i = 1; i < rows.size(); ++i)
        QCOMPARE(rows[i].path, resolved_absolute_path(paths.at(int(i) - 1)));
    QVERIFY(!window.ui().loading_percent->isVisible());
    QVERIFY(!window.pass_running());
    QVERIFY(!command_controls_enabled(window, command).contains(false));
    // Once the job is over, another intake goes through.
    add_files_and_wait(window, {extra});
    QCOMPARE(rows.size(), std::size_t(5));
}

void TestIntake::closeDuringIntakeStopsAndCloses()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << photos.filePath(QStringLiteral("c%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    window.show();
    QString question;
    EventCounter hidden(QEvent::Hide);
    window.installEventFilter(&hidden);
    QTimer::singleShot(0, &window, [&] {
        when_modal(window, [&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        window.close();
    });
    add_files_and_wait(window, paths);
    QCOMPARE(question, QStringLiteral("Files are being added. Stop and close the app?"));
    QVERIFY(window.rows().size() < std::size_t(4));
    QVERIFY(!window.ui().loading_spinner->isVisible());
    // The window closes itself from the event loop once the pass has stopped.
    hidden.wait_for();
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
