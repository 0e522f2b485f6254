/*
 * Checks the welcome dialog with its disclaimer: the exact wording and styles, and the result each
 * way of leaving it gives. content() inspects the dialog without showing it, while outcome() runs
 * it modally and lets a timer act from inside the event loop. Both find the buttons by their
 * visible text through button(), so a changed label affects both tests.
 */
#include "widgets/disclaimerdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Compared word for word, so any change to the dialog's text has to be made here too.
const QString BODY = QStringLiteral(
    u"Tessarin is a free tool designed to make it easier to view and edit image "
    u"metadata. Although we do our best to ensure it runs smoothly and reliably, you "
    u"use it at your own risk. Please carefully review important files before saving "
    u"changes, especially if you are working with large batches of files or source "
    u"images. We recommend creating a backup of your files before performing bulk "
    u"edits. By continuing to use the service, you acknowledge that Tessarin is "
    u"provided \u201Cas is\u201D without any warranties, and that you are solely responsible "
    u"for verifying all changes made to your files, as well as for any damage to or "
    u"deletion of your files.");

// Matches the whole label exactly and gives null when no button has it.
QPushButton *button(QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestDisclaimerDialog final : public QObject
{
    Q_OBJECT
private slots:
    void content();
    void outcome_data();
    void outcome();
};

void TestDisclaimerDialog::content()
{
    // The parent is declared before the dialog so that the dialog is destroyed first. In the other
    // order the parent would try to delete a child that lives on the stack.
    QWidget window;
    DisclaimerDialog dialog(&window);
    QCOMPARE(dialog.parentWidget(), &window);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Welcome to Tessarin"));
    QCOMPARE(dialog.size(), QSize(560, 320));

    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);

    auto *heading = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
    QVERIFY(heading);
    QCOMPARE(heading->text(), QStringLiteral("Before you start"));
    QCOMPARE(heading->styleSheet(),
             QStringLiteral("font-size: 18px; font-weight: 600; color: #f2f2f7;"));

    auto *body = qobject_cast<QLabel *>(layout->itemAt(1)->widget());
    QVERIFY(body);
    QCOMPARE(body->text(), BODY);
    QVERIFY(body->wordWrap());
    QCOMPARE(body->styleSheet(), QStringLiteral("color: #d1d1d6; line-height: 1.4;"));

    auto *box = qobject_cast<QDialogButtonBox *>(layout->itemAt(2)->widget());
    QVERIFY(box);
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->buttons().size(), 2);
    QPushButton *accept = button(dialog, QStringLiteral("Accept"));
    QPushButton *exit = button(dialog, QStringLiteral("Exit App"));
    // Stops here if a button is missing, before its role is asked for.
    QVERIFY(accept && exit);
    // The roles decide which signal the box sends on a click: accepted() for this button and
    // rejected() for the other.
    QCOMPARE(box->buttonRole(accept), QDialogButtonBox::AcceptRole);
    QCOMPARE(box->buttonRole(exit), QDialogButtonBox::RejectRole);
}

void TestDisclaimerDialog::outcome_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("Accept") << "Accept" << int(QDialog::Accepted);
    // For the two buttons the action is also the label that outcome() searches for. "Escape" and
    // "close" are handled by branches of their own.
    QTest::newRow("Exit App") << "Exit App" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "Escape" << int(QDialog::Rejected);
    QTest::newRow("close") << "close" << int(QDialog::Rejected);
}

void TestDisclaimerDialog::outcome()
{
    QFETCH(QString, action);
    QFETCH(int, result);

    QWidget window;
    DisclaimerDialog dialog(&window);
    // Acts once the dialog runs modally; anything unexpected ends it with a code
    // that fails the test instead of leaving it waiting.
    QTimer::singleShot(0, &dialog, [&] {
        // The timer is set before exec() but fires only once its event loop runs, when the dialog
        // should be the active modal one.
        if (QApplication::activeModalWidget() != &dialog) {
            dialog.done(-1);
        } else if (action == QLatin1String("Escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else if (action == QLatin1String("close")) {
            dialog.close();
        } else if (QPushButton *b = button(dialog, action)) {
            b->click();
        }
        // Still visible means the action did not end the dialog or found no button. Like -1 above,
        // -2 is neither Accepted (1) nor Rejected (0), so the comparison fails.
        if (dialog.isVisible())
            dialog.done(-2);
    });
    QCOMPARE(dialog.exec(), result);
}

QTEST_MAIN(TestDisclaimerDialog)
#include "tst_disclaimerdialog.moc"
