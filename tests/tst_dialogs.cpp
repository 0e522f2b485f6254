#include "support/eventwait.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"
#include "widgets/settingsdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Limits)

namespace {

/// The label texts of a dialog's form rows, in order, with each row's field.
QList<QPair<QString, QWidget *>> form_rows(const QDialog &dialog)
{
    QList<QPair<QString, QWidget *>> rows;
    const auto *form = dialog.findChild<QFormLayout *>();
    if (!form)
        return rows;
    for (int row = 0; row < form->rowCount(); ++row) {
        // A label, or a cell holding one above the field's other controls.
        QWidget *cell = form->itemAt(row, QFormLayout::LabelRole)->widget();
        const auto *label = qobject_cast<QLabel *>(cell);
        if (!label && cell)
            label = cell->findChild<QLabel *>();
        rows.append({label ? label->text() : QString(),
                     form->itemAt(row, QFormLayout::FieldRole)->widget()});
    }
    return rows;
}

std::unique_ptr<QDialog> make_dialog(const QString &kind, const Limits &limits = DEFAULT_LIMITS)
{
    if (kind == QLatin1String("multi"))
        return std::make_unique<MultiEditDialog>(limits);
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
    void multiEditModesAndApplyCount();
    void multiEditTagsRefuseDelimiterAtLimit();
    void settingsShowStoredLimits_data();
    void settingsShowStoredLimits();
    void settingsRefuseZero_data();
    void settingsRefuseZero();
};

void TestDialogs::multiEditStructure()
{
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
        QCOMPARE(e.editor->minimumHeight(), e.height);
        QCOMPARE(e.editor->maximumHeight(), e.height);
        QCOMPARE(e.editor->placeholderText(), e.placeholder);
        QVERIFY(e.editor->toPlainText().isEmpty());
    }

    const auto *box = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    QCOMPARE(box->button(QDialogButtonBox::Apply)->text(), QStringLiteral("Apply"));
}

void TestDialogs::settingsStructure()
{
    SettingsDialog dialog(Limits{120, 300, 25});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Limits"));
    QCOMPARE(dialog.size(), QSize(320, 220));

    const auto rows = form_rows(dialog);
    QCOMPARE(rows.size(), 3);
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
    QCOMPARE(dialog.values(), (Limits{120, 300, 25}));

    const auto *box = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QCOMPARE(box->button(QDialogButtonBox::Save)->text(), QStringLiteral("Save"));
}

void TestDialogs::buttonsAndKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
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
    dialog->open();
    wait_until_exposed(*dialog);
    const auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QSignalSpy finished(dialog.get(), &QDialog::finished);

    if (action == QLatin1String("confirm")) {
        QAbstractButton *confirm = box->button(QDialogButtonBox::Apply)
                                       ? box->button(QDialogButtonBox::Apply)
                                       : box->button(QDialogButtonBox::Save);
        QTest::mouseClick(confirm, Qt::LeftButton);
    } else if (action == QLatin1String("cancel")) {
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(form_rows(*dialog).at(0).second, Qt::Key_Escape);
    } else {
        dialog->close();
    }

    QCOMPARE(finished.count(), 1);
    QTEST(dialog->result(), "result");
    QVERIFY(!dialog->isVisible());
}

void TestDialogs::multiEditValuesAreUntrimmed()
{
    MultiEditDialog dialog(DEFAULT_LIMITS);
    QTest::keyClicks(dialog.title_edit, QStringLiteral("  Sunset  "));
    QTest::keyClick(dialog.title_edit, Qt::Key_Return);
    dialog.description_edit->setPlainText(QStringLiteral("\n  by the sea \n"));
    QTest::keyClicks(dialog.tags_edit, QStringLiteral(" sea , sky ,"));

    const MultiEdit values = dialog.values();
    QCOMPARE(values.title, QStringLiteral("  Sunset  \n"));
    QCOMPARE(values.description, QStringLiteral("\n  by the sea \n"));
    QCOMPARE(values.tags, QStringLiteral(" sea , sky ,"));

    MultiEditDialog empty(DEFAULT_LIMITS);
    QVERIFY(empty.values().title.isEmpty());
    QVERIFY(empty.values().description.isEmpty());
    QVERIFY(empty.values().tags.isEmpty());
}

void TestDialogs::multiEditModesAndApplyCount()
{
    // Counts as a list would: one row per mode that changes something.
    const auto changes = [](const MultiEdit &edit) {
        return int(edit.title_mode == MultiEdit::Mode::Replace) +
               int(edit.tags_mode == MultiEdit::Mode::Add && !edit.tags.isEmpty());
    };
    MultiEditDialog dialog(DEFAULT_LIMITS, nullptr, changes);
    // Every field replaces by default, as the dialog always did.
    QCOMPARE(dialog.values().title_mode, MultiEdit::Mode::Replace);
    QCOMPARE(dialog.values().description_mode, MultiEdit::Mode::Replace);
    QCOMPARE(dialog.values().tags_mode, MultiEdit::Mode::Replace);
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Apply to 1 file"));
    QCOMPARE(dialog.title_mode->count(), 2);
    QCOMPARE(dialog.tags_mode->count(), 4);

    dialog.title_mode->setCurrentIndex(dialog.title_mode->findText(QStringLiteral("Keep")));
    QVERIFY(!dialog.title_edit->isEnabled());
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Apply to 0 files"));
    QVERIFY(!dialog.apply_button->isEnabled());

    dialog.tags_mode->setCurrentIndex(dialog.tags_mode->findText(QStringLiteral("Add")));
    QTest::keyClicks(dialog.tags_edit, QStringLiteral("sea"));
    QCOMPARE(dialog.apply_button->text(), QStringLiteral("Apply to 1 file"));
    QVERIFY(dialog.apply_button->isEnabled());
    QCOMPARE(dialog.values().tags_mode, MultiEdit::Mode::Add);
    QCOMPARE(dialog.values().title_mode, MultiEdit::Mode::Keep);
}

void TestDialogs::multiEditTagsRefuseDelimiterAtLimit()
{
    MultiEditDialog dialog(Limits{200, 250, 2});
    QTest::keyClicks(dialog.tags_edit, QStringLiteral("a, b"));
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
    QTest::newRow("title above range") << Limits{9000, 250, 50} << Limits{5000, 250, 50};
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
    QCOMPARE(dialog.values(), shown);
}

void TestDialogs::settingsRefuseZero_data()
{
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

    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->value(), 1);
    box->setValue(0);
    QCOMPARE(box->value(), 1);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->value(), 2);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
