/*
 * Checks the CSV export from one quoted field up to the window's export button. Rows go through
 * CsvExport as they do in the program: check lists the problems, files turns rows into bytes,
 * write puts those on disk and outcome_text tells the result. What lands on disk is mostly read
 * back by Python's csv module, so a python3 that can be started is needed and the writer is not
 * judged by its own rules. The dialog tests install answer_export before they click, because the
 * file dialog and message boxes are modal and would otherwise wait for a user.
 */
#include "support/testsupport.h"

#include "app/settings.h"
#include "app/tessarinwindow.h"
#include "core/csvexport.h"
#include "core/csvtext.h"
#include "core/rowdata.h"
#include "core/rowview.h"
#include "widgets/exportdialog.h"
#include "widgets/filterbar.h"
#include "widgets/mainwidgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <numeric>

// Test data columns carry their values by metatype, which is how these two types pass through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(ExportRow)

namespace {

// Reads a CSV file as Python's csv module does (UTF-8, no byte-order mark
// expected: one would stick to the first header name) and gives its records.
QList<QStringList> read_with_python(const QString &path)
{
    // The path goes in as an argument of its own, with no shell between, so spaces and non-ASCII
    // names need no quoting. Opening with newline='' leaves line ends to the csv reader, so a line
    // break inside a quoted field comes back unchanged.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    // The wait has no time limit, and it also returns false when python3 could not be started.
    // Both failures give an empty list, which the callers' comparisons then report as a mismatch.
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    QList<QStringList> records;
    // json.dumps escapes non-ASCII characters by default, so the text survives whatever encoding
    // Python uses for its standard output.
    for (const QJsonValue &record : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        records << record.toVariant().toStringList();
    return records;
}

// The default tags are seven, the fewest Shutterstock accepts, so a row that tests something else
// raises no keyword problem by accident.
ExportRow row(const QString &path, const QString &title, const QString &description = {},
              const QString &tags = QStringLiteral("a, b, c, d, e, f, g"))
{
    return {path, title, description, tags};
}

// The number keeps the keywords distinct, so a long list is not flagged for repeats: a count of 3
// gives "tag0, tag1, tag2".
QString tags_list(int count, const QString &stem = QStringLiteral("tag"))
{
    QStringList tags;
    for (int i = 0; i < count; ++i)
        tags << stem + QString::number(i);
    return tags.join(QStringLiteral(", "));
}

// The data records of the files, in order, after checking that each file
// starts with the header and holds at most `max_rows` records.
QList<QStringList> data_records(const QStringList &paths, const QStringList &header, int max_rows)
{
    QList<QStringList> records;
    for (const QString &path : paths) {
        QList<QStringList> file = read_with_python(path);
        // The order of these tests matters: takeFirst needs a list that is not empty, and it
        // removes the header, so the size compared with max_rows counts data records only. Any bad
        // file empties the whole result, which the caller sees as a wrong number of records.
        if (file.isEmpty() || file.takeFirst() != header || file.size() > max_rows)
            return {};
        records += file;
    }
    return records;
}

// Answers every modal window an export opens while `context` lives: its
// file dialog picks `target`, and each message box goes to `on_box`.
void answer_export(QObject &context, const QString &target,
                   std::function<void(QMessageBox *)> on_box, QString *opened_in = nullptr)
{
    // The handler runs after this function has returned, so it holds its own copies of the target
    // and the callback. The string behind opened_in is only pointed to and must still exist
    // whenever a file dialog may open.
    when_modal(
        context,
        [target, on_box = std::move(on_box), opened_in](QWidget *widget) {
            if (auto *files = qobject_cast<QFileDialog *>(widget)) {
                // The folder is noted before selectFile, since selecting a file by absolute path
                // can move the dialog to that file's folder.
                if (opened_in)
                    *opened_in = files->directory().absolutePath();
                files->selectFile(target);
                // QFileDialog declares accept as protected while QDialog has it public. The call
                // is virtual, so the file dialog's own version still runs.
                static_cast<QDialog *>(files)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                // The callback has to close the box itself, or the box's modal loop goes on.
                on_box(box);
            }
        },
        ModalAnswers::Every);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the test of the same name, which then runs once for each row of it.
class TestCsvExport final : public QObject
{
    Q_OBJECT
private slots:
    void fieldQuoting_data();
    void fieldQuoting();
    void readBackByPython_data();
    void readBackByPython();
    void shutterstockDescription_data();
    void shutterstockDescription();
    void agencyChecks_data();
    void agencyChecks();
    void sameNamesFlagBothFiles();
    void adobeSplit_data();
    void adobeSplit();
    void failedWriteIsTold();
    void scopeFollowsChecksAndFilter();
    void dialogListsProblemsThenWrites();
    void splitAsksBeforeReplacingNumberedFiles();
    void exportButtonFollowsTheList();
    void exportFollowsTheOrderShownAndKeepsItsFolder();
};

void TestCsvExport::fieldQuoting_data()
{
    // The values streamed into each newRow must follow the order and types of the addColumn calls,
    // and QFETCH finds a column by the name given here.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Sunset over sea"
                           << "Sunset over sea";
    // An empty value is written as nothing at all, not as a pair of quotes.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    // Each inner quote is doubled and the field is wrapped, so the three quotes at the end are the
    // doubled inner one and the closing one.
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "one\ntwo"
                               << "\"one\ntwo\"";
    // A lone carriage return needs quotes as much as a line feed does, because CSV readers may
    // take it as the end of a record.
    QTest::newRow("carriage return") << "one\rtwo"
                                     << "\"one\rtwo\"";
    // Spreadsheets and some uploaders trim unquoted fields.
    QTest::newRow("leading space") << " x"
                                   << "\" x\"";
    QTest::newRow("trailing tab") << "x\t"
                                  << "\"x\t\"";
    QTest::newRow("inner space only") << "x y"
                                      << "x y";
}

void TestCsvExport::fieldQuoting()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(CsvText::field(value), written);
    // A record is its fields joined by bare commas and ended with CR LF, the last record of a file
    // included. For the value a,b that gives "a,b","a,b" and the line end.
    QCOMPARE(CsvText::record({value, value}), written + QLatin1Char(',') + written + "\r\n");
}

void TestCsvExport::readBackByPython_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("records");
    // Every value exactly as the row shows it: nothing trimmed, cut or
    // reformatted, whatever it holds.
    const QString folder = QDir::toNativeSeparators(QStringLiteral("/photos/Ünïcode ✓"));
    QTest::newRow("full") << ExportFormat::Full
                          << QStringList{"File name", "Folder", "Title", "Description", "Tags"}
                          << QList<QStringList>{
                                 {"IMG, 1.jpg", folder, "\"Quoted\" start, comma",
                                  "line one\nline two\n", "a, b, c \"d\", 🌅"},
                                 {"日本.jpg", folder, " leading and trailing ",
                                  "Москва 🏙 ночью", "東京, Ελλάδα"},
                                 {"empty.jpg", folder, "", "", ""},
                             };
    // This format leaves out the folder and the description, joins keywords with a comma and no
    // space, and keeps its last two columns empty.
    QTest::newRow("adobe stock")
        << ExportFormat::AdobeStock
        << QStringList{"Filename", "Title", "Keywords", "Category", "Releases"}
        << QList<QStringList>{
               {"IMG, 1.jpg", "\"Quoted\" start, comma", "a,b,c \"d\",🌅", "", ""},
               {"日本.jpg", " leading and trailing ", "東京,Ελλάδα", "", ""},
               {"empty.jpg", "", "", "", ""},
           };
}

void TestCsvExport::readBackByPython()
{
    QFETCH(ExportFormat, format);
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, records);
    const QString folder = QStringLiteral("/photos/Ünïcode ✓/");
    // Tags are the one value that changes on the way: they are split at commas, semicolons and
    // line breaks, empty pieces are dropped, and the rest is joined anew. The first row's tags
    // therefore come back as four keywords, although they end in two stray commas.
    const std::vector<ExportRow> rows{
        {folder + "IMG, 1.jpg", "\"Quoted\" start, comma", "line one\nline two\n",
         "a; b,\n c \"d\", 🌅,,"},
        {folder + "日本.jpg", " leading and trailing ", "Москва 🏙 ночью",
         "東京\nΕλλάδα"},
        {folder + "empty.jpg", "", "", ""},
    };
    QTemporaryDir dir;
    const QStringList paths = {dir.filePath(QStringLiteral("out.csv"))};
    const std::vector<QByteArray> files = CsvExport::files(rows, format);
    // Each byte array is the content of one file, so write needs as many paths as there are
    // arrays.
    QCOMPARE(files.size(), std::size_t(1));
    QVERIFY(CsvExport::write(paths, files).failed.isEmpty());
    // UTF-8 without a byte-order mark, header first, records ended with CR LF.
    QVERIFY(bytes_of(paths[0]).startsWith(header.join(QLatin1Char(',')).toUtf8() + "\r\n"));
    // The last row, empty.jpg, ends with an empty field in both formats, so the file's last bytes
    // are a comma and CR LF.
    QVERIFY(bytes_of(paths[0]).endsWith(",\r\n"));
    QCOMPARE(read_with_python(paths[0]), QList<QStringList>{header} + records);
}

