// Save writes only what the user meant, over files as the user knows them:
// changes other programs made since the files were read are kept, files the
// user may not write stay as they are, a link put in a file's place is not
// followed, and two windows saving the same files never both count a file
// as holding their values.

#include "app/tessarinwindow.h"
#include "support/modalwatch.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/fieldtext.h"
#include "widgets/outsidechange.h"
#include "widgets/rowlist.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A photo with a title and a description in XMP only, as many programs
// write them.
bool write_described_photo(const QString &path, const QString &title, const QString &description)
{
    if (!write_test_image(path))
        return false;
    run_system_exiftool({QStringLiteral("-overwrite_original"), "-XMP-dc:Title=" + title,
                         "-XMP-dc:Description=" + description, path});
    return true;
}

// Another program's edit: XMP only, the file replaced as ExifTool does.
void change_outside(const QString &path, const QString &tag, const QString &value)
{
    run_system_exiftool(
        {QStringLiteral("-overwrite_original"), "-XMP-dc:" + tag + "=" + value, path});
}

QString xmp(const QString &path, const QString &tag)
{
    return run_system_exiftool({QStringLiteral("-s3"), "-XMP-dc:" + tag, path}).trimmed();
}

void save_answering(TessarinWindow &window, const QString &answer, QStringList &asked,
                    QStringList &reported)
{
    answer_boxes(window, answer, asked, reported);
    window.save_all();
    wait_until([&] { return !window.pass_running() && !reported.isEmpty(); });
}

} // namespace

class TestSaveSafety final : public QObject
{
    Q_OBJECT

private slots:
    void mergeKeepsEditsAndTakesTheRest_data();
    void mergeKeepsEditsAndTakesTheRest();
    void filesChangedOutsideAreAskedAbout_data();
    void filesChangedOutsideAreAskedAbout();
    void editsMeetOutsideChanges();
    void filesTheUserMayNotWriteStayAsTheyAre_data();
    void filesTheUserMayNotWriteStayAsTheyAre();
    void twoWindowsNeverBothCountAFileSaved();
    void leftoverIsToldEverySave();
    void fullDiskIsToldAsSuch();
};

void TestSaveSafety::mergeKeepsEditsAndTakesTheRest_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("was_in_file");
    QTest::addColumn<QString>("now_in_file");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("not edited: the new value") << "Old"
                                               << "Old"
                                               << "New" << false << "New" << false << false;
    QTest::newRow("edited, file field unchanged") << "Mine"
                                                  << "Old"
                                                  << "Old" << false << "Mine" << true << false;
    QTest::newRow("edited, file field changed too") << "Mine"
                                                    << "Old"
                                                    << "Theirs" << false << "Mine" << true << true;
    QTest::newRow("edited, cleared outside") << "Mine"
                                             << "Old"
                                             << "" << false << "Mine" << true << true;
    QTest::newRow("both made the same change") << "Same"
                                               << "Old"
                                               << "Same" << false << "Same" << true << false;
    QTest::newRow("cut to the limit, not edited") << "Ol"
                                                  << "Old"
                                                  << "New" << true << "New" << false << false;
    QTest::newRow("line ends as the editor holds them")
        << "Old"
        << "Old"
        << "One\r\nTwo" << false << "One\nTwo" << false << false;
}

void TestSaveSafety::mergeKeepsEditsAndTakesTheRest()
{
    QFETCH(QString, shown);
    QFETCH(QString, was_in_file);
    QFETCH(QString, now_in_file);
    QFETCH(bool, cut);
    RowData row;
    row.path = QStringLiteral("/photos/a.jpg");
    row.checked = true;
    row.title = shown;
    row.in_file[0] = was_in_file;
    if (cut)
        row.cuts[0] = {3, 2};
    row.description = row.in_file[1] = QStringLiteral("Description");
    RowData fresh;
    fresh.path = row.path;
    fresh.title = now_in_file;
    fresh.description = QStringLiteral("Description");

    const OutsideChange change = merge_outside_change(row, fresh);
    QTEST(change.row.title, "merged");
    QTEST(change.edited, "edited");
    QTEST(change.any_conflict(), "conflict");
    QCOMPARE(change.row.in_file[0], FieldText::as_editor_text(now_in_file));
    if (change.any_conflict())
        QCOMPARE(*change.row.conflicts[0], now_in_file);
    QVERIFY(change.row.checked);
    QCOMPARE(change.row.description, QStringLiteral("Description"));
}

void TestSaveSafety::filesChangedOutsideAreAskedAbout_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("reload") << "Reload";
    QTest::newRow("overwrite") << "Overwrite";
    QTest::newRow("cancel") << "Cancel";
}

