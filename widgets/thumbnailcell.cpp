#include "widgets/thumbnailcell.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The colours of the dark style: the labels' text for the stand-in, and for
// the name, which is there to be looked up rather than read with every row,
// half-transparent white: the muted grey of the counters on the rows, and
// still legible on the violet of a selected row.
const QColor STAND_IN_TEXT(0xd1, 0xd1, 0xd6);
const QColor NAME_TEXT(0xff, 0xff, 0xff, 0x80);
constexpr int NAME_PIXEL_SIZE = 11;
/// Between the picture and the name.
constexpr int NAME_GAP = 2;
/// Left and right of the name, so that it does not touch the next column.
constexpr int NAME_SIDE = 2;

} // namespace

ThumbnailCell::ThumbnailCell(QWidget *parent)
    : QWidget(parent)
{}

void ThumbnailCell::show_path(const QString &path)
{
    m_file_name = QFileInfo(path).fileName();
    setToolTip(QDir::toNativeSeparators(path));
    update();
}

void ThumbnailCell::show_picture(const QPixmap &picture, bool pending)
{
    m_picture = picture;
    m_pending = pending;
    update();
}

void ThumbnailCell::show_gone(bool gone)
{
    if (gone == m_gone)
        return;
    m_gone = gone;
    update();
}

QString ThumbnailCell::text() const
{
    // Nothing while the picture is being made, so that no row claims too
    // early that it has none.
    if (!m_picture.isNull() || m_pending)
        return QString();
    return m_gone ? QStringLiteral("File not found") : QStringLiteral("No preview");
}

QFont ThumbnailCell::_name_font() const
{
    QFont small = font();
    small.setPixelSize(NAME_PIXEL_SIZE);
    return small;
}

QString ThumbnailCell::name() const
{
    return QFontMetrics(_name_font())
        .elidedText(m_file_name, Qt::ElideMiddle, std::max(0, width() - 2 * NAME_SIDE));
}

QRect ThumbnailCell::name_rect() const
{
    const int line = QFontMetrics(_name_font()).height();
    return QRect(0, height() - line, width(), line);
}

QRect ThumbnailCell::_picture_room() const
{
    return QRect(0, 0, width(), std::max(0, name_rect().top() - NAME_GAP));
}

QRect ThumbnailCell::picture_rect() const
{
    if (m_picture.isNull())
        return QRect();
    const QRect room = _picture_room();
    // The picture was made at the size it is shown; a cell too low for it
    // shows it smaller rather than cut, and a taller one leaves it as made.
    QSize size = m_picture.deviceIndependentSize().toSize();
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room.size(), Qt::KeepAspectRatio);
    return QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, room);
}

void ThumbnailCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(picture_rect(), m_picture);
    } else if (const QString stand_in = text(); !stand_in.isEmpty()) {
        painter.setPen(STAND_IN_TEXT);
        painter.drawText(_picture_room(), Qt::AlignCenter, stand_in);
    }
    if (m_file_name.isEmpty())
        return;
    painter.setFont(_name_font());
    painter.setPen(NAME_TEXT);
    painter.drawText(name_rect().adjusted(NAME_SIDE, 0, -NAME_SIDE, 0),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, name());
}