void TestCsvExport::shutterstockDescription_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("written");
    QTest::newRow("title") << "Red fox"
                           << "A red fox in snow"
                           << "Red fox";
    QTest::newRow("no title") << ""
                              << "A red fox in snow"
                              << "A red fox in snow";
    // A title of nothing but white space counts as missing, so the description takes its place.
    QTest::newRow("blank title") << " \n"
                                 << "A red fox"
                                 << "A red fox";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TestCsvExport::shutterstockDescription()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, written);
    // Shutterstock has no title column: the title, or failing that the description, fills
    // Description. The semicolon in the tags also shows that keywords are split and rejoined, not
    // copied.
    const ExportRow fox{QStringLiteral("/p/fox.jpg"), title, description,
                        QStringLiteral("fox;snow")};
    QCOMPARE(CsvExport::header(ExportFormat::Shutterstock),
             QStringList({"Filename", "Description", "Keywords", "Categories"}));
    QCOMPARE(CsvExport::fields(fox, ExportFormat::Shutterstock),
             QStringList({"fox.jpg", written, "fox,snow", ""}));
}

void TestCsvExport::agencyChecks_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<ExportRow>("row");
    QTest::addColumn<QStringList>("problems");
    const auto adobe = ExportFormat::AdobeStock;
    const auto shutter = ExportFormat::Shutterstock;
    // 26 letters and the four characters of ".jpg" make 30, the longest name Adobe Stock takes
    // here.
    const QString name30 = QString(26, u'n') + ".jpg";
    // 68 letters and two emoji are 70 characters but 72 UTF-16 units, so a check that used
    // QString::size() would wrongly reject this title.
    const QString title70 = QString(68, u't') + "🌅🌅"; // characters, not UTF-16 units

    // All three limits are inclusive: 30 characters in the name, 70 in the title and 50 keywords
    // raise nothing.
    QTest::newRow("adobe clean at the limits")
        << adobe << row("/p/" + name30, title70, "", tags_list(50)) << QStringList();
    QTest::newRow("adobe name over 30")
        << adobe << row("/p/n" + name30, "Fox")
        << QStringList{"n" + name30 +
                       ": the file name has 31 characters; Adobe Stock takes at most 30"};
    QTest::newRow("adobe title over 70")
        << adobe << row("/p/a.jpg", title70 + "x")
        << QStringList{"a.jpg: the title has 71 characters; Adobe Stock takes at most 70"};
    // One row can raise several problems. Their order is part of what is compared, with those of
    // the title before those of the keywords.
    QTest::newRow("adobe comma in title, no keywords")
        << adobe << row("/p/a.jpg", "Fox, red", "", "")
        << QStringList{"a.jpg: the title holds a comma, which Adobe Stock does not take",
                       "a.jpg: no keywords; Adobe Stock needs them"};
    // Two spaces count as no title, and the description does not stand in for it as it does for
    // Shutterstock.
    QTest::newRow("adobe no title, 51 keywords")
        << adobe << row("/p/a.jpg", "  ", "A description", tags_list(51))
        << QStringList{"a.jpg: no title; Adobe Stock needs one",
                       "a.jpg: 51 keywords; Adobe Stock takes at most 50"};
    // The 44-character name passes because Adobe's limit of 30 is not applied here. The title of
    // 200 and the 7 keywords sit exactly on the limits.
    QTest::newRow("shutterstock clean at the limits")
        << shutter << row("/p/" + QString(40, u'n') + ".jpg", QString(200, u't'), "", tags_list(7))
        << QStringList();
    // Keywords are counted as Save splits them: a semicolon separates too.
    QTest::newRow("shutterstock 6 keywords")
        << shutter << row("/p/a.jpg", "Fox", "", "a; b, c\nd, e, f")
        << QStringList{"a.jpg: 6 keywords; Shutterstock needs at least 7"};
    // No keywords at all has its own wording instead of a count of 0.
    QTest::newRow("shutterstock nothing to describe, no keywords")
        << shutter << row("/p/a.jpg", "", "", "")
        << QStringList{"a.jpg: no title or description; Shutterstock needs one for its Description",
                       "a.jpg: no keywords; Shutterstock needs at least 7"};
    // With no title the description is what would be written, so its length is the one measured,
    // and the message names it.
    QTest::newRow("shutterstock long description, 51 keywords")
        << shutter << row("/p/a.jpg", "", QString(201, u'd'), tags_list(51))
        << QStringList{
               "a.jpg: the description has 201 characters; Shutterstock takes at most 200 for its "
               "Description",
               "a.jpg: 51 keywords; Shutterstock takes at most 50"};
    // Repeats in any letter case, spaces around and separators aside, each
    // named once as first written.
    QTest::newRow("adobe keyword repeated in another case")
        << adobe << row("/p/a.jpg", "Fox", "", "sea, Sea , sky")
        << QStringList{"a.jpg: the keyword \"sea\" is repeated; Adobe Stock takes each keyword "
                       "once"};
    // Ten keywords are written, seven of them different. "a" occurs three times and "b" twice, yet
    // each is named once, in the order first met.
    QTest::newRow("shutterstock keywords repeated")
        << shutter << row("/p/a.jpg", "Fox", "", "a; b, c\nd, e, f, g, A ;B\nA")
        << QStringList{"a.jpg: the keywords \"a\", \"b\" are repeated; Shutterstock takes each "
                       "keyword once"};
    // The long name, the comma in the title and the repeated keyword would each be a problem for
    // Adobe Stock; the full format has no such rules.
    QTest::newRow("full takes anything")
        << ExportFormat::Full << row("/p/" + QString(40, u'n'), "a, b", "", "a, A")
        << QStringList();
}

