/*
 * Checks the multi edit and limits dialogs: their form, the buttons and keys that end them, and
 * the values they hand back. form_rows() finds the fields by their place in the form, and
 * make_dialog() builds either dialog for the tests that treat both alike. In the multi edit, a
 * mode for each field decides whether its editor takes typing, and modes and texts together set
 * the words and state of the apply button. In the limits dialog, the range of each spin box bounds
 * what can be shown and returned.
 */
#include "core/rowlist.h"
#include "support/eventwait.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"
#include "widgets/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

// Both types are used as columns of test data, which Qt stores through its meta-type system.
Q_DECLARE_METATYPE(Limits)
Q_DECLARE_METATYPE(MultiEdit::Mode)

namespace {

using Mode = MultiEdit::Mode;

/// The label texts of a dialog's form rows, in order, with each row's field.
QList<QPair<QString, QWidget *>> form_rows(const QDialog &dialog)
{
    QList<QPair<QString, QWidget *>> rows;
    const auto *form = dialog.findChild<QFormLayout *>();
    // Without a form the list stays empty, so a caller's check of the row count fails.
    if (!form)
        return rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        // A label, or a cell holding one above the field's other controls.
        QWidget *cell = form->itemAt(row, QFormLayout::LabelRole)->widget();
        const auto *label = qobject_cast<QLabel *>(cell);
        if (!label && cell)
            label = cell->findChild<QLabel *>();
        // A row without a label is still added, with an empty text, so that an index in the list
        // is also the row's number in the form.
        rows.append({label ? label->text() : QString(),
                     form->itemAt(row, QFormLayout::FieldRole)->widget()});
    }
    return rows;
}

std::unique_ptr<QDialog> make_dialog(const QString &kind, const Limits &limits = DEFAULT_LIMITS)
{
    // Every other kind gives the limits dialog; the tests call it "limits".
    if (kind == QLatin1String("multi")) {
        // With something to do: an edit that changes nothing cannot be applied.
        auto dialog = std::make_unique<MultiEditDialog>(limits);
        // Replacing the title with an empty text counts as a change, because it clears the title.
        // The apply button is therefore enabled without any typing.
        dialog->set_modes(Mode::Replace, Mode::Keep, Mode::Keep);
        return dialog;
    }
    return std::make_unique<SettingsDialog>(limits);
}

} // namespace

class TestDialogs final : public QObject
{
    Q_OBJECT
private slots:
    void multiEditStructure();
    void settingsStructure();
    void buttonsAndKeys_data();
    void buttonsAndKeys();
    void multiEditValuesAreUntrimmed();
    void multiEditApplyNamesTheEdit_data();
    void multiEditApplyNamesTheEdit();
    void multiEditTagsRefuseDelimiterAtLimit();
    void settingsShowStoredLimits_data();
    void settingsShowStoredLimits();
    void settingsRefuseZero_data();
    void settingsRefuseZero();
};

