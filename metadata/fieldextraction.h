#pragma once

#include "metadata/exifrecord.h"
#include "metadata/shellrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// Picks the title, description and tags a file's row starts with out of its
/// ExifTool record and its Explorer details. A value can live in several
/// fields, under group-prefixed ("IPTC:Keywords") or bare ("Keywords") keys,
/// so each is looked for by a list of preferred keys (FieldTable::pick_keys),
/// then by key endings, then in the shell record. "Nothing" is a null pointer
/// throughout; the records are only read, and nothing here fails.
class FieldExtraction final
{
public:
    /// One key ending of the pick by key ending. A key matches when, lower-cased,
    /// it ends with `text` lower-cased; a `WholeTagName` ending matches only keys
    /// whose tag name (the part after the key's last colon, or the whole key) is
    /// `text` in any letter case.
    struct KeyEnding {
        enum Kind { Suffix, WholeTagName };
        QString text;
        Kind kind = Suffix;
    };
    using KeyEndings = QList<KeyEnding>;
    /// Says whether a found value is the one wanted; the value picks pass over
    /// the others.
    using ValueTest = std::function<bool(const JsonValue &)>;

    static QString pick_title(const ExifRecord &record, const ShellRecord &shell);
    static QString pick_description(const ExifRecord &record, const ShellRecord &shell);
    static QStringList pick_tags(const ExifRecord &record, const ShellRecord &shell);

    /// The fields, besides those saving always writes, that the picked title
    /// came from, as ExifTool tag names to write: the headline fields holding
    /// it when it came from a headline, or the language entry it came from when
    /// the file has no default-language title. Empty otherwise.
    static QStringList title_sources(const ExifRecord &record, const ShellRecord &shell);
    /// The language entry the picked description came from when the file has
    /// no default-language description; empty otherwise.
    static QStringList description_sources(const ExifRecord &record, const ShellRecord &shell);

    /// The value under the key (exactly, else in any letter case, bare or after
    /// the key's first colon, first in record order); null values count as absent.
    static const JsonValue *_lookup_value(const ExifRecord &record, const QString &key);
    /// The first value found under the keys in order that passes the test.
    static const JsonValue *_pick_first_value(const ExifRecord &record, const QStringList &keys,
                                              const ValueTest &wanted);
    /// The value of the first key in record order that matches an ending and
    /// whose value passes the test.
    static const JsonValue *_pick_first_value_by_suffix(const ExifRecord &record,
                                                        const KeyEndings &endings,
                                                        const ValueTest &wanted);
    /// The text of a value, repaired, not trimmed: a list gives its first
    /// element's; a number its JSON text exactly as written.
    static QString _first_text(const JsonValue *value);
    /// Undoes UTF-8 text that was read as Windows-1251, when that is clearly what
    /// happened; otherwise gives the text unchanged.
    static QString _repair_mojibake(const QString &text);
    /// The tags a value holds: a list's elements, a text split at commas and
    /// semicolons, a lone number's text; trimmed, empty ones dropped.
    static QStringList _normalize_tags(const JsonValue *value);
    /// The texts as ExifTool stores them in a Windows (XP) field, which it keeps
    /// in UCS-2: each character outside the Basic Multilingual Plane cut to the
    /// 16-bit unit that dropping its plane bits leaves.
    static QStringList _cut_to_ucs2(const QStringList &texts);
};
