// Importing titles, descriptions and tags from CSV files as the agencies,
// spreadsheets and this program's own export write them: the columns each
// layout names, which rows a line reaches (and which it must not), the
// modes, values over the limits, undo, and the window's preview and refusals.
#include "app/csvcommands.h"
#include "app/tessarinwindow.h"
#include "core/csvimport.h"
#include "core/fieldlimits.h"
#include "support/testsupport.h"
#include "widgets/importdialog.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Mode = MultiEdit::Mode;

// The same name in two folders, and a name of its own.
const QStringList PATHS = {
    QStringLiteral("/photos/a/IMG_1.jpg"), QStringLiteral("/photos/a/IMG_2.jpg"),
    QStringLiteral("/photos/b/IMG_2.jpg"), QStringLiteral("/photos/b/sea.png")};

// Appends the rows in the order of PATHS, so indices in the tests are fixed: 0 is IMG_1.jpg, 1 and
// 2 are the two IMG_2.jpg, 3 is sea.png. Title, description and tags all start out filled, so a
// field that was cleared can be told from one that was left alone.
void fill(RowList &list)
{
    for (const QString &path : PATHS) {
        RowData row;
        row.path = path;
        row.title = QStringLiteral("old title");
        row.description = QStringLiteral("old description");
        row.tags = QStringLiteral("old");
        list.append(row);
    }
}

