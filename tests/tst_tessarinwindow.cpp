// The main window as a frame: the notice gate, the settings it writes, the
// close question, the select-all header kept in step with the rows, and the
// loading indicator.
#include "app/appstyle.h"
#include "app/startup.h"
#include "app/tessarinwindow.h"
#include "metadata/argumentfilesweep.h"
#include "support/testsupport.h"
#include "widgets/checkboxheader.h"
#include "widgets/filterbar.h"
#include "widgets/loadingspinner.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Drives a real TessarinWindow through its start-up notice, closing, row selection, loading
// display and layout, and reads the outcome from its widgets, its row data and the settings file.
// Each test makes its TempAppDir before any window, so the window finds its settings there and is
// destroyed before the folder. Answers to dialogs are registered before the call that opens them.
// The notice is answered inside that call, while the close question and the damaged-settings
// message arrive later through the event loop, so those tests wait for them.
class TestTessarinWindow final : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test, and calls the slot of the same name ending in
    // _data first to get its rows; the two names must stay paired.
    void noticeGate_data();
    void noticeGate();
    void declinedNoticeEndsStartUpWithZero();
    void acceptedNoticeIsNotAskedAgain();
    void damagedSettingsAreToldOverTheWindow_data();
    void damagedSettingsAreToldOverTheWindow();
    void closeWithoutRowsClosesAtOnce();
    void closeQuestionDefaultsToNo();
    void closeQuestionYesCloses();
    void headerKeepsRowsInStep();
    void headerStateCarriesToNewRowsAndClearUnchecks();
    void loadingCounts();
    void spinnerTurnsAndStops();
    void exifToolStatus();
    void tableSetUp();
    void windowLooksAsStyled();
    void narrowWindowKeepsEveryLabelWhole();

private:
    static void add_rows(TessarinWindow &window, int count);
};

// The paths lead to no real file, so rows made here serve tests that need rows to exist, not
// pictures or metadata. Numbering starts at 0: a count of 2 gives row0.jpg and row1.jpg.
void TestTessarinWindow::add_rows(TessarinWindow &window, int count)
{
    for (int i = 0; i < count; ++i)
        window._insert_row(QStringLiteral("/nowhere/row%1.jpg").arg(i), QString(), QString(), {});
}

void TestTessarinWindow::noticeGate_data()
{
    // Holds either the exact text of a button to click or one of the lower-case words "escape" and
    // "close", which noticeGate() turns into a key press or a close request.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Accept") << "Accept" << true;
    QTest::newRow("Exit App") << "Exit App" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close button") << "close" << false;
}

void TestTessarinWindow::noticeGate()
{
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    TempAppDir app_dir;
    TessarinWindow window;
    QString title;
    // Has to be registered before ensure_disclaimer_accepted(), which returns only once the dialog
    // is answered.
    when_modal(window, [&](QWidget *dialog) {
        title = dialog->windowTitle();
        if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog->close();
        else
            find_button(dialog, how)->click();
    });
    QCOMPARE(window.ensure_disclaimer_accepted(), accepted);
    // Also proves that the notice appeared: had the handler not run, the title would still be
    // empty.
    QCOMPARE(title, QStringLiteral("Welcome to Tessarin"));
    const QString config = app_dir.file(QStringLiteral("tessarin_config.json"));
    // Only acceptance writes the settings file; any way of declining leaves the folder without
    // one.
    QCOMPARE(QFile::exists(config), accepted);
    if (accepted) {
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The match includes the space after the colon, so it depends on how the JSON is laid out
        // as well as on the value.
        QVERIFY(file.readAll().contains("\"disclaimer_accepted\": true"));
    }
}

void TestTessarinWindow::declinedNoticeEndsStartUpWithZero()
{
    TempAppDir app_dir;
    // Start-up clears what a killed run left in the temporary folder, even
    // when the notice is then declined.
    TempFolderScope temp;
    const QString stale = temp.path() + QStringLiteral("/tessarin-aBcDeF.args");
    const QString fresh = temp.path() + QStringLiteral("/tessarin-GhIjKl.args");
    // Both files get the same content and differ only in age, so age alone decides which one
    // start-up removes.
    for (const QString &path : {stale, fresh}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("-XMP-dc:Title=private\n") > 0);
        QVERIFY(file.flush()); // a later flush would date the file anew
        if (path == stale) {
            // Twice the age limit in the past puts this file clearly over it, while the other
            // keeps the present time.
            QVERIFY(file.setFileTime(
                QDateTime::currentDateTimeUtc().addMSecs(-2 * STALE_ARGUMENT_FILE_AGE_MS),
                QFileDevice::FileModificationTime));
        }
    }
    // run_tessarin() replaces the style sheet of the whole application, which the other tests
    // share, so the old one is kept to be put back at the end.
    const QString sheet = qApp->styleSheet();
    // The window is made inside run_tessarin(), so a plain QObject takes the place the window has
    // in the other when_modal() calls.
    QObject scope;
    when_modal(scope,
               [](QWidget *dialog) { find_button(dialog, QStringLiteral("Exit App"))->click(); });
    QCOMPARE(run_tessarin(*qApp), 0);
    QVERIFY(!QFile::exists(app_dir.file(QStringLiteral("tessarin_config.json"))));
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(fresh));
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(APP_STYLE));
    qApp->setStyleSheet(sheet);
}

