#include "metadata/placevalues.h"

#include "metadata/fieldextraction.h"
#include "metadata/iptclimits.h"
#include "metadata/saveargs.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

using Block = FieldTable::Block;
using Held = PlaceValues::Held;
using Value = FieldTable::Value;

// The order places are listed in: the one most programs read first leads.
constexpr std::array<Block, 3> PLACES{Block::Xmp, Block::Iptc, Block::Windows};

// How much of the shared start stays before the first difference when the
// tooltip skips the rest of it.
constexpr int SHARED_CONTEXT = 20;

const QString ELLIPSIS = QStringLiteral("\u2026");

QString value_name(Value value)
{
    switch (value) {
    case Value::Title:
        return QStringLiteral("title");
    case Value::Description:
        return QStringLiteral("description");
    case Value::Tags:
        break;
    }
    return QStringLiteral("tag");
}

QString place_name(Block block)
{
    switch (block) {
    case Block::Xmp:
        return QStringLiteral("XMP");
    case Block::Iptc:
        return QStringLiteral("IPTC");
    case Block::Windows:
        break;
    }
    return QStringLiteral("Windows");
}

// A text as an editor shows it: one kind of line ending, no white space at
// the end of a line or around the whole.
QString compared_text(const QString &text)
{
    static const QRegularExpression line_end(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines = text.split(line_end);
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        line.truncate(end);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// What the place holds of the value, in compared form; empty for nothing.
QStringList held_values(const JsonValue *found, Value value)
{
    if (!found || found->is_null())
        return {};
    if (value == Value::Tags) {
        // As the row would split them, were this place the one shown.
        return SaveArguments::_parse_tags(
            FieldExtraction::_normalize_tags(found).join(QLatin1Char(',')));
    }
    const QString text = compared_text(FieldExtraction::_first_text(found));
    return text.isEmpty() ? QStringList() : QStringList{text};
}

// The values as they are compared: tags as a set.
QStringList comparable(QStringList values, Value value)
{
    if (value == Value::Tags) {
        values.sort();
        values.removeDuplicates();
    }
    return values;
}

// The IPTC values as the other place holds them, where that place holds
// whole what IPTC could hold only the beginning of; empty when some IPTC value
// is neither there nor such a beginning.
QStringList iptc_whole(const QStringList &iptc, const QStringList &other, Value value)
{
    const int max_bytes = FieldTable::iptc_field(value).max_bytes;
    QStringList whole;
    for (const QString &held : iptc) {
        const auto found = std::find_if(other.begin(), other.end(), [&](const QString &text) {
            return text == held || IptcLimits::is_cut_of_any(held, text, max_bytes);
        });
        if (found == other.end())
            return {};
        whole << *found;
    }
    return whole;
}

bool disagree(const QList<Held> &places, Value value)
{
    QList<QStringList> seen;
    for (const Held &held : places) {
        QStringList compared = comparable(held.values, value);
        if (held.place == place_name(Block::Windows)) {
            for (const Held &other : places) {
                if (&other != &held &&
                    comparable(FieldExtraction::_cut_to_ucs2(other.values), value) == compared)
                    compared = comparable(other.values, value);
            }
        }
        if (held.place == place_name(Block::Iptc)) {
            for (const Held &other : places) {
                const QStringList whole = iptc_whole(held.values, other.values, value);
                if (&other != &held && !whole.isEmpty())
                    compared = comparable(whole, value);
            }
        }
        if (!seen.contains(compared))
            seen << compared;
    }
    return seen.size() > 1;
}

// A place's value on one line, as the tooltip shows it whole.
QString one_line(const Held &held, Value value)
{
    if (value == Value::Tags)
        return held.values.join(QStringLiteral(", "));
    QString text = held.values.join(QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral(" \u21B5 "));
}

// Never between the halves of a character outside the Basic Multilingual Plane.
qsizetype character_start(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
}

qsizetype shared_start(const QStringList &texts)
{
    qsizetype shared = texts.isEmpty() ? 0 : texts.front().size();
    for (const QString &text : texts) {
        qsizetype same = 0;
        while (same < shared && same < text.size() && text.at(same) == texts.front().at(same))
            ++same;
        shared = same;
    }
    return shared;
}

} // namespace

PlaceValues::Disagreements PlaceValues::disagreements(const ExifRecord &record)
{
    Disagreements found;
    for (const Value value : FieldTable::VALUES) {
        QList<Held> places;
        for (const Block block : PLACES) {
            for (const FieldTable::Field &field : FieldTable::written(value)) {
                if (field.block != block)
                    continue;
                const QStringList values = held_values(record.find(field.key), value);
                if (!values.isEmpty())
                    places << Held{place_name(block), values};
            }
        }
        if (disagree(places, value))
            found.emplace(value, places);
    }
    return found;
}

QString PlaceValues::tooltip(Value value, const QList<Held> &places)
{
    if (places.isEmpty())
        return {};
    QStringList texts;
    for (const Held &held : places)
        texts << one_line(held, value);
    // Values that differ only past the part shown would look the same.
    const qsizetype shared = shared_start(texts);
    const qsizetype skipped =
        shared > SHOWN_LENGTH - SHARED_CONTEXT ? shared - SHARED_CONTEXT : qsizetype(0);

    const QString what = value_name(value);
    QStringList lines{QStringLiteral("This file holds different %1s in its metadata:").arg(what)};
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QString &text = texts.at(i);
        const qsizetype start = character_start(text, skipped);
        const qsizetype end = character_start(text, start + SHOWN_LENGTH);
        QString shown = text.mid(start, end - start);
        if (start > 0)
            shown.prepend(ELLIPSIS);
        if (end < text.size())
            shown += ELLIPSIS;
        // Of a list shown in part, how long it is.
        const qsizetype count = places.at(i).values.size();
        if (value == Value::Tags && (start > 0 || end < text.size()))
            shown +=
                count == 1 ? QStringLiteral(" (1 tag)") : QStringLiteral(" (%1 tags)").arg(count);
        lines << places.at(i).place + QStringLiteral(": ") + shown;
    }
    const QString shown_value = value == Value::Tags ? QStringLiteral("tags") : what;
    lines << QStringLiteral("Saving replaces them all with the %1 shown here.").arg(shown_value);
    return lines.join(QLatin1Char('\n'));
}
