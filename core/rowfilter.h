#pragma once

#include "core/limits.h"

#include <QString>

struct RowData;

/// The quick filters of the list: which rows still need work.
enum class QuickFilter {
    None,
    MissingTitle,
    MissingDescription,
    FewTags,   ///< fewer tags than a number the user sets
    OverLimit, ///< a value longer than its limit (Save writes it shortened)
    Unsaved,
    NotRead,
    PlacesDisagree,
};

/// What the orders of the list sort by; ListOrder is the order the files
/// were added in, which Save and its report always follow.
enum class SortKey { ListOrder, FileName, Folder, Title, Description, TagCount, UnsavedFirst };

namespace RowFilter {

/// The text folded for searching: accents and other combining marks taken
/// off, letter case folded, so that "Café" and "CAFE" find each other.
QString fold(const QString &text);

/// What a search looks in: the file name, title, description and tags, folded.
QString search_text(const RowData &row);

/// Whether a search of `folded_query` (folded, trimmed; empty finds every
/// row) finds the row whose search_text is `haystack`. Every word of the
/// query must occur, in any order.
bool found(const QString &haystack, const QString &folded_query);

/// Whether the row passes the quick filter; `fewer_than` is the FewTags
/// number, `limits` those OverLimit measures against.
bool passes(const RowData &row, QuickFilter filter, int fewer_than, const Limits &limits);

/// The file's name: the last part of its path.
QString file_name(const QString &path);
/// The folder that holds the file.
QString folder_of(const QString &path);

} // namespace RowFilter