void TestDialogs::multiEditStructure()
{
    // Three different limits, so that an editor given another field's limit is noticed.
    MultiEditDialog dialog(Limits{30, 40, 5});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Multi Edit"));
    QCOMPARE(dialog.size(), QSize(560, 360));

    const auto rows = form_rows(dialog);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].first, QStringLiteral("Title"));
    QCOMPARE(rows[0].second, dialog.title_edit);
    QCOMPARE(rows[1].first, QStringLiteral("Description"));
    QCOMPARE(rows[1].second, dialog.description_edit);
    QCOMPARE(rows[2].first, QStringLiteral("Tags"));
    QCOMPARE(rows[2].second, dialog.tags_edit);

    // The table is used twice: for the fixed look of the editors here and, further down, to check
    // that all of them start out disabled.
    const struct {
        CounterPlainTextEdit *editor;
        QString mode;
        int limit;
        int height;
        QString placeholder;
    } expected[] = {
        {dialog.title_edit, QStringLiteral("chars"), 30, 90, QString()},
        {dialog.description_edit, QStringLiteral("chars"), 40, 90, QString()},
        {dialog.tags_edit, QStringLiteral("tags"), 5, 120, QStringLiteral("tag1, tag2, tag3")},
    };
    for (const auto &e : expected) {
        QCOMPARE(e.editor->mode(), e.mode);
        QCOMPARE(e.editor->limit(), e.limit);
        // Equal minimum and maximum heights mean that the editor keeps its height when the dialog
        // is resized.
        QCOMPARE(e.editor->minimumHeight(), e.height);
        QCOMPARE(e.editor->maximumHeight(), e.height);
        QCOMPARE(e.editor->placeholderText(), e.placeholder);
        QVERIFY(e.editor->toPlainText().isEmpty());
    }

    const auto *box = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    QCOMPARE(box->button(QDialogButtonBox::Apply), dialog.apply_button);

    // It opens changing nothing: every field kept, its editor greyed.
    QCOMPARE(dialog.title_mode->count(), 2);
    // Tags have two modes more than the title: the tests below use Add and Remove for tags only.
    QCOMPARE(dialog.tags_mode->count(), 4);
    // values() is read before anything is touched, so it shows the state in which the dialog
    // opens.
    const MultiEdit opened = dialog.values();
    QCOMPARE(opened.title_mode, Mode::Keep);
    QCOMPARE(opened.description_mode, Mode::Keep);
    QCOMPARE(opened.tags_mode, Mode::Keep);
    QVERIFY(!opened.remove_duplicate_tags);
    for (const auto &e : expected)
        QVERIFY(!e.editor->isEnabled());
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Nothing to change"));
    QVERIFY(!dialog.apply_button->isEnabled());

    // Without a count to say, the button names no action.
    dialog.description_mode->setCurrentIndex(
        dialog.description_mode->findText(QStringLiteral("Replace")));
    // Each mode acts on its own field: the description can be typed in now while the title stays
    // disabled.
    QVERIFY(dialog.description_edit->isEnabled());
    QVERIFY(!dialog.title_edit->isEnabled());
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Apply"));
    QVERIFY(dialog.apply_button->isEnabled());
}

void TestDialogs::settingsStructure()
{
    SettingsDialog dialog(Limits{120, 300, 25});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Limits"));
    QCOMPARE(dialog.size(), QSize(320, 220));

    const auto rows = form_rows(dialog);
    QCOMPARE(rows.size(), 3);
    // The maximum is 5000 for the two texts and 1000 for the tags. The values all differ, so
    // limits given to the wrong box would show.
    const struct {
        QString label;
        QSpinBox *box;
        int maximum;
        int value;
    } expected[] = {
        {QStringLiteral("Title"), dialog.title_limit, 5000, 120},
        {QStringLiteral("Description"), dialog.description_limit, 5000, 300},
        {QStringLiteral("Tags"), dialog.tags_limit, 1000, 25},
    };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i].first, expected[i].label);
        QCOMPARE(rows[i].second, expected[i].box);
        QCOMPARE(expected[i].box->minimum(), 1);
        QCOMPARE(expected[i].box->maximum(), expected[i].maximum);
        QCOMPARE(expected[i].box->value(), expected[i].value);
    }
    // Limits within the ranges come back unchanged.
    QCOMPARE(dialog.values(), (Limits{120, 300, 25}));

    const auto *box = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    // The text is compared whole, so a mnemonic '&' added by the platform would fail here.
    QCOMPARE(box->button(QDialogButtonBox::Save)->text(), QStringLiteral("Save"));
}

void TestDialogs::buttonsAndKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    // Two kinds with four ways out each make eight runs. Only the confirm button is to end in
    // Accepted.
    for (const QString &kind : {QStringLiteral("multi"), QStringLiteral("limits")}) {
        const QByteArray name = kind.toUtf8();
        QTest::newRow(name + ": confirm button") << kind << "confirm" << int(QDialog::Accepted);
        QTest::newRow(name + ": Cancel button") << kind << "cancel" << int(QDialog::Rejected);
        QTest::newRow(name + ": Escape in the first field")
            << kind << "escape" << int(QDialog::Rejected);
        QTest::newRow(name + ": window closed") << kind << "close" << int(QDialog::Rejected);
    }
}

