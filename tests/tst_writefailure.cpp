// A failed write in plain words: each failure a user can meet, made to happen
// with the real ExifTool, is told as what happened and what to do, and
// ExifTool's own words are kept for the details only. Full and read-only
// disks are small file systems of the test's own, mounted in a mount
// namespace of its own (the test runs itself again inside one).
#include "app/tessarinwindow.h"
#include "metadata/exiftoolwrite.h"
#include "metadata/writefailure.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStorageInfo>
#include <QTest>

#include <cstdlib>
#include <vector>

#include <unistd.h>

Q_DECLARE_METATYPE(WriteFailureFacts)

namespace {

const char OWN_MOUNTS[] = "TESSARIN_TEST_OWN_MOUNTS";

bool mount(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
}

// Mounts made for one case, undone in reverse order.
struct Mounts {
    QStringList points;
    ~Mounts()
    {
        for (auto point = points.crbegin(); point != points.crend(); ++point)
            QProcess::execute(QStringLiteral("umount"), {*point});
    }
    bool tmpfs(const QString &point, const QString &options)
    {
        if (!mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                    QStringLiteral("tmpfs"), point}))
            return false;
        points << point;
        return true;
    }
    bool bind(const QString &from, const QString &to)
    {
        if (!mount({QStringLiteral("--bind"), from, to}))
            return false;
        points << to;
        return true;
    }
};

// Fills the disk of `folder` until fewer than `left` bytes are free, a page
// at a time.
void fill_disk(const QString &folder, qint64 left)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray page(4096, 'x');
    while (QStorageInfo(folder).bytesAvailable() >= left && filler.write(page) == page.size())
        QVERIFY(filler.flush() || QStorageInfo(folder).bytesAvailable() < page.size());
}

// Takes every free file entry of the disk of `folder`.
void use_up_entries(const QString &folder)
{
    for (int i = 0; i < 100000; ++i) {
        QFile entry(QDir(folder).filePath(QStringLiteral("entry%1").arg(i)));
        if (!entry.open(QIODevice::WriteOnly))
            return;
    }
    QFAIL("The disk kept taking files.");
}

// A title long enough that the photo's new copy needs pages more than the photo.
QString long_title()
{
    return QString(8000, QLatin1Char('t'));
}

WriteOutcome write_title(const QString &path)
{
    const QString exiftool = system_exiftool();
    return write_file(exiftool, QFileInfo(exiftool).absolutePath(), {},
                      {QStringLiteral("-overwrite_original"), QStringLiteral("-m"),
                       QStringLiteral("-P"), QStringLiteral("-XMP-dc:Title=") + long_title(), path},
                      path, 600000);
}

// A process other than this one that holds the file open for writing, as an
// ExifTool writing the photo holds its temporary file.
struct OtherWriter {
    QProcess process;
    explicit OtherWriter(const QString &path)
    {
        process.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec sleep 600 3>\"$0\""), path});
    }
    ~OtherWriter()
    {
        process.kill();
        process.waitForFinished(-1);
    }
};

} // namespace

class TestWriteFailure final : public QObject
{
    Q_OBJECT

private slots:
    void plainWordsFromWhatWasSeen_data();
    void plainWordsFromWhatWasSeen();
    void realFailuresInPlainWords_data();
    void realFailuresInPlainWords();
    void saveTellsFullDiskWithExifToolsWordsInDetails();
    void photoBeingWrittenElsewhereIsNoLeftover();
};

void TestWriteFailure::plainWordsFromWhatWasSeen_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<WriteFailureFacts>("facts");
    QTest::addColumn<QString>("told");
    WriteFailureFacts roomy;
    roomy.free_bytes = qint64(1) << 34;
    roomy.file_size = 5000000;
    WriteFailureFacts full = roomy;
    full.free_bytes = 5100000;
    WriteFailureFacts no_entries = roomy;
    no_entries.no_free_entries = true;
    WriteFailureFacts read_only = roomy;
    read_only.folder_writable = false;
    WriteFailureFacts gone = roomy;
    gone.file_there = false;
    WriteFailureFacts folder_gone = gone;
    folder_gone.folder_there = false;
    const QString writing = QStringLiteral("Error: Error writing output file - /p/a.jpg");
    const QString creating =
        QStringLiteral("Error: Error creating file: /p/a.jpg_exiftool_tmp - /p/a.jpg");
    QTest::newRow("writing, short of room") << writing << full << "Its disk is full: ExifTool";
    QTest::newRow("writing, room enough")
        << writing << roomy << "ExifTool could not finish writing the new copy";
    QTest::newRow("creating, no file entries left")
        << creating << no_entries << "Its disk is full: it has no room for another file";
    QTest::newRow("creating, short of room") << creating << full << "Its disk is full: ExifTool";
    QTest::newRow("creating, read-only folder")
        << creating << read_only << "Its folder is read-only for you";
    QTest::newRow("creating, otherwise")
        << creating << roomy << "ExifTool could not create the new copy";
    QTest::newRow("temporary file appeared")
        << "Error: Temporary file already exists: /p/a.jpg_exiftool_tmp" << roomy
        << "Another program started writing this photo at the same moment";
    QTest::newRow("file gone") << "Error: File not found - /p/a.jpg" << gone
                               << "The file is no longer there";
    QTest::newRow("folder gone") << "Error: File not found - /p/a.jpg" << folder_gone
                                 << "Its folder is no longer there";
    QTest::newRow("renaming") << "Error renaming temporary file to /p/a.jpg" << roomy
                              << "could not put it in the photo's place";
    QTest::newRow("unknown") << "Unknown error" << roomy
                             << "ExifTool could not write it, so nothing was written.";
}