// Each row as "title|description|tags", one line each.
QString state_of(const RowList &list)
{
    // One string holds the whole list, so a single comparison also catches a change in a row that
    // the CSV never named.
    QStringList lines;
    for (const RowData &row : list.rows()) {
        QString line = row.title + QLatin1Char('|') + row.description + QLatin1Char('|') + row.tags;
        for (const RowField field : ROW_FIELDS) {
            // The mark depends on the list's own limits: with a title limit of 10, a title of 21
            // characters adds " [over 21>10]". Marks follow the order of ROW_FIELDS and come after
            // the tags.
            const FieldOver over = FieldLimits::over_of(row.text(field), field, list.limits());
            if (over.over())
                line += QStringLiteral(" [over %1>%2]").arg(over.count).arg(over.limit);
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Joins reading and matching in one call. A table that could not be read never reaches
// CsvImport::plan; its error is carried over into an otherwise empty plan, so tests look for both
// kinds of refusal in plan.error.
ImportPlan plan_of(const QByteArray &csv, const RowList &list, bool ignore_case = false)
{
    const CsvTable table = CsvRead::read(csv);
    if (table.ok())
        return CsvImport::plan(table, list.rows(), ignore_case);
    ImportPlan refused;
    refused.error = table.error;
    return refused;
}

// The array runs title, description, tags. With empty_clears left false, an empty cell leaves the
// field alone even under Replace.
ImportModes chosen_modes(Mode title, Mode description, Mode tags, bool empty_clears = false)
{
    return ImportModes{{title, description, tags}, empty_clears};
}

// Must stay equal to what state_of gives for a row made by fill. It carries no mark, so it holds
// only under limits that the old texts fit: "old title" has 9 characters, just within the 10 set
// in overLimitsCountedAndMarked.
const QString UNTOUCHED = QStringLiteral("old title|old description|old");

// Gives back an empty string when the file can't be opened or takes fewer bytes than given. The
// name is fixed, so a second call with the same directory overwrites the first file, and the file
// lasts only as long as the QTemporaryDir.
QString write_file(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("import.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    // The QFile is closed as it goes out of scope here, which flushes its buffer, so the caller
    // can read the whole content through the path.
    return path;
}

} // namespace

// Lets a QVariant hold ImportModes, which the "chosen" column of modes_data and its QFETCH rely
// on. The macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(ImportModes)

class TestCsvImport final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared here and finds a test's data by the
    // suffix _data, so a test and its data function must be renamed together.
    void layouts_data();
    void layouts();
    void matching_data();
    void matching();
    void refused_data();
    void refused();
    void modes_data();
    void modes();
    void overLimitsCountedAndMarked();
    void undoRestoresEveryRow();
    void windowPreviewsAndApplies();
    void windowLetsTheUserChooseHowAMixedFileReads_data();
    void windowLetsTheUserChooseHowAMixedFileReads();
    void windowRefusesAndChangesNothing_data();
    void windowRefusesAndChangesNothing();
};

// Each CSV holds one line, for sea.png. "used" lists the columns the plan takes, in file order,
// and "sea" is the text expected for row 3 afterwards.
void TestCsvImport::layouts_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QString>("sea");
    // Category and Releases have no meaning here and must be missing from "used". Tags are split
    // at commas and joined again with a comma and a space, so "waves,dusk,sea" becomes "waves,
    // dusk, sea". No column gives a description, so the old one stays.
    QTest::newRow("Adobe Stock") << QByteArray("Filename,Title,Keywords,Category,Releases\r\n"
                                               "sea.png,Waves at dusk,\"waves,dusk,sea\",1,\r\n")
                                 << QStringList{"Filename \u2192 file name", "Title \u2192 title",
                                                "Keywords \u2192 tags"}
                                 << "Waves at dusk|old description|waves, dusk, sea";
    // Shutterstock's Description is the one-line caption: it fills the title.
    QTest::newRow("Shutterstock") << QByteArray(
                                         "Filename,Description,Keywords,Categories,Editorial\n"
                                         "sea.png,Waves at dusk,\"waves, dusk\",Nature,no\n")
                                  << QStringList{"Filename \u2192 file name",
                                                 "Description \u2192 title", "Keywords \u2192 tags"}
                                  << "Waves at dusk|old description|waves, dusk";
    // This program's Full export names folders the Windows way, and its
    // paths tell apart two files of the same name.
    QTest::newRow("Full")
        << QByteArray("File name,Folder,Title,Description,Tags\r\n"
                      "sea.png,\\photos\\b,Waves,\"Long waves, at dusk\",\"waves; sea\"\r\n")
        << QStringList{"File name \u2192 file name", "Folder \u2192 folder", "Title \u2192 title",
                       "Description \u2192 description", "Tags \u2192 tags"}
        << "Waves|Long waves, at dusk|waves, sea";
    // The spaces around the cell are dropped. A caption column fills the description, unlike the
    // Description column in the Shutterstock layout above, which fills the title.
    QTest::newRow("only some columns, other names")
        << QByteArray("name,caption\nsea.png,  Rocks and foam  \n")
        << QStringList{"name \u2192 file name", "caption \u2192 description"}
        << "old title|Rocks and foam|old";
    // The byte E9 followed by a semicolon is not valid UTF-8, which forces the other encoding. The
    // comma inside the quotes still parts the tags, although the columns are parted by semicolons.
    QTest::newRow("semicolons, Windows-1252")
        << QByteArray("FILE NAME;Title;Keywords\r\nsea.png;Caf\xE9;\"caf\xE9, cr\xE8me\"\r\n")
        << QStringList{"FILE NAME \u2192 file name", "Title \u2192 title", "Keywords \u2192 tags"}
        << "Caf\u00e9|old description|caf\u00e9, cr\u00e8me";
    // The literal is split after the BOM because a hex escape takes every hex digit that follows:
    // joined up, the F of "Filename" would become part of \xBF. The BOM must not end up in the
    // first column's name, or that column would not be recognised.
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF"
                      "Filename,Title\nsea.png,Caf\xC3\xA9\n")
        << QStringList{"Filename \u2192 file name", "Title \u2192 title"}
        << "Caf\u00e9|old description|old";
}

void TestCsvImport::layouts()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, sea);
    RowList list;
    fill(list);
    // The plan refers to rows by index, so the list must not change between planning and applying.
    const ImportPlan plan = plan_of(csv, list);
    QVERIFY2(plan.error.isEmpty(), qPrintable(plan.error));
    // QTEST compares with the data column of the given name, which is why "used" and other
    // expected values have no QFETCH.
    QTEST(plan.columns.used, "used");
    const RowList::TextsOutcome outcome = CsvImport::apply(list, plan, ImportModes());
    QCOMPARE(outcome.rows, 1);
    // Only the file the line names changes.
    QCOMPARE(state_of(list),
             QStringList({UNTOUCHED, UNTOUCHED, UNTOUCHED, sea}).join(QLatin1Char('\n')));
}