void TestDialogs::buttonsAndKeys()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);

    const auto dialog = make_dialog(kind);
    // open() returns at once, where exec() would block the test until the dialog ends.
    dialog->open();
    wait_until_exposed(*dialog);
    const auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(box);
    // The spy has to exist before the action, as it records only signals sent after its creation.
    QSignalSpy finished(dialog.get(), &QDialog::finished);

    if (action == QLatin1String("confirm")) {
        // Only the multi edit has an Apply button. button() returns null for a button the box does
        // not hold, and then Save is taken.
        QAbstractButton *confirm = box->button(QDialogButtonBox::Apply)
                                       ? box->button(QDialogButtonBox::Apply)
                                       : box->button(QDialogButtonBox::Save);
        // Qt gives Apply a role that does not send accepted(), so an Accepted result for the multi
        // edit means the dialog handles that button itself.
        QTest::mouseClick(confirm, Qt::LeftButton);
    } else if (action == QLatin1String("cancel")) {
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    } else if (action == QLatin1String("escape")) {
        // The key goes to the field and not to the dialog, so an editor or spin box that kept
        // Escape to itself would fail the test.
        QTest::keyClick(form_rows(*dialog).at(0).second, Qt::Key_Escape);
    } else {
        dialog->close();
    }

    // Exactly one signal: closing a dialog must not report its end twice.
    QCOMPARE(finished.count(), 1);
    QTEST(dialog->result(), "result");
    QVERIFY(!dialog->isVisible());
}

void TestDialogs::multiEditValuesAreUntrimmed()
{
    MultiEditDialog dialog(DEFAULT_LIMITS);
    // A kept field's editor takes no typing: each field is to be replaced.
    dialog.set_modes(Mode::Replace, Mode::Replace, Mode::Replace);
    QTest::keyClicks(dialog.title_edit, QStringLiteral("  Sunset  "));
    // Return is ordinary typing in the title and adds a line break, which the expected value below
    // includes.
    QTest::keyClick(dialog.title_edit, Qt::Key_Return);
    dialog.description_edit->setPlainText(QStringLiteral("\n  by the sea \n"));
    QTest::keyClicks(dialog.tags_edit, QStringLiteral(" sea , sky ,"));

    const MultiEdit values = dialog.values();
    // Outer spaces, line breaks and the comma at the end all come back. Any trimming is left to
    // whoever uses the values.
    QCOMPARE(values.title, QStringLiteral("  Sunset  \n"));
    QCOMPARE(values.description, QStringLiteral("\n  by the sea \n"));
    QCOMPARE(values.tags, QStringLiteral(" sea , sky ,"));

    // A dialog nobody typed in gives empty texts for all three fields.
    MultiEditDialog empty(DEFAULT_LIMITS);
    QVERIFY(empty.values().title.isEmpty());
    QVERIFY(empty.values().description.isEmpty());
    QVERIFY(empty.values().tags.isEmpty());
}

