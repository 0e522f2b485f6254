#include "support/screencheck.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

bool screen_matches_fresh_render(QWidget &window)
{
    // A layout posts the repaint it asks for, so the event loop takes more
    // than one turn to bring the screen up to date.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    const QImage on_screen = window.screen()->grabWindow(window.winId()).toImage();
    const QImage fresh = window.grab().toImage();
    return on_screen.convertToFormat(QImage::Format_RGB32) ==
           fresh.convertToFormat(QImage::Format_RGB32);
}