void TestCsvImport::matching_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("ignore_case");
    QTest::addColumn<QList<int>>("matched");
    QTest::addColumn<QStringList>("unmatched");
    QTest::addColumn<QStringList>("ambiguous");
    const QByteArray lines("Filename,Title\n"
                           "IMG_1.jpg,One\n"
                           "IMG_2.jpg,Two\n"
                           "gone.jpg,Gone\n"
                           ",No name\n"
                           "img_1.JPG,Other case\n"
                           "sea.png,Sea\n"
                           "sea.png,Sea again\n");
    QTest::newRow("names in their case")
        << lines << false << QList<int>{0}
        << QStringList{"gone.jpg", "Line 5: no file name", "img_1.JPG"}
        << QStringList{"IMG_2.jpg (2 files of this name)", "sea.png (lines 7, 8)"};
    // Where names ignore letter case, the other case names the same row twice.
    QTest::newRow("names in any case")
        << lines << true << QList<int>{} << QStringList{"gone.jpg", "Line 5: no file name"}
        << QStringList{"IMG_2.jpg (2 files of this name)", "IMG_1.jpg (lines 2, 6)",
                       "sea.png (lines 7, 8)"};
    // A path decides between the two files of one name, and names the file
    // unmatched as the CSV gives it.
    QTest::newRow("paths") << QByteArray("Path,Title\n"
                                         "/photos/b/IMG_2.jpg,Two\n"
                                         "/photos/c/IMG_2.jpg,Elsewhere\n"
                                         "\"C:\\photos\\a\\IMG_1.jpg\",Windows\n")
                           << false << QList<int>{2}
                           << QStringList{"/photos/c/IMG_2.jpg", "C:\\photos\\a\\IMG_1.jpg"}
                           << QStringList{};
}

void TestCsvImport::matching()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, ignore_case);
    RowList list;
    fill(list);
    const ImportPlan plan = plan_of(csv, list, ignore_case);
    // Only the row numbers are kept, in the plan's order, so a test row must list them in that
    // order too.
    QList<int> matched;
    for (const ImportMatch &match : plan.matched)
        matched << match.row;
    QTEST(matched, "matched");
    QTEST(plan.unmatched, "unmatched");
    QTEST(plan.ambiguous, "ambiguous");
}

void TestCsvImport::refused_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    // Title and Keywords are both known columns, but without one that names files no line can be
    // tied to a row, so the whole file is refused.
    QTest::newRow("no file column") << QByteArray("Title,Keywords\nSea,\"a,b\"\n")
                                    << "No column names the files. The first line must name a "
                                       "column such as \"Filename\", \"File name\" or \"Path\".";
    // Blank lines alone count as an empty file and give this message, not the one about the
    // missing file column.
    QTest::newRow("empty") << QByteArray("\r\n\r\n") << "The file is empty.";
}

void TestCsvImport::refused()
{
    QFETCH(QByteArray, csv);
    RowList list;
    fill(list);
    const ImportPlan plan = plan_of(csv, list);
    QTEST(plan.error, "error");
    // A refused plan must not carry matches next to its error, or code that applied it anyway
    // would change rows.
    QVERIFY(plan.matched.empty());
}

// "fields" counts the fields that really change in the one matched row, so a kept field or a
// skipped empty cell adds nothing. In the first case the title and the tags change, which makes 2.
void TestCsvImport::modes_data()
{
    QTest::addColumn<ImportModes>("chosen");
    QTest::addColumn<QString>("sea");
    QTest::addColumn<int>("fields");
    // The line has a title, an empty description and tags, one of them held
    // and one given twice in two letter cases: it goes in once.
    QTest::newRow("replace; an empty cell leaves the field")
        << ImportModes() << "New|old description|OLD, new" << 2;
    // The same line with empty_clears set: the empty Description cell now wipes the old text, so
    // the count rises from 2 to 3.
    QTest::newRow("empty cells clear")
        << chosen_modes(Mode::Replace, Mode::Replace, Mode::Replace, true) << "New||OLD, new" << 3;
    // Add leaves the row's own spelling, so "OLD" counts as held and only "new" is added. Under
    // Replace the CSV's spelling is taken instead, giving "OLD, new". The description is on
    // Replace but its cell is empty, so only the tags count.
    QTest::newRow("keep the title, add tags") << chosen_modes(Mode::Keep, Mode::Replace, Mode::Add)
                                              << "old title|old description|old, new" << 1;
    // Keep outranks empty_clears: the empty description cell clears nothing here.
    QTest::newRow("keep everything")
        << chosen_modes(Mode::Keep, Mode::Keep, Mode::Keep, true) << UNTOUCHED << 0;
}