void TestCsvExport::agencyChecks()
{
    QFETCH(ExportFormat, format);
    QFETCH(ExportRow, row);
    QFETCH(QStringList, problems);
    QStringList lines;
    for (const ExportProblem &problem : CsvExport::check({row}, format)) {
        // The problem keeps the whole path, while problem_line shows only the file name.
        QCOMPARE(problem.path, row.path);
        lines << CsvExport::problem_line(problem);
    }
    QCOMPARE(lines, problems);
}

void TestCsvExport::sameNamesFlagBothFiles()
{
    // Folders apart, letter case apart: the uploader still sees one name.
    const std::vector<ExportRow> rows{row("/a/fox.jpg", "Fox"), row("/b/cat.jpg", "Cat"),
                                      row("/b/FOX.jpg", "Fox")};
    for (const ExportFormat format : {ExportFormat::AdobeStock, ExportFormat::Shutterstock}) {
        QStringList lines;
        for (const ExportProblem &problem : CsvExport::check(rows, format))
            lines << CsvExport::problem_line(problem);
        // Each of the two files points to the other by its full path, since the bare names alone
        // would not tell them apart. The problems follow the order of the rows, and cat.jpg
        // between them raises none.
        QCOMPARE(lines, QStringList({"fox.jpg: another file has the same name: " +
                                         QDir::toNativeSeparators("/b/FOX.jpg"),
                                     "FOX.jpg: another file has the same name: " +
                                         QDir::toNativeSeparators("/a/fox.jpg")}));
    }
}

