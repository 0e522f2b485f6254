// Nothing shortened or lost without the user knowing: a file holding more
// keywords than the limit is asked about before Save writes it (each answer
// checked on the file's bytes), the report counts what happened, unsaved rows
// are named when closing, and the undo keys reach the list's history once an
// editor has no typing of its own left to undo.
#include "app/tessarinwindow.h"
#include "support/eventwait.h"
#include "support/modalwatch.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A photo keyworded by another program beyond the default limit of 50, in
// both places such programs write keywords.
bool write_keyworded_photo(const QString &path, int keywords)
{
    if (!write_test_image(path))
        return false;
    QStringList arguments{QStringLiteral("-overwrite_original")};
    for (int i = 1; i <= keywords; ++i) {
        arguments << QStringLiteral("-XMP-dc:Subject+=keyword %1").arg(i)
                  << QStringLiteral("-IPTC:Keywords+=keyword %1").arg(i);
    }
    arguments << path;
    run_system_exiftool(arguments);
    return true;
}

int keyword_count(const QString &path)
{
    return run_system_exiftool({QStringLiteral("-s3"), QStringLiteral("-sep"), QStringLiteral("|"),
                                QStringLiteral("-XMP-dc:Subject"), path})
        .trimmed()
        .split(QLatin1Char('|'), Qt::SkipEmptyParts)
        .size();
}

} // namespace

class TestBatchSafety final : public QObject
{
    Q_OBJECT

private slots:
    void filesOverTheLimitAreAskedAbout_data();
    void filesOverTheLimitAreAskedAbout();
    void cutQuestionWaitsWithoutBlocking();
    void closeNamesUnsavedFiles();
    void undoKeysReachTheListOnceTheEditorHasNoneLeft();
};

void TestBatchSafety::filesOverTheLimitAreAskedAbout_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("keywords_after");
    QTest::addColumn<QString>("counted");
    QTest::newRow("skip") << "Skip those files" << true << 61
                          << "2 files: 1 written, 1 skipped (over the limits).";
    QTest::newRow("save all") << "Save all" << true << 50 << "Metadata saved successfully.";
    QTest::newRow("cancel") << "Cancel" << false << 61 << QString();
}

void TestBatchSafety::filesOverTheLimitAreAskedAbout()
{
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString many = photos.filePath(QStringLiteral("many.jpg"));
    const QString plain = photos.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(write_keyworded_photo(many, 61));
    QVERIFY(write_test_image(plain));
    const QByteArray many_before = bytes_of(many);
    const QByteArray plain_before = bytes_of(plain);

    TessarinWindow window;
    window.sessions = 1;
    wait_for_exiftool_check(window);
    add_files_and_wait(window, {many, plain});
    QCOMPARE(window.rows().size(), std::size_t(2));
    QCOMPARE(window.row_list().over_limit_count(), 1);
    // Shown whole, not cut: the row holds what its file holds, and says
    // where the user looks (the counter and its tooltip) what Save will do.
    QCOMPARE(window.row_list().unsaved_count(), 0);
    QCOMPARE(window.rows().at(0).tags.count(QLatin1Char(',')), 60);
    window.show();
    const RowWidgets &shown = window.ui().table->show_row(0);
    QVERIFY(shown.tags->marked());
    QCOMPARE(shown.tags->counter()->text(), QStringLiteral("61/50"));
    QVERIFY(
        shown.tags->toolTip().contains(QStringLiteral("61 of 50 tags: Save writes the first 50")));
    QVERIFY(!shown.selected->property("unsaved").toBool());
    QVERIFY(!window.ui().table->show_row(1).selected->property("unsaved").toBool());
    // The user edits the other file only: the cut one is untouched.
    window.row_list().set_text(1, RowField::Title, QStringLiteral("Edited"));

    QStringList asked;
    QStringList reported;
    when_modal(
        window,
        [&](QWidget *box) {
            const QString text = qobject_cast<QMessageBox *>(box)->text();
            if (QAbstractButton *button = find_button(box, answer); button && asked.isEmpty()) {
                asked << text;
                button->click();
                return;
            }
            reported << text;
            qobject_cast<QDialog *>(box)->accept();
        },
        ModalAnswers::Every);
    window.save_all();
    wait_for_pass(window);
    if (saved)
        wait_until([&reported] { return !reported.isEmpty(); });

    QCOMPARE(asked, QStringList{"1 file holds more than the limits allow; saving shortens it."});
    QCOMPARE(bytes_of(plain) != plain_before, saved);
    QTEST(keyword_count(many), "keywords_after");
    if (answer != QStringLiteral("Save all"))
        QVERIFY(bytes_of(many) == many_before);
    QFETCH(QString, counted);
    if (saved) {
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported.first().endsWith(counted), qPrintable(reported.first()));
    } else {
        QVERIFY(reported.isEmpty());
    }
    // A file written holds its first 50 tags, and the row shows them, the
    // counter noting the full field without a warning; one skipped or
    // cancelled still holds 61 and is still marked for Save to shorten.
    const RowWidgets &after = window.ui().table->show_row(0);
    QCOMPARE(after.tags->toolTip().contains(QStringLiteral("61 of 50 tags")),
             answer != QStringLiteral("Save all"));
    QCOMPARE(after.tags->counter()->text(), answer == QStringLiteral("Save all")
                                                ? QStringLiteral("50/50")
                                                : QStringLiteral("61/50"));
    QCOMPARE(after.tags->marked(), answer != QStringLiteral("Save all"));
    QCOMPARE(after.tags->marks().testFlag(FieldMark::Full), answer == QStringLiteral("Save all"));
    QVERIFY(!after.selected->property("unsaved").toBool());
    // What was written is no longer unsaved; the edit of a cancelled Save still is.
    QCOMPARE(window.row_list().unsaved_count(), saved ? 0 : 1);
}