void TestCsvImport::modes()
{
    QFETCH(ImportModes, chosen);
    QFETCH(int, fields);
    RowList list;
    fill(list);
    // "new" and "New " differ in case and in a trailing space, yet count as one tag, and the first
    // spelling is the one that stays.
    const ImportPlan plan =
        plan_of("Filename,Title,Description,Keywords\nsea.png,New,,\"OLD, new, New \"\n", list);
    const RowList::TextsOutcome outcome = CsvImport::apply(list, plan, chosen);
    QCOMPARE(outcome.fields, fields);
    QTEST(list.at(3).title + QLatin1Char('|') + list.at(3).description + QLatin1Char('|') +
              list.at(3).tags,
          "sea");
}

void TestCsvImport::overLimitsCountedAndMarked()
{
    RowList list;
    // The order is title, description, tags; the title limit counts characters and the tag limit
    // counts tags. They are set on the list itself, since both the preview and state_of measure
    // against the list's limits.
    list.set_limits({10, 250, 3});
    fill(list);
    // A title past 10 characters, four tags in place of a limit of 3, and an
    // Add that takes the row past it: each is kept whole, counted before and marked.
    const QByteArray csv("Filename,Title,Keywords\n"
                         "IMG_1.jpg,A title of 22 letters,\"a,b,c,d\"\n"
                         "sea.png,Short,\"x,y,z\"\n");
    const ImportPlan plan = plan_of(csv, list);
    const ImportModes add = chosen_modes(Mode::Replace, Mode::Replace, Mode::Add);
    // The preview has to run before apply, because its counts compare the changes with the rows as
    // they still are.
    const RowList::TextsOutcome before =
        list.preview_texts(CsvImport::changes(plan, add, list.rows()));
    // The three are the title of IMG_1.jpg (21 characters against 10, spaces included, whatever
    // number its text gives), its tags (old plus four makes 5 against 3) and those of sea.png (old
    // plus three makes 4 against 3).
    QCOMPARE(before.over, 3);
    const RowList::TextsOutcome outcome = CsvImport::apply(list, plan, add);
    // The preview must promise exactly what apply then does, so all three counts are compared.
    QCOMPARE(outcome.rows, before.rows);
    QCOMPARE(outcome.fields, before.fields);
    QCOMPARE(outcome.over, before.over);
    QCOMPARE(state_of(list),
             QStringList({"A title of 22 letters|old description|old, a, b, c, d [over 21>10] "
                          "[over 5>3]",
                          UNTOUCHED, UNTOUCHED, "Short|old description|old, x, y, z [over 4>3]"})
                 .join(QLatin1Char('\n')));
}

void TestCsvImport::undoRestoresEveryRow()
{
    RowList list;
    fill(list);
    // A fifth row with its unread flag set. The CSV names it, so it is matched like the others,
    // but the import must not write to it.
    RowData unread;
    unread.path = QStringLiteral("/photos/unread.jpg");
    unread.facts.unread = true;
    list.append(unread);
    const QString before = state_of(list);
    // The Folder column tells the two IMG_2.jpg apart, so no line is ambiguous and all five find a
    // row.
    const ImportPlan plan = plan_of("File name,Folder,Title,Keywords\n"
                                    "IMG_1.jpg,/photos/a,One,one\n"
                                    "IMG_2.jpg,/photos/a,Two a,two\n"
                                    "IMG_2.jpg,/photos/b,Two b,two\n"
                                    "sea.png,/photos/b,Sea,sea\n"
                                    "unread.jpg,/photos,Never,read\n",
                                    list);
    QCOMPARE(int(plan.matched.size()), 5);
    // Taken just before the import, so the check below depends only on the difference and not on
    // what filling the list may have pushed.
    const int steps = list.undo_stack().count();
    // A row never read takes nothing.
    QCOMPARE(CsvImport::apply(list, plan, ImportModes()).rows, 4);
    const QString after = state_of(list);
    // The whole import is one undo step, however many rows and fields it touches, so a single undo
    // takes all of it back.
    QCOMPARE(list.undo_stack().count(), steps + 1);
    QCOMPARE(list.undo_stack().undoText(), QStringLiteral("Import CSV"));
    list.undo();
    QCOMPARE(state_of(list), before);
    list.redo();
    QCOMPARE(state_of(list), after);
    // Guards the comparisons above: if the import changed nothing, undo and redo would seem to
    // work as well.
    QVERIFY(after != before);
}

