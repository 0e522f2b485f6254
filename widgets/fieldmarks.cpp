/*
 * Keeps the look of each field mark in one constant table and answers questions about marks by
 * walking it from the strongest entry down. Because the counter's symbols and its style key come
 * from the same walk, the order of the table decides which mark wins and in what order the symbols
 * stand. show_on() puts both results on the labels, passing the key to the style sheet through a
 * dynamic property, while underline() turns a mark into a format for the words themselves.
 */
#include "widgets/fieldmarks.h"

#include <QLabel>
#include <QStyle>

#include <iterator>

namespace {

// The colours are those the style sheet gives the counter for each mark
// (QLabel#counterLabel[mark=...]); the underlines are drawn with them here.
const MarkLook LOOKS[] = {
    {FieldMark::NotSaved, MarkPlace::CounterWarning, "notsaved", "\u2298", 0xffff453a, "Not saved",
     "A temporary file from an earlier save that did not finish is beside the photo. Save "
     "skips the photo until that file is deleted."},
    {FieldMark::Conflict, MarkPlace::CounterWarning, "conflict", "!", 0xffff6ad5,
     "Changed by another program",
     "Another program changed this field in the file while you edited it. Your text is kept; "
     "the next Save writes it over that change."},
    {FieldMark::OverLimit, MarkPlace::CounterWarning, "over", "\u2702", 0xffff9f0a,
     "Over the limit", "Longer than the limit. Save writes only the part within the limit."},
    {FieldMark::PlacesDisagree, MarkPlace::CounterWarning, "places", "\u2260", 0xff64d2ff,
     "Places disagree",
     "The file holds different values in its EXIF, IPTC and XMP places. Save writes the value "
     "shown into all of them."},
    {FieldMark::TooFewTags, MarkPlace::CounterNote, "fewtags", "+", 0xffc7c7cc,
     "Fewer tags than the agency takes",
     "Fewer tags than the agency chosen in Settings takes. Save writes them as they are."},
    {FieldMark::Full, MarkPlace::CounterNote, "full", "", 0xfff2f2f7, "At the limit",
     "The field is full: nothing more can be typed. Save writes it as it is."},
    {FieldMark::DuplicateTag, MarkPlace::Underline, "duplicate", "", 0xffffd60a, "Repeated tag",
     "A tag that stands more than once, in any letter case. Save writes it as often as it "
     "stands; remove the repeat to make room for another tag."},
    {FieldMark::Spelling, MarkPlace::Underline, "spelling", "", 0xffff0000,
     "Not in the spelling dictionaries",
     "A word that none of the spelling dictionaries in use knows. Right-click it for "
     "suggestions, to add it to the dictionary or to ignore it. Save writes it as it is."},
};

} // namespace

namespace FieldMarks {

const MarkLook *all()
{
    return LOOKS;
}

// Taken from the array itself, so an entry added to the table is counted at once. Callers of all()
// need it, as the pointer carries no length.
int count()
{
    return int(std::size(LOOKS));
}

// The mark must be a single one with an entry in the table: a combination of flags or a mark added
// only to the enum runs into Q_UNREACHABLE, which is undefined behaviour and not a fallback.
const MarkLook &look(FieldMark mark)
{
    for (const MarkLook &look : LOOKS) {
        if (look.mark == mark)
            return look;
    }
    Q_UNREACHABLE();
}

// Shutting out Underline lets warnings and notes both pass: OverLimit, Full and Spelling together
// give OverLimit and Full.
FieldMarkSet on_counter(FieldMarkSet marks)
{
    FieldMarkSet shown;
    for (const MarkLook &look : LOOKS) {
        if (marks.testFlag(look.mark) && look.place != MarkPlace::Underline)
            shown |= look.mark;
    }
    return shown;
}

// Stricter than on_counter(): OverLimit, Full and Spelling together give OverLimit alone.
FieldMarkSet warnings(FieldMarkSet marks)
{
    FieldMarkSet shown;
    for (const MarkLook &look : LOOKS) {
        if (marks.testFlag(look.mark) && look.place == MarkPlace::CounterWarning)
            shown |= look.mark;
    }
    return shown;
}

QString symbols(FieldMarkSet marks)
{
    QString text;
    for (const MarkLook &look : LOOKS) {
        // Full has an empty symbol and adds nothing, so the text can be empty although a counter
        // mark is set.
        if (marks.testFlag(look.mark) && look.place != MarkPlace::Underline)
            text += QString::fromUtf8(look.symbol);
    }
    return text;
}

QString counter_key(FieldMarkSet marks)
{
    // The first hit ends the walk, so OverLimit with TooFewTags gives "over" whatever else is set
    // further down.
    for (const MarkLook &look : LOOKS) {
        if (marks.testFlag(look.mark) && look.place != MarkPlace::Underline)
            return QString::fromLatin1(look.key);
    }
    return {};
}

QString note(FieldMark mark, const QString &details)
{
    const MarkLook &shown = look(mark);
    QString line = QString::fromUtf8(shown.symbol);
    // The space belongs to the symbol: a mark without one, such as Full, starts straight with its
    // name.
    if (!line.isEmpty())
        line += QLatin1Char(' ');
    line += QString::fromUtf8(shown.name);
    return details.isEmpty() ? line : line + QLatin1Char('\n') + details;
}

QTextCharFormat underline(FieldMark mark)
{
    QTextCharFormat format;
    // The spelling wave is the one every word processor draws; repeated
    // tags take dashes, so that the two differ in shape as well as colour.
    format.setUnderlineStyle(mark == FieldMark::Spelling ? QTextCharFormat::SpellCheckUnderline
                                                         : QTextCharFormat::DashUnderline);
    format.setUnderlineColor(QColor::fromRgb(look(mark).colour));
    return format;
}

void show_on(QLabel *counter, QLabel *badge, FieldMarkSet marks)
{
    const QString key = counter_key(marks);
    const QString shown_symbols = symbols(marks);
    for (QLabel *label : {counter, badge}) {
        // Polishing again is costly, so a label that already has the key is skipped. A label never
        // marked reads as an empty string and so matches the empty key. Either label may be null.
        if (!label || label->property("mark").toString() == key)
            continue;
        label->setProperty("mark", key);
        // The sheet picks the look by the property only once polished again.
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
    if (!badge)
        return;
    // The size is adjusted only along with the text, since setText() alone does not resize a label
    // that no layout manages.
    if (badge->text() != shown_symbols) {
        badge->setText(shown_symbols);
        badge->adjustSize();
    }
    // Goes by the symbols and not by the key: with Full alone the counter takes its "full" look
    // while the badge stays hidden.
    badge->setVisible(!shown_symbols.isEmpty());
}

} // namespace FieldMarks
