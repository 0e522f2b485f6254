#include "support/testsupport.h"

#include "app/settings.h"
#include "app/tessarinwindow.h"
#include "core/agency.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/settingsdialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

Q_DECLARE_METATYPE(Agency)
Q_DECLARE_METATYPE(Limits)

class TestAgency final : public QObject
{
    Q_OBJECT
private slots:
    void presetFillsTheDialog_data();
    void presetFillsTheDialog();
    void dialogShowsRememberedAgency_data();
    void dialogShowsRememberedAgency();
    void settingRoundTrip_data();
    void settingRoundTrip();
    void windowKeepsTheChosenAgency();
};

void TestAgency::presetFillsTheDialog_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<Agency>("agency");
    QTest::addColumn<Limits>("limits");
    QTest::addColumn<int>("min_tags");
    // The description limit is the user's own whatever the preset.
    QTest::newRow("adobe stock") << "Adobe Stock" << Agency::AdobeStock << Limits{70, 456, 50} << 0;
    QTest::newRow("shutterstock") << "Shutterstock" << Agency::Shutterstock << Limits{200, 456, 50}
                                  << 7;
    // Custom takes over the numbers the preset before it filled in.
    QTest::newRow("custom keeps the numbers")
        << "Custom" << Agency::Custom << Limits{70, 456, 50} << 0;
}

void TestAgency::presetFillsTheDialog()
{
    QFETCH(QString, preset);
    QFETCH(Agency, agency);
    QFETCH(Limits, limits);
    QFETCH(int, min_tags);
    SettingsDialog dialog(Limits{123, 456, 17});
    QCOMPARE(dialog.agency_box->currentText(), QStringLiteral("Custom"));
    // Another preset first, so that every row's choice changes the combo.
    dialog.agency_box->setCurrentText(agency == Agency::AdobeStock ? "Shutterstock"
                                                                   : "Adobe Stock");
    dialog.agency_box->setCurrentText(preset);
    QCOMPARE(dialog.agency(), agency);
    QCOMPARE(dialog.values(), limits);
    QCOMPARE(Agencies::min_tags(agency), min_tags);

    if (agency == Agency::Custom)
        return;
    // The description limit is no part of a preset.
    dialog.description_limit->setValue(99);
    QCOMPARE(dialog.agency(), agency);
    // A number moved away from the preset makes it the user's own.
    QTest::keyClick(dialog.tags_limit, Qt::Key_Down);
    QCOMPARE(dialog.agency_box->currentText(), QStringLiteral("Custom"));
    QCOMPARE(dialog.values(), Limits({limits.title, 99, 49}));
}

void TestAgency::dialogShowsRememberedAgency_data()
{
    QTest::addColumn<Agency>("stored");
    QTest::addColumn<Limits>("limits");
    QTest::addColumn<QString>("shown");
    QTest::newRow("adobe stock") << Agency::AdobeStock << Limits{70, 999, 50} << "Adobe Stock";
    QTest::newRow("shutterstock") << Agency::Shutterstock << Limits{200, 250, 50} << "Shutterstock";
    // Limits that no longer hold the agency's numbers are the user's own.
    QTest::newRow("changed since") << Agency::Shutterstock << Limits{70, 250, 50} << "Custom";
    // The defaults hold Shutterstock's numbers, but the user never chose it.
    QTest::newRow("never chosen") << Agency::Custom << Limits{200, 250, 50} << "Custom";
}

void TestAgency::dialogShowsRememberedAgency()
{
    QFETCH(Agency, stored);
    QFETCH(Limits, limits);
    QFETCH(QString, shown);
    SettingsDialog dialog(limits, nullptr, stored);
    QCOMPARE(dialog.agency_box->currentText(), shown);
    QCOMPARE(dialog.values(), limits);
}

void TestAgency::settingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Agency>("read");
    QTest::newRow("adobe stock") << QByteArray(R"({"agency": "adobe_stock"})")
                                 << Agency::AdobeStock;
    QTest::newRow("shutterstock") << QByteArray(R"({"agency": "shutterstock"})")
                                  << Agency::Shutterstock;
    QTest::newRow("unknown word") << QByteArray(R"({"agency": "getty"})") << Agency::Shutterstock;
    QTest::newRow("not a word") << QByteArray(R"({"agency": 2})") << Agency::Shutterstock;
    QTest::newRow("missing") << QByteArray("{}") << Agency::Shutterstock;
}

void TestAgency::settingRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(Agency, read);
    // A bad value leaves the value in force as it was.
    Settings initial;
    initial.agency = Agency::Shutterstock;
    const Settings parsed = parse_settings(file, initial);
    QCOMPARE(parsed.agency, read);

    // Written only when it is not the default, and read back as written.
    const QString text = settings_text(parsed);
    QCOMPARE(text.contains(QStringLiteral("\"agency\"")), parsed.agency != Agency::Custom);
    QCOMPARE(parse_settings(text.toUtf8(), Settings{}).agency, parsed.agency);
    Settings custom = parsed;
    custom.agency = Agency::Custom;
    QVERIFY(!settings_text(custom).contains(QStringLiteral("agency")));
}

void TestAgency::windowKeepsTheChosenAgency()
{
    TempAppDir app_dir;
    {
        TessarinWindow window;
        when_modal(window, [](QWidget *widget) {
            auto *dialog = qobject_cast<SettingsDialog *>(widget);
            dialog->agency_box->setCurrentText(QStringLiteral("Adobe Stock"));
            find_button(dialog, QStringLiteral("Save"))->click();
        });
        window.open_settings();
        QCOMPARE(window.current_limits(), Limits({70, 250, 50}));
        QCOMPARE(window.row_list().limits(), Limits({70, 250, 50}));
    }
    const QString file = app_dir.file(QStringLiteral("tessarin_config.json"));
    QVERIFY(bytes_of(file).contains("\"agency\": \"adobe_stock\""));

    // The next run's dialog opens on the agency chosen.
    TessarinWindow window;
    QString shown;
    when_modal(window, [&shown](QWidget *widget) {
        auto *dialog = qobject_cast<SettingsDialog *>(widget);
        shown = dialog->agency_box->currentText();
        dialog->reject();
    });
    window.open_settings();
    QCOMPARE(shown, QStringLiteral("Adobe Stock"));

    // Shutterstock takes at least 7 tags: a row with fewer says so on its
    // tags counter, and Adobe Stock has no such minimum. Save writes them as
    // they are, so it is a note, not a warning.
    window._insert_row(app_dir.file(QStringLiteral("a.jpg")), QStringLiteral("Title"), QString(),
                       {QStringLiteral("one"), QStringLiteral("two")}, QImage());
    QVERIFY(!window.ui().table->show_row(0).tags->marks().testFlag(FieldMark::TooFewTags));
    when_modal(window, [](QWidget *widget) {
        auto *dialog = qobject_cast<SettingsDialog *>(widget);
        dialog->agency_box->setCurrentText(QStringLiteral("Shutterstock"));
        find_button(dialog, QStringLiteral("Save"))->click();
    });
    window.open_settings();
    const CounterPlainTextEdit *tags = window.ui().table->show_row(0).tags;
    QVERIFY(tags->marks().testFlag(FieldMark::TooFewTags));
    QVERIFY(!tags->marked());
    QVERIFY(tags->toolTip().contains(QStringLiteral("2 tags; the agency takes at least 7")));
    QVERIFY(!window.ui().table->show_row(0).title->marks().testFlag(FieldMark::TooFewTags));
}

QTEST_MAIN(TestAgency)
#include "tst_agency.moc"