void TestCsvExport::adobeSplit_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("tags");
    QTest::addColumn<int>("files");
    // With one short keyword per row the size stays low, so in the first three cases the row count
    // alone decides: 5,000 fills one file, and one row more starts the next.
    QTest::newRow("5,000 rows: one file") << ExportFormat::AdobeStock << 5000 << 1 << 1;
    QTest::newRow("5,001 rows: two") << ExportFormat::AdobeStock << 5001 << 1 << 2;
    QTest::newRow("10,001 rows: three") << ExportFormat::AdobeStock << 10001 << 1 << 3;
    // About 1.2 MB in 4,000 rows: the size splits it, not the count.
    QTest::newRow("over 1 MB") << ExportFormat::AdobeStock << 4000 << 40 << 2;
    // 6,000 rows would be too many for one Adobe Stock file, so a single file here shows that the
    // limits belong to that format alone.
    QTest::newRow("shutterstock is never split") << ExportFormat::Shutterstock << 6000 << 40 << 1;
}

void TestCsvExport::adobeSplit()
{
    QFETCH(ExportFormat, format);
    QFETCH(int, rows);
    QFETCH(int, tags);
    QFETCH(int, files);
    std::vector<ExportRow> exported;
    // The row number in each name lets the loop at the end find a lost, doubled or misplaced row.
    for (int i = 0; i < rows; ++i)
        exported.push_back(row(QStringLiteral("/p/img%1.jpg").arg(i),
                               QStringLiteral("Photo %1").arg(i), {},
                               tags_list(tags, QStringLiteral("keyword"))));
    const std::vector<QByteArray> contents = CsvExport::files(exported, format);
    QCOMPARE(int(contents.size()), files);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("stock.csv"));
    const QStringList paths = CsvExport::file_paths(target, files);
    // Numbers are added only when there is more than one file. They start at 1 and go before the
    // extension: stock.csv becomes stock-1.csv and stock-2.csv.
    if (files > 1) {
        for (int i = 0; i < files; ++i)
            QCOMPARE(paths[i], dir.filePath(QStringLiteral("stock-%1.csv").arg(i + 1)));
    }
    const ExportOutcome outcome = CsvExport::write(paths, contents);
    QCOMPARE(outcome.written, paths);
    for (const QString &path : paths) {
        // The size is taken from the file on disk, so it includes the header that each part
        // repeats.
        if (format == ExportFormat::AdobeStock)
            QVERIFY(QFileInfo(path).size() <= CsvExport::ADOBE_MAX_BYTES);
    }
    // Every file has the header and at most 5,000 rows; together they hold
    // every row once, in order.
    const QList<QStringList> records =
        data_records(paths, CsvExport::header(format),
                     format == ExportFormat::AdobeStock ? CsvExport::ADOBE_MAX_ROWS : rows);
    // QCOMPARE leaves the test on a mismatch, so the empty list that data_records gives for a bad
    // file stops here, before the loop indexes into it.
    QCOMPARE(records.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(records[i][0], QStringLiteral("img%1.jpg").arg(i));
    // The closing note names every file written.
    const QString note = CsvExport::outcome_text(outcome, rows, 0);
    for (const QString &path : paths)
        QVERIFY2(note.contains(QDir::toNativeSeparators(path)), qPrintable(note));
}