void TestCsvImport::windowPreviewsAndApplies()
{
    // Declared before the window so that it is destroyed after it.
    TempAppDir app_dir;
    TessarinWindow window;
    // Importing needs rows to match against, so the button is off while the list is empty and
    // comes on once rows are there.
    QVERIFY(!window.ui().import_csv_btn->isEnabled());
    for (const QString &path : PATHS)
        window._insert_row(path, QStringLiteral("old title"), QString(), {QStringLiteral("old")});
    QVERIFY(window.ui().import_csv_btn->isEnabled());
    QTemporaryDir dir;
    // Of the four lines, IMG_1.jpg and sea.png each match one row, IMG_2.jpg fits two rows, and
    // gone.jpg fits none. The two matches change a title and tags each, hence "2 files (4 fields)"
    // below.
    const QString file = write_file(dir, "Filename;Title;Keywords\r\n"
                                         "IMG_1.jpg;Caf\xE9 at dawn;\"caf\xE9, old\"\r\n"
                                         "IMG_2.jpg;Two;two\r\n"
                                         "gone.jpg;Gone;gone\r\n"
                                         "sea.png;A very long title indeed;\"sea, foam\"\r\n");
    QVERIFY(!file.isEmpty());
    // The title limit of 20 is chosen so that "A very long title indeed", at 24 characters, goes
    // past it while "Café at dawn", at 12, does not.
    window.row_list().change_limits({20, 250, 50});

    bool answered = false;
    QStringList shown;
    // Has to be set up before import_csv opens the dialog. A failed QVERIFY in the lambda returns
    // only from the lambda, so the texts are gathered in "shown" and compared in the test body,
    // and "answered" tells whether the handler got to its end.
    when_modal(window, [&](QWidget *widget) {
        auto *dialog = qobject_cast<ImportDialog *>(widget);
        QVERIFY(dialog);
        shown << dialog->reading->text() << dialog->matched->text()
              << dialog->unmatched_label->text() << dialog->unmatched->item(0)->text()
              << dialog->ambiguous_label->text() << dialog->ambiguous->item(0)->text()
              << dialog->empty_note->text() << dialog->summary->text();
        // Box 0 is the title. Keeping it drops both titles from the summary, so 4 fields become 2,
        // and the note on the limit goes too, since the long title would no longer be written.
        dialog->mode_boxes[0]->setCurrentIndex(dialog->mode_boxes[0]->findText("Keep"));
        shown << dialog->summary->text();
        // Adding keeps the row's own tag and puts the new ones after it.
        dialog->mode_boxes[0]->setCurrentIndex(dialog->mode_boxes[0]->findText("Replace"));
        // Box 2 is the tags, in the order that chosen_modes uses. The choice is found by its
        // label, so renaming a mode in the dialog breaks this step.
        dialog->mode_boxes[2]->setCurrentIndex(dialog->mode_boxes[2]->findText("Add"));
        dialog->apply_button->click();
        answered = true;
    });
    window.import_csv(file);
    // Waits for the dialog to close as well as for the handler to finish, since the results below
    // are those of the accepted import.
    wait_until([&] { return answered && !QApplication::activeModalWidget(); });
    QCOMPARE(shown,
             QStringList({"Encoding: not UTF-8, read as Windows-1252 \u00b7 Values "
                          "separated by: semicolon",
                          "Matched by file name: 2 files", "Not in the list: 1 file", "gone.jpg",
                          "Ambiguous, not imported: 1", "IMG_2.jpg (2 files of this name)",
                          "An empty cell leaves the row's value as it is.",
                          "Changes 2 files (4 fields). 1 value goes past its limit: it is kept "
                          "whole and marked, and Save writes it shortened.",
                          "Changes 2 files (2 fields)."}));
    QCOMPARE(window.rows()[0].title, QStringLiteral("Caf\u00e9 at dawn"));
    // The CSV gives "café, old", but Add puts the row's own tag first and doesn't repeat it.
    QCOMPARE(window.rows()[0].tags, QStringLiteral("old, caf\u00e9"));
    QCOMPARE(window.rows()[3].title, QStringLiteral("A very long title indeed"));
    QCOMPARE(window.row_list().over_limit_count(), 1);
    // IMG_2.jpg was ambiguous, so its line must reach neither of the two rows.
    QCOMPARE(window.rows()[1].title, QStringLiteral("old title"));
    QCOMPARE(window.ui().status_note->text(), QStringLiteral("Imported CSV: 2 of 4 files changed "
                                                             "\u00b7 1 value over its limit"));
}

