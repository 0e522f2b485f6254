#include "support/modalwatch.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace {
QByteArray current_test()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
}

// Lives as a child of the test's context object, so it can never outlive it.
class ModalWatch final : public QObject
{
public:
    ModalWatch(QObject &context, std::function<void(QWidget *)> action, ModalAnswers answers)
        : QObject(&context)
        , m_action(std::move(action))
        , m_answers(answers)
        , m_test(current_test())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A modal window is shown before its event loop starts; the answer
        // is queued so that it runs inside that loop, where closing the
        // window ends the loop.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal())
                QMetaObject::invokeMethod(this, &ModalWatch::answer, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void answer()
    {
        if (!m_armed)
            return;
        if (current_test() != m_test) {
            // Its own test is over: the next test's boxes are not its business.
            stand_down();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return; // closed already by someone else; keep waiting for the next
        if (m_answers == ModalAnswers::Once)
            stand_down();
        m_action(modal);
    }

    void stand_down()
    {
        m_armed = false;
        qApp->removeEventFilter(this);
    }

    std::function<void(QWidget *)> m_action;
    ModalAnswers m_answers;
    QByteArray m_test;
    bool m_armed = true;
};
} // namespace

void when_modal(QObject &context, std::function<void(QWidget *)> action, ModalAnswers answers)
{
    new ModalWatch(context, std::move(action), answers);
}
