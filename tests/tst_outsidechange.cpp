// Files other programs change after they were read: Save asks what to do,
// keeps the other program's changes in the fields the user did not edit, and
// writes nothing over a field both changed.

#include "app/tessarinwindow.h"
#include "core/fieldtext.h"
#include "core/outsidechange.h"
#include "core/rowlist.h"
#include "support/describedphotos.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// The first test checks the merge of a single field as a table, without files. The other two drive
// a whole window on real photos that ExifTool reads and writes, so they cover the question, the
// files, the rows and the report together.
class TestOutsideChange final : public QObject
{
    Q_OBJECT

private slots:
    void mergeKeepsEditsAndTakesTheRest_data();
    void mergeKeepsEditsAndTakesTheRest();
    void filesChangedOutsideAreAskedAbout_data();
    void filesChangedOutsideAreAskedAbout();
    void editsMeetOutsideChanges();
};

// Three versions of the title meet: the one shown, the one last read and the one in the file now.
// "edited" means the merged row still differs from the file. "conflict" needs both sides to have
// changed the title, and to different values.
void TestOutsideChange::mergeKeepsEditsAndTakesTheRest_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("was_in_file");
    QTest::addColumn<QString>("now_in_file");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("not edited: the new value") << "Old"
                                               << "Old"
                                               << "New"
                                               << "New" << false << false;
    QTest::newRow("edited, file field unchanged") << "Mine"
                                                  << "Old"
                                                  << "Old"
                                                  << "Mine" << true << false;
    QTest::newRow("edited, file field changed too") << "Mine"
                                                    << "Old"
                                                    << "Theirs"
                                                    << "Mine" << true << true;
    // Emptying the field outside is a change like any other, so it conflicts with the user's edit.
    // The conflict then holds an empty text, which must stay distinct from no conflict.
    QTest::newRow("edited, cleared outside") << "Mine"
                                             << "Old"
                                             << ""
                                             << "Mine" << true << true;
    // Both differ from "Old", but they are equal, so there is neither a conflict nor anything to
    // write.
    QTest::newRow("both made the same change: nothing left to save") << "Same"
                                                                     << "Old"
                                                                     << "Same"
                                                                     << "Same" << false << false;
    // The new value is compared and shown with "\n". Kept with "\r\n", the row would differ from
    // its own file without an edit.
    QTest::newRow("line ends as the editor holds them") << "Old"
                                                        << "Old"
                                                        << "One\r\nTwo"
                                                        << "One\nTwo" << false << false;
}

void TestOutsideChange::mergeKeepsEditsAndTakesTheRest()
{
    QFETCH(QString, shown);
    QFETCH(QString, was_in_file);
    QFETCH(QString, now_in_file);
    RowData row;
    row.path = QStringLiteral("/photos/a.jpg");
    row.checked = true;
    row.title = shown;
    // Index 0 is the title and 1 the description. The description is the same in all three
    // versions, so the flags checked below can only come from the title.
    row.in_file[0] = was_in_file;
    row.description = row.in_file[1] = QStringLiteral("Description");
    RowData fresh;
    fresh.path = row.path;
    fresh.title = now_in_file;
    fresh.description = QStringLiteral("Description");

    const OutsideChange change = merge_outside_change(row, fresh);
    QTEST(change.row.title, "merged");
    QTEST(change.edited, "edited");
    QTEST(change.any_conflict(), "conflict");
    // The row takes the file's new value as its known one even when the shown text stays the
    // user's. This is how the row learns what is in the file now.
    QCOMPARE(change.row.in_file[0], FieldText::as_editor_text(now_in_file));
    if (change.any_conflict())
        QCOMPARE(*change.row.conflicts[0], now_in_file);
    // The check mark belongs to the list and not to the file: the fresh reading sets none, and the
    // merge must keep the row's own.
    QVERIFY(change.row.checked);
    QCOMPARE(change.row.description, QStringLiteral("Description"));
}

void TestOutsideChange::filesChangedOutsideAreAskedAbout_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("reload") << "Reload";
    QTest::newRow("overwrite") << "Overwrite";
    QTest::newRow("cancel") << "Cancel";
}

void TestOutsideChange::filesChangedOutsideAreAskedAbout()
{
    QFETCH(QString, answer);
    // Declared before the window so that it is destroyed after it: the directories outlive the
    // window that works in them.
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
    // The checks below index the rows, in the order the files were added: 0 is the changed file, 1
    // the edited one.
    QCOMPARE(window.rows().size(), std::size_t(2));
    // Another program changes one file after it was listed; the user edits
    // the other one only.
    change_outside(changed, QStringLiteral("Description"), QStringLiteral("Cranes in fog"));
    // Taken after the outside change and before the save, so equal bytes later mean that the save
    // itself wrote nothing.
    const QByteArray changed_bytes = bytes_of(changed);
    const QByteArray edited_bytes = bytes_of(edited);
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Market day"));

    QStringList asked;
    QStringList reported;
    // A cancelled save gives no report, as checked at the end, so this branch waits for the pass
    // to stop. The answer is set up before save_all(), because the question comes up during it.
    if (answer == QStringLiteral("Cancel")) {
        answer_boxes(window, answer, asked, reported);
        window.save_all();
        wait_until([&] { return !window.pass_running(); });
    } else {
        save_answering(window, answer, asked, reported);
    }
    // One question about the one changed file. The size is checked first, as the lines after it
    // read the front of the list.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.front().startsWith(
                 QStringLiteral("1 file was changed by another program since it was read:")) &&
                 asked.front().contains(window.rows()[0].path),
             qPrintable(asked.front()));

    if (answer == QStringLiteral("Reload")) {
        // The other program's change stays, and the row shows it.
        QCOMPARE(bytes_of(changed), changed_bytes);
        // The user had not edited this row, so the merge takes the other program's description and
        // leaves nothing to save.
        QCOMPARE(window.rows()[0].description, QStringLiteral("Cranes in fog"));
        QVERIFY(!window.rows()[0].unsaved());
        QCOMPARE(xmp(edited, QStringLiteral("Title")), QStringLiteral("Market day"));
        // The reloaded file holds what its row shows: nothing failed.
        QCOMPARE(reported.front(), QStringLiteral("Save|Metadata saved successfully."));
    } else if (answer == QStringLiteral("Overwrite")) {
        // The text the row still shows goes over the other program's "Cranes in fog", although the
        // user never edited this row.
        QCOMPARE(xmp(changed, QStringLiteral("Description")), QStringLiteral("Cranes at dawn"));
        QCOMPARE(xmp(edited, QStringLiteral("Title")), QStringLiteral("Market day"));
    } else {
        // Cancel stops the whole save: the edited file is not written either, although no other
        // program touched it, and its edit stays waiting in the row.
        QCOMPARE(bytes_of(changed), changed_bytes);
        QCOMPARE(bytes_of(edited), edited_bytes);
        QVERIFY(reported.isEmpty());
        QVERIFY(window.rows()[1].unsaved());
    }
}

