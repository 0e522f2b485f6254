#pragma once

#include <functional>

class QObject;
class QWidget;

/// How many modal windows one watch answers.
enum class ModalAnswers {
    Once, ///< the next one, then the watch stands down
    Every ///< each one that opens while the watch lives
};

/// Answers modal dialogs and message boxes for a test: when one opens, the
/// action is called on it from inside its own event loop. The watch gives up
/// on nothing but its scope: it stays armed until it has answered, until the
/// context object goes, or until the test function (or data row) that armed
/// it has ended. A slow machine therefore only makes a test slower; a box that
/// opens late is still answered. Pass an object that lives no longer than the
/// test, typically the window under test or a local object.
void when_modal(QObject &context, std::function<void(QWidget *)> action,
                ModalAnswers answers = ModalAnswers::Once);