void TestSaveSafety::filesChangedOutsideAreAskedAbout()
{
    QFETCH(QString, answer);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString changed = photos.filePath(QStringLiteral("changed.jpg"));
    const QString edited = photos.filePath(QStringLiteral("edited.jpg"));
    QVERIFY(write_described_photo(changed, "Harbour", "Cranes at dawn"));
    QVERIFY(write_described_photo(edited, "Market", "Stalls"));

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {changed, edited});
    QCOMPARE(window.rows().size(), std::size_t(2));
    // Another program changes one file after it was listed; the user edits
    // the other one only.
    change_outside(changed, QStringLiteral("Description"), QStringLiteral("Cranes in fog"));
    const QByteArray changed_bytes = bytes_of(changed);
    const QByteArray edited_bytes = bytes_of(edited);
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Market day"));

    QStringList asked;
    QStringList reported;
    if (answer == QStringLiteral("Cancel")) {
        answer_boxes(window, answer, asked, reported);
        window.save_all();
        wait_until([&] { return !window.pass_running(); });
    } else {
        save_answering(window, answer, asked, reported);
    }
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.front().startsWith(
                 QStringLiteral("1 file was changed by another program since it was read:")) &&
                 asked.front().contains(window.rows()[0].path),
             qPrintable(asked.front()));

    if (answer == QStringLiteral("Reload")) {
        // The other program's change stays, and the row shows it.
        QCOMPARE(bytes_of(changed), changed_bytes);
        QCOMPARE(window.rows()[0].description, QStringLiteral("Cranes in fog"));
        QVERIFY(!window.rows()[0].unsaved());
        QCOMPARE(xmp(edited, QStringLiteral("Title")), QStringLiteral("Market day"));
        QVERIFY2(reported.front().contains(
                     QStringLiteral("1 changed by another program since they were read and "
                                    "reloaded")),
                 qPrintable(reported.front()));
    } else if (answer == QStringLiteral("Overwrite")) {
        QCOMPARE(xmp(changed, QStringLiteral("Description")), QStringLiteral("Cranes at dawn"));
        QCOMPARE(xmp(edited, QStringLiteral("Title")), QStringLiteral("Market day"));
    } else {
        QCOMPARE(bytes_of(changed), changed_bytes);
        QCOMPARE(bytes_of(edited), edited_bytes);
        QVERIFY(reported.isEmpty());
        QVERIFY(window.rows()[1].unsaved());
    }
}

// The user's edits go into a changed file where the other program changed
// other fields; where it changed the same field, nothing is written and the
// field says why.
void TestSaveSafety::editsMeetOutsideChanges()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString merged = photos.filePath(QStringLiteral("merged.jpg"));
    const QString clashing = photos.filePath(QStringLiteral("clashing.jpg"));
    QVERIFY(write_described_photo(merged, "Harbour", "Cranes at dawn"));
    QVERIFY(write_described_photo(clashing, "Market", "Stalls"));

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {merged, clashing});
    window.row_list().set_text(0, RowField::Title, QStringLiteral("Harbour at dawn"));
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Market day"));
    change_outside(merged, QStringLiteral("Description"), QStringLiteral("Cranes in fog"));
    change_outside(clashing, QStringLiteral("Title"), QStringLiteral("Fish market"));
    const QByteArray clashing_bytes = bytes_of(clashing);

    QStringList asked;
    QStringList reported;
    save_answering(window, QStringLiteral("Reload"), asked, reported);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.front().startsWith(QStringLiteral("2 files were changed")));

    QCOMPARE(xmp(merged, QStringLiteral("Title")), QStringLiteral("Harbour at dawn"));
    QCOMPARE(xmp(merged, QStringLiteral("Description")), QStringLiteral("Cranes in fog"));
    QVERIFY(!window.rows()[0].unsaved());
    QCOMPARE(bytes_of(clashing), clashing_bytes);
    const RowData &kept = window.rows()[1];
    QCOMPARE(kept.title, QStringLiteral("Market day"));
    QVERIFY(kept.unsaved());
    QCOMPARE(kept.conflicts[0].value_or(QString()), QStringLiteral("Fish market"));
    QVERIFY2(reported.front().contains(
                 QStringLiteral("1 not saved (1 changed by another program in a field you "
                                "edited)")),
             qPrintable(reported.front()));
    window.show();
    const RowWidgets &shown = window.table->show_row(1);
    QVERIFY(shown.title->counter()->property("marked").toBool());
    QVERIFY(shown.title->toolTip().contains(QStringLiteral("Fish market")));

    // Saved again, the user's text goes over the other change, and the mark goes.
    reported.clear();
    save_answering(window, QStringLiteral("Reload"), asked, reported);
    QCOMPARE(xmp(clashing, QStringLiteral("Title")), QStringLiteral("Market day"));
    QVERIFY(!window.rows()[1].conflicts[0]);
    QVERIFY(!window.table->show_row(1).title->counter()->property("marked").toBool());
}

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
    const RowWidgets &shown = window.table->show_row(0);
    QVERIFY(shown.title->counter()->property("marked").toBool());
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
    QVERIFY(!window.table->show_row(0).title->counter()->property("marked").toBool());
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
