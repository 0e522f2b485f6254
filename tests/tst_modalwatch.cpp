// The test helper that answers modal windows: it answers as many as it was
// armed for, and never one that opens after its context or its test is gone.
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTest>

#include <memory>

class TestModalWatch final : public QObject
{
    Q_OBJECT
private slots:
    void answersAsManyAsArmedFor_data();
    void answersAsManyAsArmedFor();
    void goesWithItsContext();
    void armedBeyondItsTest();
    void watchOfEarlierTestStaysOut();

private:
    int m_answers_after_its_test = 0;
};

namespace {
// Opens a modal dialog without a nested event loop, so that the test sees
// what happens while it is open.
std::unique_ptr<QDialog> open_dialog()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->open();
    return dialog;
}

// Lets every answer that is queued by now run.
void deliver_queued_answers()
{
    QCoreApplication::processEvents();
}
} // namespace

void TestModalWatch::answersAsManyAsArmedFor_data()
{
    QTest::addColumn<ModalAnswers>("answers");
    QTest::addColumn<int>("answered");
    QTest::newRow("once") << ModalAnswers::Once << 1;
    QTest::newRow("every") << ModalAnswers::Every << 2;
}

void TestModalWatch::answersAsManyAsArmedFor()
{
    QFETCH(ModalAnswers, answers);
    QFETCH(int, answered);
    QObject context;
    int count = 0;
    when_modal(
        context,
        [&count](QWidget *widget) {
            ++count;
            qobject_cast<QDialog *>(widget)->reject();
        },
        answers);
    for (int n = 0; n < 2; ++n) {
        const auto dialog = open_dialog();
        deliver_queued_answers();
        QCOMPARE(dialog->isVisible(), n >= answered);
    }
    QCOMPARE(count, answered);
}

void TestModalWatch::goesWithItsContext()
{
    bool answered = false;
    {
        QObject context;
        when_modal(context, [&answered](QWidget *) { answered = true; });
    }
    const auto dialog = open_dialog();
    deliver_queued_answers();
    QVERIFY(!answered);
    QVERIFY(dialog->isVisible());
}

void TestModalWatch::armedBeyondItsTest()
{
    // The test object outlives this test function; the watch must not.
    when_modal(*this, [this](QWidget *widget) {
        ++m_answers_after_its_test;
        qobject_cast<QDialog *>(widget)->reject();
    });
}

void TestModalWatch::watchOfEarlierTestStaysOut()
{
    const auto dialog = open_dialog();
    deliver_queued_answers();
    QCOMPARE(m_answers_after_its_test, 0);
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(TestModalWatch)
#include "tst_modalwatch.moc"