void TestCsvExport::failedWriteIsTold()
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("old.csv"));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older export\r\n");
    // Closing flushes the bytes to disk, where they are compared after the failed export.
    old.close();
    // The second file's folder is missing; the third is never tried.
    const QStringList paths{dir.filePath(QStringLiteral("a-1.csv")),
                            dir.filePath(QStringLiteral("missing/a-2.csv")), kept};
    // The files are written in the order given and the first failure ends the run. What was
    // written before it stays and is reported.
    const ExportOutcome outcome = CsvExport::write(paths, {"one\r\n", "two\r\n", "three\r\n"});
    QCOMPARE(outcome.written, QStringList{paths[0]});
    QCOMPARE(outcome.failed, paths[1]);
    QVERIFY(!outcome.reason.isEmpty());
    // The old content shows that the third path was not even opened for writing, which would have
    // emptied it.
    QCOMPARE(bytes_of(kept), QByteArray("older export\r\n"));
    const QString note = CsvExport::outcome_text(outcome, 10, 0);
    // The note opens with the file that failed and its reason in brackets, and closes with the
    // files that did get written, so the user knows what is on disk.
    QVERIFY(note.startsWith(QDir::toNativeSeparators(paths[1]) + " could not be written ("));
    QVERIFY(note.endsWith("Written before it:\n" + QDir::toNativeSeparators(paths[0])));
}