// "choice" is an index into the dialog's read_as box: 0 keeps the line by line reading, 1 reads
// everything as Windows-1252.
void TestCsvImport::windowLetsTheUserChooseHowAMixedFileReads_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QStringList>("titles");
    // By default each line reads the way it makes sense; the user may say
    // the UTF-8-looking line was Windows-1252 all along.
    QTest::newRow("as read") << 0
                             << "Encoding: UTF-8, but line 3 is not: read as Windows-1252 \u00b7 "
                                "Values separated by: comma"
                             << QStringList{"Caf\u00e9", "na\u00efve"};
    QTest::newRow("Windows-1252 throughout")
        << 1 << "Encoding: Windows-1252 throughout, as chosen \u00b7 Values separated by: comma"
        << QStringList{"Caf\u00c3\u00a9", "na\u00efve"};
}

void TestCsvImport::windowLetsTheUserChooseHowAMixedFileReads()
{
    QFETCH(int, choice);
    TempAppDir app_dir;
    TessarinWindow window;
    for (const char *name : {"/photos/a.jpg", "/photos/b.jpg"})
        window._insert_row(QString::fromLatin1(name), QStringLiteral("old"), QString(), {});
    QTemporaryDir dir;
    // A UTF-8 file with one line a Windows-1252 program added.
    const QString file = write_file(dir, "Filename,Title\na.jpg,Caf\xC3\xA9\nb.jpg,na\xEFve\n");
    QVERIFY(!file.isEmpty());

    bool answered = false;
    QStringList differing;
    QString reading;
    when_modal(window, [&](QWidget *widget) {
        auto *dialog = qobject_cast<ImportDialog *>(widget);
        QVERIFY(dialog);
        // isVisibleTo asks whether the box would show once the dialog does, so the check doesn't
        // depend on the dialog being on screen already.
        QVERIFY(dialog->read_as->isVisibleTo(dialog));
        differing << dialog->differing_label->text();
        for (int i = 0; i < dialog->differing->count(); ++i)
            differing << dialog->differing->item(i)->text();
        dialog->read_as->setCurrentIndex(choice);
        // Read after the choice is made, because the label has to follow it at once.
        reading = dialog->reading->text();
        dialog->apply_button->click();
        answered = true;
    });
    window.import_csv(file);
    wait_until([&] { return answered && !QApplication::activeModalWidget(); });
    QCOMPARE(differing, QStringList({"1 line reads differently in the two:",
                                     "Line 2: \u201cCaf\u00e9\u201d, or as Windows-1252: "
                                     "\u201cCaf\u00c3\u00a9\u201d"}));
    QTEST(reading, "reading");
    QTEST(QStringList({window.rows()[0].title, window.rows()[1].title}), "titles");
}

void TestCsvImport::windowRefusesAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unclosed quote") << QByteArray("Filename,Title\n"
                                                  "sea.png,Sea\n"
                                                  "IMG_1.jpg,\"Open\n")
                                    << "Line 3: a quoted value is never closed";
    // The reason is looked for inside the message, so the first sentence of the error is enough
    // here.
    QTest::newRow("no file column") << QByteArray("Title\nSea\n") << "No column names the files.";
    // Grown to one byte past the limit below (a sparse file, written at once).
    QTest::newRow("too large") << QByteArray("Filename,Title\nsea.png,Sea\n")
                               << "It is larger than 50 MB";
}

void TestCsvImport::windowRefusesAndChangesNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    TempAppDir app_dir;
    TessarinWindow window;
    for (const QString &path : PATHS)
        window._insert_row(path, QStringLiteral("old title"), QString(), {});
    QTemporaryDir dir;
    const QString file = write_file(dir, csv);
    // Depends on the tag of the data row, so renaming that row would leave its file small and let
    // the import go ahead.
    if (QTest::currentDataTag() == QLatin1String("too large"))
        QVERIFY(QFile(file).resize(CsvCommands::MAX_IMPORT_BYTES + 1));
    const int steps = window.row_list().undo_stack().count();
    QStringList messages;
    // Set up before import_csv so that the message is caught when it appears. Each entry is title
    // and text joined by a bar, as the check on its beginning shows.
    collect_messages(messages, &window);
    window.import_csv(file);
    wait_until([&] { return !messages.isEmpty(); });
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("Import CSV|Nothing was imported")),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(reason), qPrintable(messages.first()));
    // Unchanged titles alone would not show an empty step left on the undo stack, so the count is
    // compared as well.
    QCOMPARE(window.row_list().undo_stack().count(), steps);
    for (const RowData &row : window.rows())
        QCOMPARE(row.title, QStringLiteral("old title"));
}

// The window tests need a QApplication, which QTEST_MAIN creates in a build with Qt Widgets. The
// .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
