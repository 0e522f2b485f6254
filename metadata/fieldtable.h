#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

/// The fields behind the three values a row edits. Save's argument lines, the
/// check that reads back what Save would write, the reading's first run and the
/// picks all take their field names from here, so that a further field (one
/// more keyword field, say) is added here and nowhere else.
///
/// The first part is what Save writes; the second is what is read besides,
/// where the picks keep their own order of preference and some names are read
/// but never written.
class FieldTable final
{
public:
    enum class Value { Title, Description, Tags };
    static constexpr std::array<Value, 3> VALUES{Value::Title, Value::Description, Value::Tags};

    /// The part of the file a field lives in.
    enum class Block {
        /// A Windows (XP) field of EXIF's IFD0, which ExifTool stores in UCS-2.
        /// Save leaves these out when they would grow the EXIF block past 64 KB.
        Windows,
        /// IPTC, of which ExifTool keeps none in a WebP file: what it is asked
        /// to write there is dropped, so none is expected back.
        Iptc,
        Xmp,
    };

    /// One field Save writes.
    struct Field {
        /// The ExifTool tag as written: "XPTitle", "XMP-dc:Title-x-default".
        QString tag;
        /// The key the value comes back under with "-G1": "IFD0:XPTitle",
        /// "XMP-dc:Title".
        QString key;
        Block block = Block::Xmp;
        /// For the tags: what joins them when the field holds them as one text
        /// ("; " in XPKeywords); empty when it holds them one by one.
        QString joined_with{};
        /// The largest size in bytes IPTC gives the field (each keyword on
        /// its own); 0 for a field without one. See IptcLimits.
        int max_bytes = 0;

        /// The tag a read asks for: the key, but a Windows field by its bare
        /// name, so that a copy outside IFD0 (where Save never writes) comes
        /// back as well and shows the file holds more than Save wrote.
        QString read_tag() const;
        /// Whether the field is XMP text in several languages of which Save
        /// writes the default-language entry (the tag ends in "-x-default");
        /// the other languages come back under the key, "-" and the language.
        bool has_languages() const;
    };

    /// The fields Save writes the value into, in the order of their lines.
    static const std::vector<Field> &written(Value value);
    /// The IPTC field Save writes the value into.
    static const Field &iptc_field(Value value);
    /// The IPTC character-set marker, which Save sets to CHARSET_UTF8 along
    /// with the values.
    static const Field &charset_marker();
    static inline const QString CHARSET_UTF8 = QStringLiteral("UTF8");

    /// The keys the picks look the value up under, the most preferred first.
    static const QStringList &pick_keys(Value value);
    /// The headline fields, which stand in for a missing title. Save writes
    /// them only when the shown title came from them.
    static const std::vector<Field> &headlines();
    /// Whether the key is the value's text in a language other than the
    /// default one: "XMP-dc:Title-de", "XMP-dc:Title-pt-BR".
    static bool is_language_entry(const QString &key, Value value);
    /// The field a name stands for when it is given as the source of a shown
    /// title or description: a headline or a language entry. Nothing for any
    /// other name, which must never reach an argument line: such names come
    /// from ExifTool's output.
    static std::optional<Field> source_field(const QString &tag);
    /// The tags the reading's first run asks for (with "-G1"), in order. They
    /// include every field the check before a write reads, bar the IPTC
    /// character-set marker, which the run's look at the whole IPTC block
    /// brings.
    static const QStringList &first_run_tags();
};
