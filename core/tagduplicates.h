#pragma once

#include <QString>

#include <vector>

/// Tags that a row holds more than once. Two tags are the same when they are
/// equal after trimming, in any letter case: "woman, Woman, woman " holds one
/// tag three times.
namespace TagDuplicates {

/// Where a tag stands in its text: its trimmed characters.
struct Range {
    int start = 0;
    int length = 0;
    bool operator==(const Range &o) const { return start == o.start && length == o.length; }
};

/// Every occurrence of a tag after its first, in text order.
std::vector<Range> duplicate_tag_ranges(const QString &text);

/// Whether some tag occurs more than once.
bool has_duplicate_tags(const QString &text);

/// The text with only the first occurrence of each tag. A later one goes
/// together with the delimiter in front of it and the spaces around it, so
/// the tags kept keep their order and the separators between them; a text
/// without duplicates comes back unchanged.
QString without_duplicate_tags(const QString &text);

} // namespace TagDuplicates
