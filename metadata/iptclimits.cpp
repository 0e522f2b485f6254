/*
 * Measures text in bytes as an IPTC block would store it, cuts it to a limit, and recognises such
 * cuts when they are read back. Cutting and recognising share one size count, so both must be
 * given the same limit and encoding to agree.
 */
#include "metadata/iptclimits.h"

#include "metadata/exifvalues.h"

#include <QTextBoundaryFinder>

namespace {

qsizetype char_size(QChar c, IptcLimits::Encoding encoding)
{
    if (encoding == IptcLimits::Encoding::SingleByte)
        return 1;
    const char16_t u = c.unicode();
    // A character outside the Basic Multilingual Plane takes four bytes, two
    // for each of its halves.
    return u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
}

QString without_trailing_space(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

qsizetype IptcLimits::byte_size(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::SingleByte)
        return text.size();
    qsizetype size = 0;
    for (const QChar c : text)
        size += char_size(c, encoding);
    return size;
}

QString IptcLimits::cut(const QString &text, int max_bytes, Encoding encoding)
{
    if (!is_cut(text, max_bytes, encoding))
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype size = 0;
    // Adds up whole graphemes and stops at the first that overflows: with a limit of 64, 63 ASCII
    // letters and "é" make 65 bytes, so 63 letters stay.
    for (qsizetype next = characters.toNextBoundary(); next > 0;
         next = characters.toNextBoundary()) {
        for (qsizetype i = kept; i < next; ++i)
            size += char_size(text.at(i), encoding);
        if (size > max_bytes)
            break;
        kept = next;
    }
    return without_trailing_space(text.left(kept));
}

bool IptcLimits::is_cut_of(const QString &held, const QString &whole, int max_bytes,
                           Encoding encoding)
{
    if (!is_cut(whole, max_bytes, encoding))
        return held == whole;
    if (!whole.startsWith(held) || byte_size(held, encoding) > max_bytes)
        return false;
    qsizetype at = held.size();
    // startsWith() compares 16-bit units, so half a surrogate pair could pass as a beginning.
    if (at > 0 && whole.at(at - 1).isHighSurrogate())
        return false;
    while (at < whole.size() && whole.at(at).isSpace())
        ++at;
    if (at == whole.size())
        return true;
    // The next user-perceived character; from inside one (a cut that split a
    // letter from its accents), the rest of it.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
    characters.setPosition(at);
    const qsizetype next = characters.toNextBoundary();
    // With a limit of 64 and 63 ASCII letters before an "é", holding all 63 passes (65 bytes
    // next), but holding 62 fails, since one more letter would fit.
    return next < 0 || byte_size(whole.left(next), encoding) > max_bytes;
}

bool IptcLimits::is_cut_of_any(const QString &held, const QString &whole, int max_bytes)
{
    // 64 times "é" takes 128 bytes in UTF-8 but 64 in Windows-1252, so only the second test
    // accepts it whole under a limit of 64.
    return is_cut_of(held, whole, max_bytes, Encoding::Utf8) ||
           (ExifValues::fits_windows1252(whole) &&
            is_cut_of(held, whole, max_bytes, Encoding::SingleByte));
}
