// A list far longer than the window: multi edit, new limits and Save reach
// the rows that were never on screen, and an edit made in a row reaches its
// file after the row scrolled out of view.
#include "app/tessarinwindow.h"
#include "support/testsupport.h"
#include "widgets/checkboxheader.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"

#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/settingsdialog.h"
#include <QPushButton>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces title, description and tags of the checked rows by driving the real dialog. The
// description field is never filled in, so in Replace mode the rows end up with an empty
// description.
void apply_multi_edit(TessarinWindow &window, const QString &title, const QString &tags)
{
    // The answer is armed before the dialog opens, and it holds its own copies of the texts.
    when_modal(window, [title, tags](QWidget *widget) {
        auto *dialog = qobject_cast<MultiEditDialog *>(widget);
        dialog->set_modes(MultiEdit::Mode::Replace, MultiEdit::Mode::Replace,
                          MultiEdit::Mode::Replace);
        dialog->title_edit->setPlainText(title);
        dialog->tags_edit->setPlainText(tags);
        qobject_cast<MultiEditDialog *>(dialog)->apply_button->click();
    });
    window.open_multi_edit();
}

/// The rows that have no widgets now.
QList<int> rows_without_widgets(const TessarinWindow &window)
{
    QList<int> rows;
    for (int row = 0; row < int(window.rows().size()); ++row) {
        if (!window.ui().table->widgets_of(row))
            rows << row;
    }
    return rows;
}

} // namespace

// The first test looks only at row data, using paths that need not exist. The second goes through
// real image files and reads the result back from disk.
class TestLongList final : public QObject
{
    Q_OBJECT
private slots:
    void multiEditAndLimitsReachRowsNeverShown();
    void saveWritesRowsNeverShown();
};

// Inserts 300 rows, edits them all, then lowers the limits, and checks after both steps that the
// same rows still have no widgets. Their data must therefore have changed without the table
// building widgets for them.
void TestLongList::multiEditAndLimitsReachRowsNeverShown()
{
    // Declared before the window, so it is destroyed after it.
    TempAppDir app_dir;
    TessarinWindow window;
    window.resize(900, 500);
    window.show();
    wait_until_exposed(window);
    const int count = 300;
    // Row 298 sits near the end so that it too stays off screen.
    const int unread = count - 2;
    for (int i = 0; i < count; ++i) {
        ReadFacts facts;
        facts.unread = i == unread;
        window._insert_row(QStringLiteral("/nowhere/%1.jpg").arg(i),
                           QStringLiteral("Old title %1").arg(i), QStringLiteral("Old"),
                           {QStringLiteral("old")}, QImage(), facts);
    }
    const QList<int> never_shown = rows_without_widgets(window);
    // Guards the test itself: in a window tall enough to show these rows, the checks below would
    // prove nothing about hidden ones.
    QVERIFY(never_shown.contains(count - 1) && never_shown.contains(unread));
    const auto &rows = window.rows();

    window.ui()._select_all_header->set_checked(true, true);
    apply_multi_edit(window, QStringLiteral("A new title for every row"),
                     QStringLiteral("one, two, three"));
    QCOMPARE(rows_without_widgets(window), never_shown);
    for (const int row : never_shown) {
        const RowData &data = rows[std::size_t(row)];
        // A row never read takes no edits, shown or not.
        QCOMPARE(data.title, row == unread ? QStringLiteral("Old title %1").arg(row)
                                           : QStringLiteral("A new title for every row"));
        QCOMPARE(data.description, row == unread ? QStringLiteral("Old") : QString());
        QCOMPARE(data.tags, row == unread ? QStringLiteral("old") : "one, two, three");
    }

    when_modal(window, [](QWidget *widget) {
        auto *dialog = qobject_cast<SettingsDialog *>(widget);
        // Both limits lie below what the rows now hold, 25 characters of title and 3 tags. The
        // description limit is left alone.
        dialog->title_limit->setValue(5);
        dialog->tags_limit->setValue(2);
        find_button(dialog, QStringLiteral("Save"))->click();
    });
    window.open_settings();
    QCOMPARE(rows_without_widgets(window), never_shown);
    for (const int row : never_shown) {
        const RowData &data = rows[std::size_t(row)];
        // Lower limits do not cut text that is already stored; they only change what counts as too
        // long.
        QCOMPARE(data.title, row == unread ? QStringLiteral("Old title %1").arg(row)
                                           : QStringLiteral("A new title for every row"));
        QCOMPARE(data.tags, row == unread ? QStringLiteral("old") : "one, two, three");
    }
    // Counts rows, not fields: title and tags are both over in 299 rows, and each adds one. The
    // unread row is left out although its title, "Old title 298", has 13 characters against a
    // limit of 5.
    QCOMPARE(window.row_list().over_limit_count(), count - 1);

    // Scrolled to at last, the row shows its whole texts past the new limits.
    const RowWidgets &last = window.ui().table->show_row(count - 1);
    QCOMPARE(last.title->text(), QStringLiteral("A new title for every row"));
    QCOMPARE(last.title->counter()->text(), QStringLiteral("25/5"));
    QCOMPARE(last.tags->text(), QStringLiteral("one, two, three"));
    QCOMPARE(last.tags->counter()->text(), QStringLiteral("3/2"));
    QCOMPARE(last.description->counter()->text(), QStringLiteral("0/250"));
}