void TestCsvExport::scopeFollowsChecksAndFilter()
{
    std::vector<RowData> rows(6);
    for (int i = 0; i < 6; ++i)
        rows[std::size_t(i)].path = QStringLiteral("/p/%1.jpg").arg(i);
    // Rows 1, 4 and 5 are checked, and 3 and 5 are unread, so row 5 is both: chosen for export,
    // yet left out of it.
    rows[1].checked = rows[4].checked = rows[5].checked = true;
    rows[5].facts.unread = true;
    rows[3].facts.unread = true;
    // The rows shown, in the order shown: the rows exported keep it.
    const std::vector<int> every_row{5, 4, 3, 2, 1, 0};
    // In the first case the checked rows come as 5, 4, 1, and the unread 5 drops out, leaving 4
    // and 1. In the second the filter hides the checked row 1, so only 4 and 5 count. In the third
    // no shown row is checked, so all shown rows are taken, less the unread 3. The text counts the
    // unread rows too: 3, 2 and 3.
    const struct {
        std::vector<int> shown;
        bool filtering;
        ExportScope::Kind kind;
        std::vector<int> rows;
        int unread;
        QString text;
    } cases[] = {
        {every_row, false, ExportScope::Kind::Checked, {4, 1}, 1, "the 3 checked files"},
        {{0, 3, 4, 5}, true, ExportScope::Kind::Checked, {4}, 1, "the 2 checked files"},
        {{3, 2, 0}, true, ExportScope::Kind::Shown, {2, 0}, 1, "the 3 files shown"},
    };
    for (const auto &c : cases) {
        const ExportScope scope = CsvExport::scope(rows, c.shown, c.filtering);
        QCOMPARE(scope.kind, c.kind);
        QCOMPARE(scope.rows, c.rows);
        QCOMPARE(scope.unread, c.unread);
        QCOMPARE(CsvExport::scope_text(scope), c.text);
    }
    for (RowData &r : rows)
        r.checked = false;
    // With nothing checked and no filter the scope is the whole list. The text says 6 although the
    // unread rows 5 and 3 are left out of the rows.
    const ExportScope all = CsvExport::scope(rows, every_row, false);
    QCOMPARE(all.kind, ExportScope::Kind::All);
    QCOMPARE(all.rows, std::vector<int>({4, 2, 1, 0}));
    QCOMPARE(CsvExport::scope_text(all), QStringLiteral("all 6 files"));
}

void TestCsvExport::dialogListsProblemsThenWrites()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("upload.csv"));
    std::vector<RowData> rows(3);
    rows[0].path = "/p/fox.jpg";
    rows[0].title = "Fox, red";
    rows[0].tags = "fox, red";
    rows[1].path = "/p/cat.jpg";
    rows[1].title = "Cat";
    rows[1].tags = "cat, Cat";
    rows[2].path = "/p/never.jpg";
    // This row has neither title nor tags, but being unread it is left out before the checks and
    // adds nothing to the problem list.
    rows[2].facts.unread = true;

    QObject context;
    QStringList notes;
    // The closing note is gathered with its window title, so one comparison covers both.
    answer_export(context, target, [&notes](QMessageBox *box) {
        notes << box->windowTitle() + '|' + box->text();
        box->accept();
    });
    QWidget parent;
    ExportDialog *dialog =
        ExportDialog::start(rows, {0, 1, 2}, false, Agency::AdobeStock, dir.path(), &parent);
    QCOMPARE(dialog->format(), ExportFormat::AdobeStock);
    QCOMPARE(dialog->scope_label->text(),
             QStringLiteral("Exports all 3 files. 1 of them was never read and is left out."));
    dialog->export_button->click();
    // Because there are problems, the click turns to the second page, which lists them, and asks
    // for no file yet.
    QCOMPARE(dialog->pages->currentIndex(), 1);
    QStringList listed;
    for (int i = 0; i < dialog->problem_list->count(); ++i)
        listed << dialog->problem_list->item(i)->text();
    QCOMPARE(listed,
             QStringList({"fox.jpg: the title holds a comma, which Adobe Stock does not take",
                          "cat.jpg: the keyword \"cat\" is repeated; Adobe Stock takes each "
                          "keyword once"}));
    QVERIFY(!QFile::exists(target));

    // Going on despite the problems opens the file dialog, which answer_export fills with the
    // target. The note comes after the write, so once it has been gathered the file can be read.
    dialog->anyway_button->click();
    wait_until([&] { return !notes.isEmpty(); });
    QCOMPARE(notes, QStringList{"Export|Exported 2 files to " + QDir::toNativeSeparators(target) +
                                ".\n\n1 file that was never read was left out."});
    // The problems were only warnings: the comma in the title and the repeated keyword are written
    // as they stand.
    QCOMPARE(read_with_python(target),
             QList<QStringList>({{"Filename", "Title", "Keywords", "Category", "Releases"},
                                 {"fox.jpg", "Fox, red", "fox,red", "", ""},
                                 {"cat.jpg", "Cat", "cat,Cat", "", ""}}));
}