void TestDialogs::multiEditApplyNamesTheEdit_data()
{
    QTest::addColumn<Mode>("title_mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Mode>("description_mode");
    QTest::addColumn<Mode>("tags_mode");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<bool>("remove_duplicates");
    // "shown_rows" is expected to change only the wording of the button, from files to shown rows,
    // and not the count.
    QTest::addColumn<bool>("shown_rows");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");
    const Mode keep = Mode::Keep;
    const Mode replace = Mode::Replace;
    const QString none;

    // The list below holds three rows tagged "sea", "sky" and "sea, Sea".
    QTest::newRow("all kept") << keep << none << keep << keep << none << false << false
                              << "Nothing to change" << false;
    QTest::newRow("title replaced by nothing") << replace << none << keep << keep << none << false
                                               << false << "Clear titles of 3 files" << true;
    // The button judges the title after trimming, so blanks and line breaks alone are announced as
    // clearing, just like an empty text.
    QTest::newRow("title replaced by spaces, which Save trims away")
        << replace << " \n " << keep << keep << none << false << false << "Clear titles of 3 files"
        << true;
    // Two edits are joined in one phrase with one count. It counts files and not edits, so three
    // files remain 3.
    QTest::newRow("title replaced, tags added")
        << replace << "Sunset" << keep << Mode::Add << "boat" << false << false
        << "Replace titles, add tags to 3 files" << true;
    // The second row already holds "sky", so only the first and third would change.
    QTest::newRow("tags added that two rows lack")
        << keep << none << keep << Mode::Add << "sky" << false << false << "Add tags to 2 files"
        << true;
    // Tags are compared without regard to case: "SEA" and "sea" are both in rows one and three
    // already. Only the "sky" row gains a tag, and the wording turns singular.
    QTest::newRow("tags added that one row lacks")
        << keep << none << keep << Mode::Add << "SEA , sea" << false << false
        << "Add tags to 1 file" << true;
    // A lone comma between spaces holds no tag, so this counts the same as keeping the field.
    QTest::newRow("no tags to add") << keep << none << keep << Mode::Add << " , " << false << false
                                    << "Nothing to change" << false;
    // Here an edit is given but changes no row. The button names it with a count of 0 and is
    // disabled, unlike the "Nothing to change" of an edit without content.
    QTest::newRow("tags no row holds removed")
        << keep << none << keep << Mode::Remove << "boat" << false << false
        << "Remove tags from 0 files" << false;
    // Replacing tags by nothing is called clearing, as with the texts.
    QTest::newRow("description and tags cleared")
        << keep << none << replace << replace << none << false << false
        << "Clear descriptions, clear tags of 3 files" << true;
    // "sea" and "Sea" count as repeats of each other, so only the third row changes.
    QTest::newRow("duplicates removed alone")
        << keep << none << keep << keep << none << true << false
        << "Remove duplicate tags from 1 file" << true;
    // The new tag changes all three rows, so the count is 3 although only one of them holds a
    // repeat.
    QTest::newRow("duplicates removed after an addition")
        << keep << none << keep << Mode::Add << "sun" << true << false
        << "Add tags, remove duplicate tags from 3 files" << true;
    // A replacement holds no repeats: the option has nothing to add.
    QTest::newRow("tags replaced, duplicates removed")
        << keep << none << keep << replace << "sun" << true << false << "Replace tags of 3 files"
        << true;
    // The same edit as the "sky" one above and the same count of 2, worded for shown rows.
    QTest::newRow("shown rows only") << keep << none << keep << Mode::Add << "sky" << false << true
                                     << "Add tags to 2 shown rows" << true;
    QTest::newRow("one shown row") << keep << none << keep << keep << none << true << true
                                   << "Remove duplicate tags from 1 shown row" << true;
}

void TestDialogs::multiEditApplyNamesTheEdit()
{
    QFETCH(Mode, title_mode);
    QFETCH(Mode, description_mode);
    QFETCH(Mode, tags_mode);
    QFETCH(bool, shown_rows);
    // The dialog's callback refers to this list, so the list is declared first and outlives the
    // dialog.
    RowList list;
    for (const QString &tags :
         {QStringLiteral("sea"), QStringLiteral("sky"), QStringLiteral("sea, Sea")}) {
        RowData row;
        // The list's size grows with each row, which gives the paths /p/0.jpg, /p/1.jpg and
        // /p/2.jpg.
        row.path = QStringLiteral("/p/%1.jpg").arg(list.size());
        row.checked = true;
        row.title = QStringLiteral("Old title");
        row.description = QStringLiteral("Old description");
        row.tags = tags;
        list.append(row);
    }
    MultiEditDialog dialog(
        list.limits(), nullptr,
        [&list](const MultiEdit &edit) { return list.multi_edit_changes(edit); }, shown_rows);
    // Modes, texts and the duplicates option are set one after another, and the button is read
    // only at the end. It therefore has to follow each of these changes, not just the last.
    dialog.set_modes(title_mode, description_mode, tags_mode);
    QFETCH(QString, title);
    QFETCH(QString, tags);
    // setPlainText() also works on a disabled editor, so rows that keep a field need no special
    // case.
    dialog.title_edit->setPlainText(title);
    dialog.tags_edit->setPlainText(tags);
    QFETCH(bool, remove_duplicates);
    dialog.remove_duplicates->setChecked(remove_duplicates);

    const MultiEdit edit = dialog.values();
    QCOMPARE(edit.title_mode, title_mode);
    QCOMPARE(edit.description_mode, description_mode);
    QCOMPARE(edit.tags_mode, tags_mode);
    // An editor is enabled exactly when its field is not kept.
    QCOMPARE(dialog.title_edit->isEnabled(), title_mode != Mode::Keep);
    QCOMPARE(dialog.description_edit->isEnabled(), description_mode != Mode::Keep);
    QCOMPARE(dialog.tags_edit->isEnabled(), tags_mode != Mode::Keep);
    QTEST(dialog.apply_button->text(), "button");
    QTEST(dialog.apply_button->isEnabled(), "enabled");
}

void TestDialogs::multiEditTagsRefuseDelimiterAtLimit()
{
    // The limit of two tags is reached by "a, b". The comma inside it is still accepted, since
    // only one tag stands before it.
    MultiEditDialog dialog(Limits{200, 250, 2});
    dialog.set_modes(Mode::Keep, Mode::Keep, Mode::Replace);
    QTest::keyClicks(dialog.tags_edit, QStringLiteral("a, b"));
    // Comma, semicolon and Return would each begin a third tag, so all three keys must leave the
    // text as it was.
    QTest::keyClick(dialog.tags_edit, ',');
    QTest::keyClick(dialog.tags_edit, ';');
    QTest::keyClick(dialog.tags_edit, Qt::Key_Return);
    QCOMPARE(dialog.values().tags, QStringLiteral("a, b"));
}

void TestDialogs::settingsShowStoredLimits_data()
{
    QTest::addColumn<Limits>("stored");
    QTest::addColumn<Limits>("shown");
    QTest::newRow("defaults") << DEFAULT_LIMITS << DEFAULT_LIMITS;
    // A stored value above the range is cut to the maximum, 9000 to 5000, and the other limits are
    // left alone.
    QTest::newRow("title above range") << Limits{9000, 250, 50} << Limits{5000, 250, 50};
    // The tags have their own maximum, so 1001 becomes 1000 while the texts stop at 5000.
    QTest::newRow("all above range") << Limits{6000, 7000, 1001} << Limits{5000, 5000, 1000};
    QTest::newRow("lowest") << Limits{1, 1, 1} << Limits{1, 1, 1};
}

void TestDialogs::settingsShowStoredLimits()
{
    QFETCH(Limits, stored);
    QFETCH(Limits, shown);
    SettingsDialog dialog(stored);
    QCOMPARE(dialog.title_limit->value(), shown.title);
    QCOMPARE(dialog.description_limit->value(), shown.description);
    QCOMPARE(dialog.tags_limit->value(), shown.tags);
    // values() gives the limits as shown, so a stored value out of range does not come back from
    // the dialog.
    QCOMPARE(dialog.values(), shown);
}

void TestDialogs::settingsRefuseZero_data()
{
    // The number is the row in the form, which settingsRefuseZero() uses to find the spin box.
    QTest::addColumn<int>("field");
    QTest::newRow("title") << 0;
    QTest::newRow("description") << 1;
    QTest::newRow("tags") << 2;
}

void TestDialogs::settingsRefuseZero()
{
    QFETCH(int, field);
    SettingsDialog dialog(Limits{1, 1, 1});
    auto *box = qobject_cast<QSpinBox *>(form_rows(dialog).at(field).second);
    QVERIFY(box);

    // The box starts at its minimum of 1, so one step down has nowhere to go.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->value(), 1);
    // Setting the value from code is bounded as well: 0 becomes 1.
    box->setValue(0);
    QCOMPARE(box->value(), 1);
    // Shows that the keys do reach the box, so the step down above was refused and not just lost.
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->value(), 2);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