void TestWriteFailure::plainWordsFromWhatWasSeen()
{
    QFETCH(QString, said);
    QFETCH(WriteFailureFacts, facts);
    QFETCH(QString, told);
    const QString reason = write_failure_reason(said, facts);
    QVERIFY2(reason.startsWith(told) || reason.contains(told), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("nothing was written"), Qt::CaseInsensitive),
             qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("Error")), qPrintable(reason));
}

void TestWriteFailure::realFailuresInPlainWords_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("mounts");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("told");
    QTest::newRow("disk with room for the photo, not for its new copy")
        << "copy" << true << "Error writing output file"
        << "Its disk is full: ExifTool";
    QTest::newRow("disk with no room left") << "full" << true << "Error writing output file"
                                            << "Its disk is full: ExifTool";
    QTest::newRow("disk with no file entries left")
        << "entries" << true << "Error creating file"
        << "Its disk is full: it has no room for another file";
    QTest::newRow("writable photo in a read-only folder")
        << "read-only folder" << true << "Error creating file"
        << "Its folder is read-only for you";
    QTest::newRow("photo another program is writing")
        << "other writer" << false << "Temporary file already exists"
        << "Another program started writing this photo";
    QTest::newRow("photo deleted") << "file gone" << false << "File not found"
                                   << "The file is no longer there";
    QTest::newRow("folder deleted") << "folder gone" << false << "File not found"
                                    << "Its folder is no longer there";
}

void TestWriteFailure::realFailuresInPlainWords()
{
    QFETCH(QString, failure);
    QFETCH(bool, mounts);
    if (mounts && !qEnvironmentVariableIsSet(OWN_MOUNTS))
        QSKIP("Neither root nor user namespaces are available here to mount a small file system.");
    QTemporaryDir base;
    Mounts mounted;
    QString folder = base.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(folder));
    QString path = QDir(folder).filePath(QStringLiteral("photo.jpg"));
    std::unique_ptr<OtherWriter> other;
    if (failure == QLatin1String("copy") || failure == QLatin1String("full")) {
        QVERIFY(mounted.tmpfs(folder, QStringLiteral("size=512k")));
        QVERIFY(write_test_image(path, 400, 300));
        const qint64 size = QFileInfo(path).size();
        // Room for the photo itself is what the Save checks before writing.
        fill_disk(folder, failure == QLatin1String("copy") ? size + 4096 : 1);
        if (failure == QLatin1String("copy"))
            QVERIFY(QStorageInfo(folder).bytesAvailable() >= size);
    } else if (failure == QLatin1String("entries")) {
        QVERIFY(mounted.tmpfs(folder, QStringLiteral("size=512k,nr_inodes=8")));
        QVERIFY(write_test_image(path, 400, 300));
        use_up_entries(folder);
    } else if (failure == QLatin1String("read-only folder")) {
        // The folder is read-only; the photo in it, a writable file mounted
        // in its place, is not.
        QVERIFY(write_test_image(path, 400, 300));
        const QString writable = base.filePath(QStringLiteral("writable.jpg"));
        QVERIFY(QFile::copy(path, writable));
        QVERIFY(mounted.bind(folder, folder));
        QVERIFY(mount({QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder}));
        QVERIFY(mounted.bind(writable, path));
        QVERIFY(QFileInfo(path).isWritable());
    } else if (failure == QLatin1String("other writer")) {
        QVERIFY(write_test_image(path, 400, 300));
        const QString temporary = path + QStringLiteral("_exiftool_tmp");
        other = std::make_unique<OtherWriter>(temporary);
        QTRY_VERIFY(file_in_use(temporary));
    } else if (failure == QLatin1String("file gone")) {
        path = QDir(folder).filePath(QStringLiteral("gone.jpg"));
    } else {
        path = base.filePath(QStringLiteral("gone/photo.jpg"));
    }
    const QByteArray before = bytes_of(path);

    const WriteOutcome outcome = write_title(path);
    QVERIFY(!outcome.written);
    QFETCH(QString, said);
    QVERIFY2(outcome.message.contains(said), qPrintable(outcome.message));
    const QString reason = write_failure_reason(outcome.message, write_failure_facts(path));
    QFETCH(QString, told);
    QVERIFY2(reason.startsWith(told), qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("Error")) &&
                 !reason.contains(QStringLiteral("earlier")),
             qPrintable(reason));
    QCOMPARE(bytes_of(path), before);
}