void TestTessarinWindow::acceptedNoticeIsNotAskedAgain()
{
    TempAppDir app_dir;
    {
        // This window is gone at the end of the block, as after a restart; the second one works
        // from the same settings folder.
        TessarinWindow first;
        when_modal(first,
                   [](QWidget *dialog) { find_button(dialog, QStringLiteral("Accept"))->click(); });
        QVERIFY(first.ensure_disclaimer_accepted());
    }
    TessarinWindow second;
    QVERIFY(second.disclaimer_accepted());
    bool asked = false;
    // Rejecting ends a notice that should not have come, so a failure shows up in the checks below
    // instead of leaving the call waiting for an answer.
    when_modal(second, [&](QWidget *dialog) {
        asked = true;
        qobject_cast<QDialog *>(dialog)->reject();
    });
    // The notice would be shown, and answered, within the call.
    QVERIFY(second.ensure_disclaimer_accepted());
    QVERIFY(!asked);
}

void TestTessarinWindow::damagedSettingsAreToldOverTheWindow_data()
{
    QTest::addColumn<bool>("copyBlocked");
    QTest::newRow("kept aside") << false;
    QTest::newRow("cannot be kept aside") << true;
}

void TestTessarinWindow::damagedSettingsAreToldOverTheWindow()
{
    QFETCH(bool, copyBlocked);
    TempAppDir app_dir;
    const QString config = app_dir.file(QStringLiteral("tessarin_config.json"));
    const QString copy = config + QStringLiteral(".damaged");
    // A folder with something in it stands where the copy would go, so neither a rename nor a file
    // copy can take that name.
    if (copyBlocked)
        QVERIFY(QDir().mkpath(copy + QStringLiteral("/inside")));
    // Cut short by a crash elsewhere, after the notice was accepted.
    const QByteArray damaged = R"({"last_open_dir": "/", "disclaimer_accepted": true, "lim)";
    {
        // The block closes the file, and so writes out its buffer, before the window reads it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
    }

    TessarinWindow window;
    // The notice does not come back for a file that still says it was accepted.
    QVERIFY(window.disclaimer_accepted());
    // Each entry is the message's title and text joined by a bar, which is why the check below
    // looks for "Settings damaged|". Collecting starts before show(), so that no message is
    // missed.
    QStringList messages;
    collect_messages(messages, &window);
    window.show();
    wait_until([&] { return !messages.isEmpty(); });
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("Settings damaged|")), qPrintable(messages[0]));
    // The path of the copy is named in both cases, whether the copy was made or was blocked.
    QVERIFY2(messages[0].contains(QDir::toNativeSeparators(copy)), qPrintable(messages[0]));

    // Choices go on as usual; a damaged file that could not be kept is never
    // written over, and nothing more is said of it.
    window._remember_last_open_dir(app_dir.path());
    QCOMPARE(messages.size(), 1);
    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // When blocked, the file must still hold the cut-short bytes exactly. Otherwise the damaged
    // text is safe in the copy and the file has been written anew with the folder just remembered.
    if (copyBlocked)
        QCOMPARE(file.readAll(), damaged);
    else
        QVERIFY(file.readAll().contains(QDir::toNativeSeparators(app_dir.path()).toUtf8()));
}

void TestTessarinWindow::closeWithoutRowsClosesAtOnce()
{
    TempAppDir app_dir;
    TessarinWindow window;
    window.show();
    bool asked = false;
    // As in acceptedNoticeIsNotAskedAgain(), the handler answers an unwanted question so that the
    // test can fail instead of hanging.
    when_modal(window, [&](QWidget *box) {
        asked = true;
        qobject_cast<QDialog *>(box)->reject();
    });
    // The question would be asked, and answered, within the call.
    QVERIFY(window.close());
    QVERIFY(!asked);
}

