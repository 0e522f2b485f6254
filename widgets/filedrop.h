#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

/// The local files and folders that dragged data names, in its order.
QStringList dropped_paths(const QMimeData *data);

/// Takes files and folders dropped anywhere on a window. It watches the
/// application's events so that a drop on an editor adds the files rather
/// than pasting their paths as text; other drags (text between editors) go
/// on as before.
class FileDrop final : public QObject
{
    Q_OBJECT

public:
    /// Starts watching drags over `window`, which takes drops from now on.
    explicit FileDrop(QWidget *window);

signals:
    /// Files are being dragged over the window, or no longer are.
    void hovering(bool over);
    /// Files and folders were dropped, absolute, in the drag's order.
    void dropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_hovering = false;
};