// Row 0 gets a typed title, row 1 stays untouched and the others take the multi edit. After one
// save, each of the three cases is read back from the files.
void TestLongList::saveWritesRowsNeverShown()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 24; ++i) {
        // Two digits with a leading zero, as in photo07.jpg, keep name order equal to number
        // order.
        paths << photos.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(write_test_image(paths.last()));
    }
    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    window.resize(900, 400);
    window.show();
    wait_until_exposed(window);
    add_files_and_wait(window, paths);
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));

    // An edit in the first row, which then scrolls out of view.
    window.ui().table->show_row(0).title->setPlainText(QStringLiteral("Typed in the first row"));
    window.ui().table->verticalScrollBar()->setValue(window.ui().table->verticalScrollBar()->maximum());
    // With the widgets gone, the typed title can reach the file only from the row's stored data.
    QVERIFY(!window.ui().table->widgets_of(0));
    // Every row but the first two, checked without ever being shown.
    window.ui()._select_all_header->set_checked(true, true);
    window.ui().table->verticalScrollBar()->setValue(0);
    // The header checked every row, so one click each unchecks the first two and keeps the multi
    // edit away from them.
    window.ui().table->show_row(0).selected->click();
    window.ui().table->show_row(1).selected->click();
    // Taken at this moment, so it may also hold bottom rows that were on screen before the scroll
    // back up.
    const QList<int> never_shown = rows_without_widgets(window);
    QVERIFY(never_shown.size() > paths.size() / 2);
    apply_multi_edit(window, QStringLiteral("Far down the list"), QStringLiteral("far, down"));
    save_and_wait(window);
    // The whole list is compared, so an additional message from adding or saving the files fails
    // the test as well.
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});

    // Asks exiftool for the bare value, without the tag name. A tag missing from the file gives an
    // empty string, which is what row 1 is checked for.
    const auto written = [](const QString &path, const QString &tag) {
        return run_system_exiftool({QStringLiteral("-s3"), tag, path}).trimmed();
    };
    QCOMPARE(written(paths[0], QStringLiteral("-XMP-dc:Title")),
             QStringLiteral("Typed in the first row"));
    QVERIFY(written(paths[1], QStringLiteral("-XMP-dc:Title")).isEmpty());
    for (const int row : never_shown) {
        const QString &path = window.rows()[std::size_t(row)].path;
        QCOMPARE(written(path, QStringLiteral("-XMP-dc:Title")),
                 QStringLiteral("Far down the list"));
        // Keywords are separate entries in the file; exiftool joins them with a comma and a space
        // when printing.
        QCOMPARE(written(path, QStringLiteral("-IPTC:Keywords")), QStringLiteral("far, down"));
    }
}

QTEST_MAIN(TestLongList)
#include "tst_longlist.moc"
