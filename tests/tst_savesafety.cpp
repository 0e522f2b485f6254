// Save writes only over files as the user knows them: files the user may not
// write stay as they are, a link put in a file's place is not followed, two
// windows saving the same files never both count a file as holding their
// values, and what stands in a write's way is told in the program's words.

#include "app/tessarinwindow.h"
#include "core/rowlist.h"
#include "support/describedphotos.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestSaveSafety final : public QObject
{
    Q_OBJECT

private slots:
    void filesTheUserMayNotWriteStayAsTheyAre_data();
    void filesTheUserMayNotWriteStayAsTheyAre();
    void twoWindowsNeverBothCountAFileSaved();
    void leftoverIsToldEverySave();
    void fullDiskIsToldAsSuch();
};

void TestSaveSafety::filesTheUserMayNotWriteStayAsTheyAre_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("read-only") << "mode 444"
                               << "It is read-only for you";
    QTest::newRow("another user's") << "owner"
                                    << "It is read-only for you";
    QTest::newRow("replaced by a link") << "link"
                                        << "It was replaced by a link";
}

void TestSaveSafety::filesTheUserMayNotWriteStayAsTheyAre()
{
    QFETCH(QString, kind);
    if (kind == QStringLiteral("owner") && ::geteuid() != 0)
        QSKIP("Only an administrator can give a file to another user.");
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("photo.jpg"));
    const QString elsewhere = photos.filePath(QStringLiteral("elsewhere.jpg"));
    QVERIFY(write_described_photo(path, "Harbour", "Cranes"));
    QVERIFY(write_described_photo(elsewhere, "Elsewhere", "Other"));

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {path});
    if (kind == QStringLiteral("mode 444")) {
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == QStringLiteral("owner")) {
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    } else {
        // The file's name now points at another picture.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(elsewhere, path));
    }
    const QByteArray before = bytes_of(path);
    const QByteArray elsewhere_before = bytes_of(elsewhere);
    window.row_list().set_text(0, RowField::Title, QStringLiteral("Edited"));

    QStringList asked;
    QStringList reported;
    save_answering(window, QStringLiteral("Overwrite"), asked, reported);
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(bytes_of(elsewhere), elsewhere_before);
    QCOMPARE(QFileInfo(path).isSymLink(), kind == QStringLiteral("link"));
    QFETCH(QString, told);
    QVERIFY2(reported.front().contains(told), qPrintable(reported.front()));
    QVERIFY(window.rows()[0].unsaved());
}

// Two windows save the same files at once, each with its own sessions: a
// file counts as saved in at most one of them, and then holds its values.
void TestSaveSafety::twoWindowsNeverBothCountAFileSaved()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        paths << photos.filePath(QStringLiteral("photo%1.jpg").arg(i));
        QVERIFY(write_described_photo(paths.last(), "Title", "Description"));
    }
    TessarinWindow first;
    TessarinWindow second;
    for (TessarinWindow *window : {&first, &second}) {
        window->sessions = 2;
        wait_for_exiftool_check(*window);
        add_files_and_wait(*window, paths);
    }
    for (int i = 0; i < paths.size(); ++i) {
        first.row_list().set_text(i, RowField::Title, QStringLiteral("First"));
        second.row_list().set_text(i, RowField::Title, QStringLiteral("Second"));
    }
    QStringList asked;
    QStringList reported;
    // One watch answers the boxes of both windows.
    answer_boxes(first, QStringLiteral("Reload"), asked, reported);
    first.save_all();
    second.save_all();
    wait_until([&] { return !first.pass_running() && !second.pass_running(); });
    wait_until([&] { return reported.size() == 2; });

    for (int i = 0; i < paths.size(); ++i) {
        const QString held = xmp(paths[i], QStringLiteral("Title"));
        const bool first_saved = !first.rows()[std::size_t(i)].unsaved();
        const bool second_saved = !second.rows()[std::size_t(i)].unsaved();
        QVERIFY2(first_saved != second_saved, qPrintable(paths[i]));
        QCOMPARE(held, first_saved ? QStringLiteral("First") : QStringLiteral("Second"));
    }
}

// A temporary file left beside a photo by a write that never finished: the
// row says so from the start, and every Save explains it in the program's
// own words until the file is gone.
void TestSaveSafety::leftoverIsToldEverySave()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString path = photos.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(write_described_photo(path, "Harbour", "Cranes"));
    const QString leftover = path + QStringLiteral("_exiftool_tmp");
    QVERIFY(QFile::copy(path, leftover));

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {path});
    window.show();
    const RowWidgets &shown = window.ui().table->show_row(0);
    QVERIFY(shown.title->marked());
    QVERIFY(shown.title->toolTip().contains(QStringLiteral("A temporary file left by an earlier "
                                                           "save that did not finish")));
    window.row_list().set_text(0, RowField::Title, QStringLiteral("Edited"));
    const QByteArray before = bytes_of(path);
    for (int save = 0; save < 2; ++save) {
        QStringList asked;
        QStringList reported;
        save_answering(window, QStringLiteral("Reload"), asked, reported);
        QCOMPARE(bytes_of(path), before);
        QVERIFY2(reported.front().contains(QDir::toNativeSeparators(leftover)) &&
                     reported.front().contains(QStringLiteral("delete that file")) &&
                     !reported.front().contains(QStringLiteral("already exists")),
                 qPrintable(reported.front()));
    }
    QVERIFY(QFile::remove(leftover));
    QStringList asked;
    QStringList reported;
    save_answering(window, QStringLiteral("Reload"), asked, reported);
    QCOMPARE(xmp(path, QStringLiteral("Title")), QStringLiteral("Edited"));
    QVERIFY(!window.ui().table->show_row(0).title->marked());
}

// A small file system of its own, filled up: the report says the disk is
// full, not ExifTool's "Error writing output file".
void TestSaveSafety::fullDiskIsToldAsSuch()
{
    QTemporaryDir mount_point;
    if (::geteuid() != 0 || QProcess::execute(QStringLiteral("mount"),
                                              {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                               QStringLiteral("-o"), QStringLiteral("size=256k"),
                                               QStringLiteral("tmpfs"), mount_point.path()}) != 0)
        QSKIP("A small file system cannot be mounted here.");
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mount_point.path()};
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    const QString path = mount_point.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(write_test_image(path, 400, 300));
    run_system_exiftool(
        {QStringLiteral("-overwrite_original"), QStringLiteral("-XMP-dc:Title=Harbour"), path});

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {path});
    // Fill the rest of the disk, but for less than the photo takes.
    QFile filler(mount_point.filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    while (QStorageInfo(mount_point.path()).bytesAvailable() >= QFileInfo(path).size() &&
           filler.write(block) == block.size())
        filler.flush();
    filler.close();
    QVERIFY(QStorageInfo(mount_point.path()).bytesAvailable() < QFileInfo(path).size());
    window.row_list().set_text(0, RowField::Title, QStringLiteral("Edited"));
    const QByteArray before = bytes_of(path);

    QStringList asked;
    QStringList reported;
    save_answering(window, QStringLiteral("Reload"), asked, reported);
    QCOMPARE(bytes_of(path), before);
    QVERIFY2(reported.front().contains(QStringLiteral("Its disk is full")),
             qPrintable(reported.front()));
}

QTEST_MAIN(TestSaveSafety)
#include "tst_savesafety.moc"