// The user's edits go into a changed file where the other program changed
// other fields; where it changed the same field, nothing is written and the
// field says why.
void TestOutsideChange::editsMeetOutsideChanges()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString merged = photos.filePath(QStringLiteral("merged.jpg"));
    const QString clashing = photos.filePath(QStringLiteral("clashing.jpg"));
    const QString lengthened = photos.filePath(QStringLiteral("lengthened.jpg"));
    QVERIFY(write_described_photo(merged, "Harbour", "Cranes at dawn"));
    QVERIFY(write_described_photo(clashing, "Market", "Stalls"));
    QVERIFY(write_described_photo(lengthened, "Pier", "Boats"));

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {merged, clashing, lengthened});
    // The title is edited in all three rows. What differs is the outside change: another field,
    // the same field, and another field with a value past its limit.
    window.row_list().set_text(0, RowField::Title, QStringLiteral("Harbour at dawn"));
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Market day"));
    window.row_list().set_text(2, RowField::Title, QStringLiteral("Pier at noon"));
    change_outside(merged, QStringLiteral("Description"), QStringLiteral("Cranes in fog"));
    change_outside(clashing, QStringLiteral("Title"), QStringLiteral("Fish market"));
    // Past the description limit of 250: no question before Save covered it.
    const QString long_description = QString(300, QLatin1Char('b'));
    change_outside(lengthened, QStringLiteral("Description"), long_description);
    const QByteArray clashing_bytes = bytes_of(clashing);
    const QByteArray lengthened_bytes = bytes_of(lengthened);

    QStringList asked;
    QStringList reported;
    save_answering(window, QStringLiteral("Reload"), asked, reported);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.front().startsWith(QStringLiteral("3 files were changed")));

    QCOMPARE(xmp(merged, QStringLiteral("Title")), QStringLiteral("Harbour at dawn"));
    QCOMPARE(xmp(merged, QStringLiteral("Description")), QStringLiteral("Cranes in fog"));
    QVERIFY(!window.rows()[0].unsaved());
    QCOMPARE(bytes_of(clashing), clashing_bytes);
    // A reference into the window's rows. It is read only up to the checks just below, before a
    // row is removed from the list.
    const RowData &kept = window.rows()[1];
    QCOMPARE(kept.title, QStringLiteral("Market day"));
    QVERIFY(kept.unsaved());
    // value_or() makes a missing conflict fail the comparison instead of reading an empty
    // optional.
    QCOMPARE(kept.conflicts[0].value_or(QString()), QStringLiteral("Fish market"));
    // The long value is neither shortened nor written under the user's edit:
    // the file stays, the row shows it whole, and the report says why.
    QCOMPARE(bytes_of(lengthened), lengthened_bytes);
    QCOMPARE(window.rows()[2].description, long_description);
    QCOMPARE(window.rows()[2].title, QStringLiteral("Pier at noon"));
    // "merged" is the one file written. "clashing" and "lengthened" are the two held back, for
    // different reasons, and the report must give the reason for the long value.
    QVERIFY2(reported.front().contains(QStringLiteral("value longer than the limit in a field "
                                                      "you did not edit")) &&
                 reported.front().startsWith(QStringLiteral(
                     "Save|3 files: 1 written, 2 held back (changed by another program).")),
             qPrintable(reported.front()));
    window.show();
    const RowWidgets &shown = window.ui().table->show_row(1);
    // The mark and the tooltip are how the user learns of the held back title, and the tooltip
    // names the value the other program wrote.
    QVERIFY(shown.title->marked());
    QVERIFY(shown.title->toolTip().contains(QStringLiteral("Fish market")));

    // Saved again, the user's text goes over the other change, and the mark
    // goes (the long value, which would be asked about, is out of this test).
    QVERIFY(window.row_list().remove({2}));
    // Empties the reports of the first save before the second one adds its own.
    reported.clear();
    save_answering(window, QStringLiteral("Reload"), asked, reported);
    // The first save left "Fish market" as the value known from the file. The file has not changed
    // since, so the user's title now counts as a plain edit and is written.
    QCOMPARE(xmp(clashing, QStringLiteral("Title")), QStringLiteral("Market day"));
    QVERIFY(!window.rows()[1].conflicts[0]);
    QVERIFY(!window.ui().table->show_row(1).title->marked());
}

// These tests open windows and so need a full GUI application, unlike tests of the core alone.
QTEST_MAIN(TestOutsideChange)
#include "tst_outsidechange.moc"