void TestBatchSafety::cutQuestionWaitsWithoutBlocking()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString many = photos.filePath(QStringLiteral("many.jpg"));
    QVERIFY(write_keyworded_photo(many, 61));
    const QByteArray before = bytes_of(many);
    TessarinWindow window;
    window.show();
    add_files_and_wait(window, {many});
    QCOMPARE(window.row_list().over_limit_count(), 1);

    // Save returns with the question open over the window: the window's own
    // event loop goes on, with the Save's commands off and the rows read-only.
    window.save_all();
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    QVERIFY(box);
    QCOMPARE(box->text(),
             QStringLiteral("1 file holds more than the limits allow; saving shortens it."));
    QCOMPARE(window.pass(), TessarinWindow::Pass::Save);
    QVERIFY(window.row_list().read_only());
    QVERIFY(!window.ui().save_btn->isEnabled());
    // Stop while it asks: the question closes and nothing is written.
    window.stop_pass();
    QVERIFY(!QApplication::activeModalWidget());
    wait_for_pass(window);
    QVERIFY(!window.row_list().read_only());
    QCOMPARE(window.row_list().over_limit_count(), 1);
    QVERIFY(bytes_of(many) == before);
}

void TestBatchSafety::closeNamesUnsavedFiles()
{
    TessarinWindow window;
    window.show();
    window._insert_row(QStringLiteral("/photos/a.jpg"), QStringLiteral("A"), QString(), {});
    window._insert_row(QStringLiteral("/photos/b.jpg"), QStringLiteral("B"), QString(), {});
    QStringList asked;
    when_modal(
        window,
        [&asked](QWidget *box) {
            asked << qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->reject();
        },
        ModalAnswers::Every);
    // The question opens over the window and the request returns at once.
    QVERIFY(!window.close());
    QVERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
    wait_until([&asked] { return asked.size() == 1; });
    window.row_list().set_text(0, RowField::Title, QStringLiteral("Changed"));
    window.row_list().set_text(1, RowField::Tags, QStringLiteral("new"));
    window.close();
    wait_until([&asked] { return asked.size() == 2; });
    QCOMPARE(asked, QStringList({"There are files in the list. Close the app anyway?",
                                 "2 files have unsaved changes."}));
    // Declined both times: the window stays.
    QVERIFY(window.isVisible());
}

void TestBatchSafety::undoKeysReachTheListOnceTheEditorHasNoneLeft()
{
    TessarinWindow window;
    window._insert_row(QStringLiteral("/photos/a.jpg"), QStringLiteral("Old"), QString(), {});
    window.show();
    wait_until_active(window);
    window.row_list().set_all_checked(true);
    replace_on_checked(window.row_list(), QStringLiteral("Batch"), QString(), QStringLiteral("x"));

    CounterPlainTextEdit *title = window.ui().table->show_row(0).title;
    title->setFocus();
    wait_until([title] { return title->hasFocus(); });
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral("!"));
    QCOMPARE(window.rows()[0].title, QStringLiteral("Batch!"));
    // The first press undoes the editor's own typing, the next the multi edit.
    QTest::keySequence(title, QKeySequence::Undo);
    QCOMPARE(window.rows()[0].title, QStringLiteral("Batch"));
    QTest::keySequence(title, QKeySequence::Undo);
    QCOMPARE(window.rows()[0].title, QStringLiteral("Old"));
    QCOMPARE(window.rows()[0].tags, QString());
    QTest::keySequence(title, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(window.rows()[0].title, QStringLiteral("Batch"));
}

QTEST_MAIN(TestBatchSafety)
#include "tst_batchsafety.moc"
