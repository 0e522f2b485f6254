#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

/// The thumbnail cell of a row: the picture, or "No preview" when the file
/// gave none, and under it the file's name, elided in the middle to the
/// cell's width; the tooltip names the whole path.
///
/// One is made for each set of row widgets and handed from row to row as the
/// list scrolls, so it draws everything itself: no layout, no child widgets
/// and no style sheet of its own, and taking a new row costs a repaint only.
class ThumbnailCell final : public QWidget
{
    Q_OBJECT

public:
    explicit ThumbnailCell(QWidget *parent = nullptr);

    /// The file the cell shows: its name under the picture, its path in the tooltip.
    void show_path(const QString &path);
    /// The picture to show; a null one shows "No preview", or nothing while
    /// `pending` (the picture is still being made).
    void show_picture(const QPixmap &picture, bool pending);
    /// The file is gone: without a picture the cell says "File not found".
    void show_gone(bool gone);

    /// The picture shown; null when there is none.
    QPixmap picture() const { return m_picture; }
    /// What stands in place of a missing picture: "No preview", "File not
    /// found" or nothing.
    QString text() const;
    /// The file's name as shown, elided to the cell's width.
    QString name() const;
    /// Where the picture is drawn, within the room above the name.
    QRect picture_rect() const;
    /// Where the name is drawn: a line along the bottom of the cell.
    QRect name_rect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont _name_font() const;
    /// The room above the name, where the picture or its stand-in goes.
    QRect _picture_room() const;

    QPixmap m_picture;
    bool m_pending = false;
    bool m_gone = false;
    QString m_file_name;
};