void TestTessarinWindow::closeQuestionDefaultsToNo()
{
    TempAppDir app_dir;
    TessarinWindow window;
    add_rows(window, 1);
    window.show();
    QString text;
    bool no_is_default = false;
    when_modal(window, [&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        text = box->text();
        no_is_default = box->defaultButton() == box->button(QMessageBox::No);
        // Return presses the default button, so the visible window and the kept row below confirm
        // in practice what the comparison with the No button says.
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The question opens over the window; the request returns at once.
    QVERIFY(!window.close());
    wait_until([&text] { return !text.isEmpty(); });
    QCOMPARE(text, QStringLiteral("There are files in the list. Close the app anyway?"));
    QVERIFY(no_is_default);
    QVERIFY(window.isVisible());
    QCOMPARE(window.rows().size(), std::size_t(1));
}

void TestTessarinWindow::closeQuestionYesCloses()
{
    TempAppDir app_dir;
    TessarinWindow window;
    add_rows(window, 2);
    window.show();
    when_modal(window, [](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        box->button(QMessageBox::Yes)->click();
    });
    // The result is not checked: with rows present this request is refused at first, and the
    // window goes only after Yes has been clicked from the event loop.
    window.close();
    wait_until([&window] { return !window.isVisible(); });
    // Closing by itself writes no settings.
    QVERIFY(!QFile::exists(app_dir.file(QStringLiteral("tessarin_config.json"))));
}

void TestTessarinWindow::headerKeepsRowsInStep()
{
    TempAppDir app_dir;
    TessarinWindow window;
    add_rows(window, 3);
    // A reference to the window's own rows, so each check below sees their state at that moment.
    const auto &rows = window.rows();
    CheckBoxHeader *header = window.ui()._select_all_header;
    const auto box = [&](int row) { return window.ui().table->show_row(row).selected; };

    header->set_checked(true, true); // what a press inside the indicator does
    for (const RowData &row : rows)
        QVERIFY(row.checked);

    // Made after the header was set with reporting on, so that only signals caused by the row
    // boxes are counted.
    QSignalSpy emitted(header, &CheckBoxHeader::select_all_changed);
    // One unchecked row is enough to uncheck the header, but the header must not pass that on:
    // rows 0 and 2 stay checked.
    box(1)->setChecked(false);
    QVERIFY(!header->is_checked());
    QVERIFY(rows[0].checked);
    QVERIFY(rows[2].checked);
    box(1)->setChecked(true);
    QVERIFY(header->is_checked());
    QCOMPARE(emitted.count(), 0); // following the rows never reports back to them

    header->set_checked(false, true);
    for (const RowData &row : rows)
        QVERIFY(!row.checked);
    // The row data and the check boxes are separate, so both are checked after a change made
    // through the header.
    for (int row = 0; row < 3; ++row)
        QVERIFY(!box(row)->isChecked());
    // Checked one at a time by hand, the header follows with the last one.
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    // Two of three rows are not enough; the header stands for all of them.
    QVERIFY(!header->is_checked());
    box(2)->setChecked(true);
    QVERIFY(header->is_checked());
}

void TestTessarinWindow::headerStateCarriesToNewRowsAndClearUnchecks()
{
    TempAppDir app_dir;
    TessarinWindow window;
    CheckBoxHeader *header = window.ui()._select_all_header;
    // Set while the table is still empty: the header keeps the state, and rows added later take it
    // over.
    header->set_checked(true, true);
    QVERIFY(header->is_checked());
    add_rows(window, 2);
    QVERIFY(window.rows()[0].checked);
    QVERIFY(window.ui().table->show_row(1).selected->isChecked());
    QVERIFY(header->is_checked());

    QSignalSpy emitted(header, &CheckBoxHeader::select_all_changed);
    window.clear_list();
    QVERIFY(!header->is_checked());
    // Clearing resets the header silently, since there are no rows left to tell.
    QCOMPARE(emitted.count(), 0);
    QCOMPARE(window.ui().table->rowCount(), 0);
    add_rows(window, 1);
    QVERIFY(!window.ui().table->show_row(0).selected->isChecked());
}

void TestTessarinWindow::loadingCounts()
{
    TempAppDir app_dir;
    TessarinWindow window;
    // A total of 0 is raised to 1, so the label never reads "0 of 0".
    window._start_loading(0);
    QCOMPARE(window.loading_total(), 1);
    QCOMPARE(window.ui().loading_percent->text(), QStringLiteral("0 of 1"));

    window._start_loading(3);
    QStringList shown;
    // Counts outside the range are held to it: with a total of 3, 7 shows as 3 and -2 as 0.
    for (int done : {1, 2, 3, 7, -2}) {
        window._update_loading(done);
        shown << window.ui().loading_percent->text();
    }
    QCOMPARE(shown, QStringList({"1 of 3", "2 of 3", "3 of 3", "3 of 3", "0 of 3"}));
}

void TestTessarinWindow::spinnerTurnsAndStops()
{
    TempAppDir app_dir;
    TessarinWindow window;
    // isVisible() is true only when the window itself is shown, so the checks on the spinner and
    // its label need this.
    window.show();
    window._start_loading(4);
    QVERIFY(window.ui().loading_spinner->isVisible());
    QVERIFY(window.ui().loading_percent->isVisible());
    QVERIFY(window.ui().spinner_timer->isActive());
    QCOMPARE(window.ui().spinner_timer->interval(), 90);
    // Stepped by hand: the timer is active, but it cannot fire until the event loop runs, so the
    // angle depends on these calls alone.
    window._advance_spinner();
    QCOMPARE(window.spinner_angle(), 24);
    // Starts at 1 because one step has been taken. Fifteen steps of 24 degrees make 360, which
    // wraps to 0.
    for (int tick = 1; tick < 15; ++tick)
        window._advance_spinner();
    QCOMPARE(window.spinner_angle(), 0);

    // The timer itself turns the spinner while the event loop runs.
    wait_for_signal(window.ui().spinner_timer, &QTimer::timeout);
    // One timeout from 0 adds a single step.
    QCOMPARE(window.spinner_angle(), 24);

    window._stop_loading();
    QVERIFY(!window.ui().loading_spinner->isVisible());
    QVERIFY(!window.ui().loading_percent->isVisible());
    QVERIFY(window.ui().loading_percent->text().isEmpty());
    QVERIFY(!window.ui().spinner_timer->isActive());
    QCOMPARE(window.loading_total(), 0);
    QCOMPARE(window.loading_index(), 0);
}

void TestTessarinWindow::exifToolStatus()
{
    {
        TempAppDir app_dir;
        TessarinWindow window;
        // The search runs off the interface thread: the buttons that need
        // its answer wait for it, and the label says it is on.
        QVERIFY(!window.ui().save_btn->isEnabled());
        QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: checking\u2026"));
        wait_for_exiftool_check(window);
        // Saving is enabled by the answer, even when the answer is that there is no ExifTool.
        QVERIFY(window.ui().save_btn->isEnabled());
        QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: Off"));
        QCOMPARE(window.ui().exiftool_status->toolTip(),
                 QStringLiteral("ExifTool was not found in the local tools folder."));
    }
    TempAppDir app_dir;
    // The link must be there before the window is made, because the search has already begun when
    // the constructor returns.
    const QString exiftool = app_dir.link_system_exiftool();
    TessarinWindow window;
    wait_for_exiftool_check(window);
    QCOMPARE(window.ui().exiftool_status->text(), QStringLiteral("ExifTool: On"));
    QCOMPARE(window.ui().exiftool_status->toolTip(), exiftool);
}

void TestTessarinWindow::tableSetUp()
{
    TempAppDir app_dir;
    TessarinWindow window;
    window.show();
    QTableWidget *table = window.ui().table;
    QCOMPARE(table->columnCount(), 5);
    QStringList labels;
    for (int c = 0; c < 5; ++c)
        labels << table->horizontalHeaderItem(c)->text();
    QCOMPARE(labels, QStringList({"", "Thumbnail", "Title", "Description", "Tags"}));
    QVERIFY(!table->showGrid());
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(table->alternatingRowColors());
    for (int width : {900, 1600}) {
        // A resize lays the window out at once: nothing to wait for.
        window.resize(width, 700);
        // The text columns share what the fixed ones leave, filling the table.
        QCOMPARE(table->horizontalHeader()->length(), table->viewport()->width());
        QCOMPARE(table->columnWidth(0), 36);
        QCOMPARE(table->columnWidth(1), 120);
        // One pixel of difference is allowed because the rest may not divide by three: a table
        // 1000 wide leaves 844 beside the fixed 156, which is two columns of 281 and one of 282.
        QVERIFY(qAbs(table->columnWidth(2) - table->columnWidth(4)) <= 1);
        QVERIFY(qAbs(table->columnWidth(3) - table->columnWidth(4)) <= 1);
    }
    // Buttons stay at the left, Save at the right, whatever the width.
    QVERIFY(window.ui().add_file_btn->x() < window.ui().settings_btn->x());
    QVERIFY(window.ui().exiftool_status->x() < window.ui().save_btn->x());
    // The loop leaves the window 1600 wide, so the button's right edge must lie beyond 1560.
    QVERIFY(window.ui().save_btn->geometry().right() > window.width() - 40);
    QVERIFY(window.ui().version_label->geometry().right() > window.width() - 40);
    QVERIFY(window.ui().brand_link->x() < 40);
}

void TestTessarinWindow::windowLooksAsStyled()
{
    TempAppDir app_dir;
    QFile version(app_dir.file(QStringLiteral("version.txt")));
    QVERIFY(version.open(QIODevice::WriteOnly));
    // The spaces in front and the line end are trimmed for the label; the space after the v stays.
    version.write("  v 1.2.3\n");
    version.close();
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString::fromUtf8(APP_STYLE));
    {
        TessarinWindow window;
        add_rows(window, 2);
        window.show();
        wait_until_exposed(window);
        // The buttons take their enabled look once the start-up search for
        // ExifTool has answered; on a busy machine that comes after showing.
        wait_for_exiftool_check(window);
        QCOMPARE(window.ui().version_label->text(), QStringLiteral("v 1.2.3"));
        QVERIFY(window.ui().brand_link->text().contains(QStringLiteral("utm_source=tessarin")));
        QVERIFY(window.ui().brand_link->openExternalLinks());
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.pixelColor(4, 4), QColor(0x1b, 0x1b, 0x1d));
        const QPoint inside_button = window.ui().add_file_btn->geometry().center();
        // The centre itself may fall on the button's text, so the fill colour is read 8 pixels
        // higher.
        QCOMPARE(shot.pixelColor(inside_button.x(), inside_button.y() - 8),
                 QColor(0x2c, 0x2c, 0x2e));
    }
    qApp->setStyleSheet(sheet);
}

