/*
 * Turns drags of local files over one window into signals by filtering the whole application's
 * events before the widgets get them. A drag without a local path passes on untouched; one with
 * paths is accepted and consumed here, and m_hovering keeps the hint from being announced twice.
 */
#include "widgets/filedrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QStringList dropped_paths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

FileDrop::FileDrop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave &&
        type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Drags over other windows, dialogs included, have another window() and go their usual way.
    if (!widget || widget->window() != m_window)
        return false;
    if (type == QEvent::DragLeave) {
        // Leaving one widget for another inside the window is a leave and an
        // enter; the enter sets the hint again at once.
        if (m_hovering) {
            m_hovering = false;
            emit hovering(false);
        }
        return false;
    }
    // Valid only because DragLeave has returned above: enter and move events derive from
    // QDropEvent, leave events do not.
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList paths = dropped_paths(drop->mimeData());
    if (paths.isEmpty())
        return false;
    // Copy tells the drag's source to keep its files, even where it proposed a move.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        m_hovering = false;
        emit hovering(false);
        emit dropped(paths);
    } else if (!m_hovering) {
        m_hovering = true;
        emit hovering(true);
    }
    return true;
}