// The Save of a photo whose disk has room for it but not for its new copy:
// the box says so in plain words, ExifTool's words are in its details.
void TestWriteFailure::saveTellsFullDiskWithExifToolsWordsInDetails()
{
    if (!qEnvironmentVariableIsSet(OWN_MOUNTS))
        QSKIP("Neither root nor user namespaces are available here to mount a small file system.");
    QTemporaryDir base;
    Mounts mounted;
    QVERIFY(mounted.tmpfs(base.path(), QStringLiteral("size=512k")));
    const QString path = base.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(write_test_image(path, 400, 300));
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {path});
    // The new values, within the limits, grow the photo by more than a page
    // (4,972 bytes for the title and description alone, measured).
    window.row_list().set_text(0, RowField::Title, QString(200, QLatin1Char('t')));
    window.row_list().set_text(0, RowField::Description, QString(250, QLatin1Char('d')));
    window.row_list().set_text(0, RowField::Tags, QStringLiteral("harbour, cranes, evening, sea"));
    fill_disk(base.path(), QFileInfo(path).size() + 4096);
    QVERIFY(QStorageInfo(base.path()).bytesAvailable() >= QFileInfo(path).size());
    const QByteArray before = bytes_of(path);

    QString title;
    QString text;
    QString details;
    when_modal(window, [&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        title = box->windowTitle();
        text = box->text();
        details = box->detailedText();
        box->accept();
    });
    save_and_wait(window);
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(title, QStringLiteral("Save finished with errors"));
    QVERIFY2(text.startsWith(QStringLiteral("1 file: 1 not saved.\n\nNot saved:\n\n") + path +
                             QStringLiteral("\nIts disk is full: ExifTool")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Error")), qPrintable(text));
    QVERIFY2(details.contains(QStringLiteral("ExifTool said: Error: Error writing output file")),
             qPrintable(details));
    QCOMPARE(window.ui().status_note->text(), QStringLiteral("Save of 1 file: 1 not saved"));
}

// A photo whose temporary file another program holds open is being written
// by that program now: the Save says so and does not call the file a
// leftover of an earlier save; once that program is done, the photo is
// written.
void TestWriteFailure::photoBeingWrittenElsewhereIsNoLeftover()
{
    QTemporaryDir base;
    const QString path = base.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(write_test_image(path, 400, 300));
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    const QString temporary = path + QStringLiteral("_exiftool_tmp");
    QStringList messages;
    collect_messages(messages, &window);
    {
        OtherWriter other(temporary);
        QTRY_VERIFY(file_in_use(temporary));
        // The row read meanwhile says so too.
        add_files_and_wait(window, {path});
        const QString told = window.ui().table->show_row(0).title->toolTip();
        QVERIFY2(told.contains(QStringLiteral("Another program was writing this photo")),
                 qPrintable(told));
        QVERIFY(!told.contains(QStringLiteral("earlier")));
        window.row_list().set_text(0, RowField::Title, QStringLiteral("Edited"));
        save_and_wait(window);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(
            messages[0].startsWith(
                QStringLiteral("Save finished with errors|1 file: 1 not saved.\n\nNot saved:\n\n") +
                path + QStringLiteral("\nAnother program is writing this photo right now")),
            qPrintable(messages[0]));
        QVERIFY(!messages[0].contains(QStringLiteral("earlier")));
    }
    // The other program has finished and removed its file.
    QVERIFY(QFile::remove(temporary));
    messages.clear();
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QCOMPARE(run_system_exiftool({"-XMP-dc:Title", "-s3", path}).trimmed(),
             QStringLiteral("Edited"));
}

// Runs itself again in a mount namespace of its own (as root of a user
// namespace when the system allows one, else as the administrator it is),
// where the small file systems it mounts are seen by it and its ExifTool only
// and go with it.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet(OWN_MOUNTS)) {
        for (const char *options : {"-rm", "-m"}) {
            if (std::system(
                    (std::string("unshare ") + options + " true >/dev/null 2>&1").c_str()) != 0)
                continue;
            qputenv(OWN_MOUNTS, "1");
            std::vector<char *> arguments{const_cast<char *>("unshare"),
                                          const_cast<char *>(options), const_cast<char *>("--")};
            for (int i = 0; i < argc; ++i)
                arguments.push_back(argv[i]);
            arguments.push_back(nullptr);
            ::execvp("unshare", arguments.data());
            qunsetenv(OWN_MOUNTS);
            break;
        }
    }
    QApplication app(argc, argv);
    TestWriteFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writefailure.moc"
