#pragma once

#include "metadata/exifrecord.h"
#include "metadata/fieldtable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

/// Each value a row edits lives in three places of the file, all of which
/// Save writes (see FieldTable): XMP, IPTC and the Windows fields of EXIF.
/// Other programs may have left different values in them; the row shows one,
/// picked in a fixed order, and Save puts that one into every place. This
/// tells which fields the places disagree on, so the user can learn it before
/// saving replaces what the others hold.
///
/// The places agree when they hold what looks the same in a row:
/// - a place that holds nothing (no field, an empty text, no tags) is left
///   out: a file with XMP alone is an ordinary file;
/// - texts compare with their line endings made one ("\r\n", "\r" and "\n"
///   alike) and white space at the end of each line and around the whole
///   dropped, which no editor shows;
/// - tags compare as a set, as the row would split them (at commas,
///   semicolons and line breaks), letter case kept: the same tags in another
///   order or repeated lose nothing that Save could destroy, and programs
///   differ in the order they keep (some sort them), while "hafen" in place
///   of "Hafen" is a spelling Save would silently replace;
/// - a Windows value that is another place's value cut to UCS-2 (ExifTool
///   keeps the Windows fields so, cutting a character outside the Basic
///   Multilingual Plane to 16 bits) is that value, damaged by its writer: the
///   picks already show the undamaged one;
/// - an IPTC value that is the beginning of another place's value that fits
///   in its IPTC field (IptcLimits::is_cut_of), the rest left out for its size,
///   is that value: IPTC cannot hold more of it.
class PlaceValues final
{
public:
    /// What one place holds of a field.
    struct Held {
        /// The place as the user knows it: "XMP", "IPTC" or "Windows".
        QString place;
        /// The tags, or the one text, in the form the places compare in.
        QStringList values;
    };
    /// For each field whose places disagree, what each place that holds a
    /// value holds, XMP first, then IPTC, then Windows. Fields whose places
    /// agree have no entry.
    using Disagreements = std::map<FieldTable::Value, QList<Held>>;

    /// The longest stretch of one place's value that tooltip() shows.
    static constexpr int SHOWN_LENGTH = 100;

    /// The disagreements in a file's record as the reading's first run gives
    /// it (group-prefixed keys, "-G1"), its values decoded (ExifValues). A
    /// record without group names (a later run's) names no place and gives
    /// none.
    static Disagreements disagreements(const ExifRecord &record);

    /// The text telling what each place holds, one line per place, each value
    /// on one line (line breaks shown as "↵") and cut to SHOWN_LENGTH
    /// characters; where they all start alike for so long that the cut would
    /// hide where they differ, most of the shared start gives way to that
    /// place. Plain text, its first line free of markup, so a Qt tooltip
    /// never takes it for rich text. Empty for no places.
    static QString tooltip(FieldTable::Value value, const QList<Held> &places);
};