void TestTessarinWindow::narrowWindowKeepsEveryLabelWhole()
{
    TempAppDir app_dir;
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString::fromUtf8(APP_STYLE));
    {
        TessarinWindow window;
        add_rows(window, 3);
        window.show();
        wait_until_exposed(window);
        // The answer to the search sets the status text, so it must be in before the test puts its
        // own text there.
        wait_for_exiftool_check(window);
        // The longest thing the status says.
        window.ui().exiftool_status->setText(QStringLiteral("ExifTool: not responding"));
        const QSize smallest = window.minimumSize();
        // A resize below the minimum size is held at the minimum, so 900 × 600 can be reached only
        // if the minimum is no larger.
        QVERIFY(smallest.width() <= 900 && smallest.height() <= 600);
        for (const QSize size : {QSize(1300, 760), QSize(900, 600), smallest}) {
            window.resize(size);
            QCOMPARE(window.size(), size);
            // Places the controls now instead of on a later layout event, so the positions read
            // below belong to this size.
            window.centralWidget()->layout()->activate();
            const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QList<QWidget *> controls;
            // The search goes through all levels of children. Buttons inside the table are left
            // out, as they belong to its rows and not to the window's own controls.
            for (QPushButton *button : window.findChildren<QPushButton *>()) {
                if (button->isVisible() && !window.ui().table->isAncestorOf(button))
                    controls << button;
            }
            // Keeps the checks below from passing merely because no buttons were found.
            QVERIFY(controls.size() >= 9);
            controls << window.ui().exiftool_status;
            QList<QRect> taken;
            for (QWidget *control : std::as_const(controls)) {
                // The controls may have different parents, so their positions are mapped to the
                // window before they are compared.
                const QRect at(control->mapTo(&window, QPoint()), control->size());
                const QString what =
                    where + QLatin1Char(' ') + control->property("text").toString();
                // Its whole label: never narrower than it asks to be, inside
                // the window and clear of every other control.
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(what));
                QVERIFY2(control->height() >= control->sizeHint().height(), qPrintable(what));
                QVERIFY2(window.rect().contains(at), qPrintable(what));
                // Comparing with the controls already placed covers each pair once: ten controls
                // make 45 pairs.
                for (const QRect &other : std::as_const(taken))
                    QVERIFY2(!other.intersects(at), qPrintable(what));
                // The filter bar below leaves them their room.
                QVERIFY2(at.bottom() < window.ui().filter_bar->mapTo(&window, QPoint()).y(),
                         qPrintable(what));
                taken << at;
            }
            // The list keeps room for a row.
            QVERIFY2(window.ui().table->height() > window.ui().table->rowHeight(0),
                     qPrintable(where));
        }
    }
    qApp->setStyleSheet(sheet);
}

// Makes the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTessarinWindow)
#include "tst_tessarinwindow.moc"