void TestCsvExport::splitAsksBeforeReplacingNumberedFiles()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("upload.csv"));
    const QString second = dir.filePath(QStringLiteral("upload-2.csv"));
    QFile older(second);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older export\r\n");
    older.close();
    // One row more than an Adobe Stock file holds forces a split into upload-1.csv and
    // upload-2.csv, the second of which already exists. The rows raise no problems, so the export
    // button leads straight to the file dialog.
    std::vector<RowData> rows(5001);
    for (int i = 0; i < int(rows.size()); ++i) {
        rows[std::size_t(i)].path = QStringLiteral("/p/f%1.jpg").arg(i);
        rows[std::size_t(i)].title = QStringLiteral("Title");
        rows[std::size_t(i)].tags = QStringLiteral("tag");
    }
    // The order shown is simply 0 to 5000.
    std::vector<int> every(rows.size());
    std::iota(every.begin(), every.end(), 0);
    // The refusal has to come first, because agreeing replaces the older file that the refusal
    // must leave alone.
    for (const bool replace : {false, true}) {
        QObject context;
        QStringList asked;
        bool noted = false;
        answer_export(context, target, [&](QMessageBox *box) {
            // The window title tells the closing note from the question about replacing files;
            // both arrive at this handler.
            if (box->windowTitle() == QStringLiteral("Export")) {
                noted = true;
                box->accept();
                return;
            }
            asked << box->text();
            // Clicking the button, instead of accepting the box, lets the box record which answer
            // was given.
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        QWidget parent;
        ExportDialog *dialog =
            ExportDialog::start(rows, every, false, Agency::AdobeStock, dir.path(), &parent);
        dialog->export_button->click();
        wait_until([&] { return !asked.isEmpty(); });
        // Only the name that is taken is listed, without its folder, although two files would be
        // written.
        QCOMPARE(asked, QStringList{"The export is split into 2 files, and one of these names "
                                    "already exists:\nupload-2.csv\n\nReplace them?"});
        if (!replace) {
            // Nothing is written, and the user may choose another name.
            QVERIFY(dialog->pages->isEnabled());
            QCOMPARE(bytes_of(second), QByteArray("older export\r\n"));
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("upload-1.csv"))));
            dialog->reject();
            continue;
        }
        // The question is answered before anything is written, so the files may be looked at only
        // after the closing note.
        wait_until([&] { return noted; });
        QVERIFY(bytes_of(second).startsWith("Filename,Title,Keywords"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("upload-1.csv"))));
    }
}

void TestCsvExport::exportButtonFollowsTheList()
{
    // Declared before the window, so that it is destroyed after it.
    TempAppDir app_dir;
    TessarinWindow window;
    QVERIFY(!window.ui().export_csv_btn->isEnabled());
    window._insert_row(app_dir.file("a.jpg"), "A", "", {"x"});
    window._insert_row(app_dir.file("b.jpg"), "B", "", {"y"});
    QVERIFY(window.ui().export_csv_btn->isEnabled());
    window.ui().export_csv_btn->click();
    // Finding the dialog this way also shows that it is a child of the window.
    auto *dialog = window.findChild<ExportDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // With no unread files the sentence about files left out is missing altogether.
    QCOMPARE(dialog->scope_label->text(), QStringLiteral("Exports all 2 files."));
    QCOMPARE(dialog->format(), ExportFormat::Full);
    dialog->reject();
    window.clear_list();
    QVERIFY(!window.ui().export_csv_btn->isEnabled());
}

