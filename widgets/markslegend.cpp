/*
 * Turns a footer label into a link that opens a popup legend of the field marks. Clicking the link
 * reaches open_panel(), which builds the panel on the first call, keeps it for later ones, and
 * places it anew each time. The panel is a grid with a heading and then one row per entry of
 * FieldMarks, a drawn sample beside its name and meaning. The samples get their looks from
 * FieldMarks too, so the table there decides what the legend lists.
 */
#include "widgets/markslegend.h"

#include "widgets/fieldmarks.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>

namespace {

const char LINK[] = "<a href=\"#marks\" style=\"color: #b48cff; text-decoration: none;\">What the "
                    "marks mean</a>";

/// A word drawn with the underline of a mark, as an editor draws it.
class UnderlinedWord final : public QWidget
{
public:
    UnderlinedWord(const QString &word, FieldMark mark)
        : m_word(word)
        , m_mark(mark)
    {
        setMinimumSize(sizeHint());
    }

    QSize sizeHint() const override
    {
        // The extra 12 is the 6 pixels paintEvent leaves on either side; of the extra 8, 3 lie
        // above the text and 5 below, where the underline needs room.
        return {fontMetrics().horizontalAdvance(m_word) + 12, fontMetrics().height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QTextLayout layout(m_word, font());
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = int(m_word.size());
        range.format = FieldMarks::underline(m_mark);
        // Set after the assignment above, which replaces the whole format and would drop the
        // colour.
        range.format.setForeground(QColor(0xf2f2f7));
        layout.setFormats({range});
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        layout.draw(&painter, QPointF(6, 3));
    }

private:
    QString m_word;
    FieldMark m_mark;
};

/// The sample of a mark: a counter with its badge, or an underlined word.
QWidget *sample_of(const MarkLook &look)
{
    if (look.place == MarkPlace::Underline) {
        return new UnderlinedWord(look.mark == FieldMark::Spelling ? QStringLiteral("sunsett")
                                                                   : QStringLiteral("sea"),
                                  look.mark);
    }
    auto *sample = new QWidget;
    auto *row = new QHBoxLayout(sample);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addStretch(1);
    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("counterBadge"));
    auto *counter = new QLabel;
    counter->setObjectName(QStringLiteral("counterLabel"));
    // Fixed sample readings, not the user's limits; a mark without a case of its own shows 12/50,
    // a count within the limit.
    const char *reading = look.mark == FieldMark::OverLimit    ? "61/50"
                          : look.mark == FieldMark::Full       ? "50/50"
                          : look.mark == FieldMark::TooFewTags ? "4/50"
                                                               : "12/50";
    counter->setText(QString::fromLatin1(reading));
    FieldMarks::show_on(counter, badge, look.mark);
    row->addWidget(badge);
    row->addWidget(counter);
    return sample;
}

} // namespace

MarksLegend::MarksLegend(QWidget *parent)
    : QLabel(QString::fromLatin1(LINK), parent)
{
    setTextFormat(Qt::RichText);
    setToolTip(QStringLiteral("How the counters and underlines of the fields mark what needs a "
                              "look"));
    connect(this, &QLabel::linkActivated, this, &MarksLegend::open_panel);
}

void MarksLegend::open_panel()
{
    if (!m_panel)
        m_panel = _make_panel();
    // Must come before the position is worked out, which uses the panel's height and width.
    m_panel->adjustSize();
    // Above the link, kept on the screen.
    QPoint at = mapToGlobal(QPoint(0, -m_panel->height() - 4));
    if (const QScreen *shown_on = screen()) {
        const QRect room = shown_on->availableGeometry();
        // With room from 0 to 1919 and a panel 500 wide, x stays within 0 to 1419. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow,
        // when the panel is wider than the screen.
        at.setX(std::clamp(at.x(), room.left(),
                           std::max(room.left(), room.right() - m_panel->width())));
        at.setY(std::max(at.y(), room.top()));
    }
    m_panel->move(at);
    m_panel->show();
}

QFrame *MarksLegend::_make_panel()
{
    // A popup: it closes at the next click outside it and holds up nothing.
    auto *panel = new QFrame(this, Qt::Popup);
    panel->setObjectName(QStringLiteral("marksLegend"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto *heading = new QLabel(
        QStringLiteral("The counter of a field warns of what Save will do something about; the "
                       "words themselves show what Save leaves to you."));
    heading->setWordWrap(true);
    heading->setFixedWidth(480);
    grid->addWidget(heading, 0, 0, 1, 2);
    // The heading fills grid row 0, so mark i goes to row i + 1.
    for (int i = 0; i < FieldMarks::count(); ++i) {
        const MarkLook &look = FieldMarks::all()[i];
        // The label reads rich text, so a "<" or "&" in a name or meaning has to be escaped.
        // Passing both to one arg() call keeps a "%2" inside the name from being replaced.
        auto *text = new QLabel(QStringLiteral("<b>%1</b><br>%2")
                                    .arg(QString::fromUtf8(look.name).toHtmlEscaped(),
                                         QString::fromUtf8(look.meaning).toHtmlEscaped()));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        // A fixed size, in the sheet's type, so that the panel is as tall
        // as the wrapped lines: a popup is sized before it is laid out.
        text->setFixedWidth(380);
        // The parent comes first, since the label takes its style from it; polishing then settles
        // the font that heightForWidth measures with.
        text->setParent(panel);
        text->ensurePolished();
        text->setFixedHeight(text->heightForWidth(380));
        grid->addWidget(sample_of(look), i + 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(text, i + 1, 1);
    }
    return panel;
}
