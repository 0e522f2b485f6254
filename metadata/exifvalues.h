#pragma once

#include "metadata/exifrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// What ExifTool is asked to print so that every value arrives as the text the
/// file holds, and how that output is turned back into that text.
///
/// Two things in ExifTool's JSON lose a value's text. A value that is the word
/// true or false in any letter case comes out as a bare JSON truth value, so
/// "True" could only be read back as "true"; and a text that is not valid UTF-8
/// (IPTC written in Latin-1 by older software) has its bytes replaced by "?".
/// The read runs therefore ask for "-b", which makes ExifTool print such a
/// value as "base64:" and its raw bytes, and for an output filter that puts a
/// U+0001 mark before every value that is a truth word, starts with "base64:"
/// or already starts with the mark. A value with the mark is the text after it;
/// a "base64:" value without it is always ExifTool's encoding of raw bytes.
class ExifValues final
{
public:
    /// The "-api" argument of the output filter described above.
    static const QString OUTPUT_FILTER;

    /// The text of one string value from ExifTool's output: the mark removed,
    /// raw bytes decoded as UTF-8 when they are valid UTF-8 and otherwise as
    /// Windows-1252, the legacy code page ExifTool itself assumes for IPTC.
    static QString decoded_text(const QString &printed);

    /// The record with every string value (in lists and structures too) turned
    /// into its text by decoded_text.
    static ExifRecord decoded_record(const ExifRecord &printed);

    /// True when the file's IPTC block holds text in a legacy code page: some
    /// "IPTC:" value arrived as raw bytes that are not UTF-8, and the block has
    /// no UTF-8 CodedCharacterSet. Saving must then convert the whole block,
    /// or leave it whole in its code page (see unconvertible_iptc).
    static bool has_legacy_iptc(const ExifRecord &printed);

    /// The IPTC datasets that converting the file's legacy IPTC block to UTF-8
    /// cannot carry over: when some dataset ExifTool does not know (read with
    /// "-u", it names them "IPTC_<record>_<number>") holds bytes that are not
    /// UTF-8, every such unknown dataset, since ExifTool neither converts nor
    /// copies them and only a block rebuilt without them can take the UTF-8
    /// marker. Records ExifTool does not know at all go with them; it names
    /// them only in a warning ("ExifTool:Warning"), here "record <number>".
    /// Empty when the block is not legacy or converts whole.
    static QStringList unconvertible_iptc(const ExifRecord &printed);

    /// True when Photoshop's digest of the IPTC block ("IPTCDigest") matches
    /// the block as it is, or the file has no IPTC block for it to disagree
    /// with: readers then take the XMP to be in step with the IPTC, so a save
    /// that changes the block must renew the digest.
    static bool has_current_iptc_digest(const ExifRecord &printed);

    /// Whether every character of the text has a byte in Windows-1252, the
    /// code page ExifTool writes a legacy IPTC block in: each is one that
    /// decode_windows1252 gives for some byte.
    static bool fits_windows1252(const QString &text);

    /// The record without the "IPTC:" keys that the reading asked for only to
    /// judge the block's character set; only the title, headline, caption and
    /// keyword fields remain, as field extraction expects.
    static ExifRecord without_extra_iptc(const ExifRecord &record);

    /// Windows-1252 bytes as text; the five bytes the code page leaves
    /// undefined stand for the C1 control characters of the same number, as
    /// ExifTool reads them.
    static QString decode_windows1252(const QByteArray &bytes);
};
