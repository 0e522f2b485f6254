#pragma once

#include <QString>

/// IPTC keeps each text in a dataset of a fixed largest size in bytes: a
/// title (ObjectName) 64, a keyword 64, a headline 256, a description
/// (Caption-Abstract) 2000. ExifTool writes a longer value whole when told to
/// ignore minor errors, and other programs then warn of it or cut it
/// themselves, so Save writes into IPTC only the beginning that fits, while
/// XMP and the Windows fields, which have no such limit, hold the whole value.
/// Everything that compares what IPTC holds with a row's value takes that
/// beginning for the value: the check that finds a file up to date, the
/// picks, and the look at whether the file's places agree.
class IptcLimits final
{
public:
    /// How the block's text is encoded, which decides how many bytes a
    /// character takes.
    enum class Encoding {
        Utf8,
        /// A block kept in its legacy code page (Windows-1252): one byte for
        /// every character it can hold.
        SingleByte,
    };

    /// The size of the text in the encoding.
    static qsizetype byte_size(const QString &text, Encoding encoding = Encoding::Utf8);

    /// What IPTC holds of the text: the text itself when it fits in
    /// `max_bytes`, else its longest beginning that fits, cut between
    /// user-perceived characters (a letter keeps its accents, an emoji its
    /// parts), and without white space at its end.
    static QString cut(const QString &text, int max_bytes, Encoding encoding = Encoding::Utf8);

    /// Whether the text is too long for the field and cut().
    static bool is_cut(const QString &text, int max_bytes, Encoding encoding = Encoding::Utf8)
    {
        return byte_size(text, encoding) > max_bytes;
    }

    /// Whether `held` is what an IPTC field of `max_bytes` holds of `whole`:
    /// `whole` itself when it fits, else a beginning of it that fits and that
    /// the next user-perceived character (after any white space) would push
    /// past the limit. That is cut() and the cut other programs make at a
    /// character boundary, which may split a letter from its accents; a
    /// shorter beginning is a different value.
    static bool is_cut_of(const QString &held, const QString &whole, int max_bytes,
                          Encoding encoding = Encoding::Utf8);

    /// is_cut_of() in either encoding: a file's block may be in its legacy
    /// code page, where each character of `whole` takes one byte, when every
    /// one has a byte there.
    static bool is_cut_of_any(const QString &held, const QString &whole, int max_bytes);
};
