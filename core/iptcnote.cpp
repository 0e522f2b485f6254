/*
 * Builds the sentence that tells the user IPTC will hold only the beginning of a value. The row's
 * texts are first shortened to the limits and turned into Save's values, so the note speaks of
 * what is written and not of what is typed. The field's byte limit and the encoding then decide
 * whether something is cut and where. Tags are measured one by one, a title or description as a
 * whole.
 */
#include "core/iptcnote.h"

#include "core/fieldlimits.h"
#include "metadata/fieldtable.h"
#include "metadata/iptclimits.h"
#include "metadata/saveargs.h"

#include <QLocale>

namespace {

// How much of the end of what IPTC keeps the note quotes, so the user sees
// where the cut falls, and of the start of a tag, so the user knows which.
constexpr int QUOTED_END = 24;
// How many of the shortened tags the note names.
constexpr int NAMED_TAGS = 3;

QString quoted_end(const QString &kept)
{
    if (kept.size() <= QUOTED_END)
        return QStringLiteral("\u201C%1\u201D").arg(kept);
    qsizetype start = kept.size() - QUOTED_END;
    // Starting on the low half of a surrogate pair would split a character, so the quote begins
    // one unit earlier and holds 25. The text is longer than QUOTED_END here, so start is at least
    // 1.
    if (kept.at(start).isLowSurrogate())
        --start;
    return QStringLiteral("\u201C\u2026%1\u201D").arg(kept.mid(start));
}

// A tag named by its beginning.
QString quoted_start(const QString &tag)
{
    if (tag.size() <= QUOTED_END)
        return QStringLiteral("\u201C%1\u201D").arg(tag);
    qsizetype end = QUOTED_END;
    // When the first unit left out is a low surrogate, its high half would end the quote alone; it
    // is dropped too, leaving 23 units.
    if (tag.at(end).isLowSurrogate())
        --end;
    return QStringLiteral("\u201C%1\u2026\u201D").arg(tag.left(end));
}

} // namespace

namespace IptcNote {

QString note(const RowData &row, RowField field, const Limits &limits)
{
    const SaveArguments::Values values = SaveArguments::values(
        FieldLimits::written_text(row.title, RowField::Title, limits),
        FieldLimits::written_text(row.description, RowField::Description, limits),
        FieldLimits::written_text(row.tags, RowField::Tags, limits));
    // The encoding depends on all three values and the facts, which is why the other two texts are
    // prepared even for a note on one field.
    const IptcLimits::Encoding encoding = SaveArguments::iptc_encoding(values, row.facts);
    const QLocale locale(QLocale::English);
    const int max_bytes = FieldTable::iptc_field(FieldTable::VALUES[std::size_t(field)]).max_bytes;

    if (field == RowField::Tags) {
        QStringList shortened;
        for (const QString &tag : values.tags) {
            if (IptcLimits::is_cut(tag, max_bytes, encoding))
                shortened << quoted_start(tag);
        }
        if (shortened.isEmpty())
            return {};
        // Counted before the list is trimmed: 5 shortened tags give three names and "2 more",
        // while the sentence still says 5.
        const qsizetype count = shortened.size();
        if (count > NAMED_TAGS) {
            shortened = shortened.mid(0, NAMED_TAGS);
            shortened << QStringLiteral("%1 more").arg(locale.toString(count - NAMED_TAGS));
        }
        return QStringLiteral("IPTC holds only the first %1 bytes of a tag, so it gets %2 cut "
                              "short: %3. XMP and the Windows fields hold every tag whole.")
            .arg(locale.toString(max_bytes),
                 count == 1 ? QStringLiteral("1 tag")
                            : QStringLiteral("%1 tags").arg(locale.toString(count)),
                 shortened.join(QStringLiteral(", ")));
    }

    const QString &text = field == RowField::Title ? values.title : values.description;
    if (!IptcLimits::is_cut(text, max_bytes, encoding))
        return {};
    const QString what =
        field == RowField::Title ? QStringLiteral("title") : QStringLiteral("description");
    return QStringLiteral("IPTC holds only the first %1 bytes of a %2, and this one has %3: IPTC "
                          "gets it up to %4. XMP and the Windows fields hold it whole.")
        .arg(locale.toString(max_bytes), what,
             locale.toString(IptcLimits::byte_size(text, encoding)),
             quoted_end(IptcLimits::cut(text, max_bytes, encoding)));
}

} // namespace IptcNote