void TestCsvExport::exportFollowsTheOrderShownAndKeepsItsFolder()
{
    TempAppDir app_dir;
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("photos")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("csv")));
    // The canonical path resolves symbolic links, which a temporary folder may lie behind, so that
    // paths can be compared as text. It is empty for a path that does not exist, hence the folders
    // are made first.
    const QString photos = QFileInfo(dir.filePath(QStringLiteral("photos"))).canonicalFilePath();
    const QString csv = QFileInfo(dir.filePath(QStringLiteral("csv"))).canonicalFilePath();
    TessarinWindow window;
    // Setting the image folder first lets the end of the test tell whether the export dialog
    // opened there or overwrote it.
    window._remember_last_open_dir(photos);
    // In the order a folder listing gives them.
    for (const char *name : {"DSC_4111", "DSC_4116", "DSC_10", "DSC_2"})
        window._insert_row(photos + '/' + name + ".jpg", QString::fromLatin1(name), QString(),
                           {"x"});
    RowView &view = *window.ui().view;
    QLineEdit *search = window.ui().filter_bar->search;

    // Numbers in names and titles sort by value: DSC_2 comes before DSC_10, where plain text order
    // would put it after. The last case adds a search, which narrows the export to the two names
    // that match.
    const struct {
        SortKey sort;
        Qt::SortOrder order;
        QString search;
        QStringList names;
    } exports[] = {
        {SortKey::FileName, Qt::AscendingOrder, "", {"DSC_2", "DSC_10", "DSC_4111", "DSC_4116"}},
        {SortKey::Title, Qt::DescendingOrder, "", {"DSC_4116", "DSC_4111", "DSC_10", "DSC_2"}},
        {SortKey::Title, Qt::DescendingOrder, "DSC_41", {"DSC_4116", "DSC_4111"}},
    };
    QStringList opened_in;
    for (const auto &e : exports) {
        view.set_sort(e.sort, e.order);
        search->setText(e.search);
        // One folder is added to opened_in per round, so its size numbers the files out-0 to
        // out-2, and no export meets an existing file.
        const QString target = csv + QStringLiteral("/out-%1.csv").arg(opened_in.size());
        // A new context each round ends the previous round's handler, which would still pick the
        // old target.
        QObject context;
        bool noted = false;
        QString folder;
        answer_export(
            context, target,
            [&noted](QMessageBox *box) {
                noted = true;
                box->accept();
            },
            &folder);
        window.ui().export_csv_btn->click();
        // The dialog of an export before goes only once the event loop deletes it.
        ExportDialog *dialog = nullptr;
        for (ExportDialog *open : window.findChildren<ExportDialog *>()) {
            if (open->isVisible())
                dialog = open;
        }
        QVERIFY(dialog);
        dialog->export_button->click();
        wait_until([&] { return noted; });
        opened_in << folder;
        QStringList names;
        const QList<QStringList> records = read_with_python(target);
        // Record 0 is the header. Should the file not be readable, there are no records, the loop
        // does not run and the comparison below fails.
        for (qsizetype i = 1; i < records.size(); ++i)
            names << QFileInfo(records[i].value(0)).completeBaseName();
        QCOMPARE(names, e.names);
    }

    // The first export opened away from the photos, the later ones where
    // the first wrote; the image dialogs keep their own folder.
    QVERIFY(QFileInfo(opened_in[0]).canonicalFilePath() != photos);
    // Dropping the first entry leaves the second and third rounds, and both must have opened in
    // the folder the first one wrote to.
    QCOMPARE(opened_in.mid(1), QStringList({csv, csv}));
    // The settings are read back from their file while the window is still open, so the folder
    // must have been saved by then and not only on closing.
    const Settings kept = read_settings_file(settings_file_path(), Settings{}).settings;
    QCOMPARE(QFileInfo(kept.csv_dir).canonicalFilePath(), csv);
    QCOMPARE(QFileInfo(kept.last_open_dir).canonicalFilePath(), photos);
}

// The class with Q_OBJECT is defined in a source file, so moc's output has to be included at its
// end.
QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
