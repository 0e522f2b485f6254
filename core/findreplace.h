#pragma once

#include "core/limits.h"
#include "core/rowlist.h"

#include <QString>

#include <array>
#include <vector>

/// What the user asks to find and put in its place, and where.
struct ReplaceQuery {
    QString find;
    /// In titles and descriptions the text that takes the place of each
    /// match; in tags the tag (or tags) a found tag is renamed to, none
    /// removing it.
    QString replacement;
    /// Per field, in RowField order: whether to look there.
    std::array<bool, 3> fields{true, true, true};
    /// Titles and descriptions only: a match must not be part of a longer
    /// word, and letter case must agree.
    bool whole_words = false;
    bool match_case = false;
};

/// The tags text with every tag equal to `find` (trimmed, any letter case)
/// renamed to the tags of `replacement`, or removed when it holds none. The
/// first found tag takes the replacement in its place; found tags after it,
/// and every found tag when the row holds the replacement already, go, so
/// that a rename never leaves a tag twice. Other tags, their order and the
/// row's separators stay; the text is returned unchanged when it holds no
/// such tag.
QString rename_tag(const QString &tags, const QString &find, const QString &replacement);

/// The text with every occurrence of `find` replaced, literally: nothing in
/// either text is a pattern. Whole words: a match may not have a letter,
/// mark, digit or underscore of any script right before or after it where
/// it begins or ends with one.
QString replace_text(const QString &text, const QString &find, const QString &replacement,
                     bool whole_words, bool match_case);

/// What a find and replace would do to a set of rows: the new texts, ready
/// for RowList::set_texts, and how many rows and fields they change.
struct ReplacePlan {
    std::vector<RowList::TextChange> changes;
    int rows = 0;
    /// Per field, in RowField order: fields changed, and of those the ones
    /// whose new value goes past its limit (kept whole, marked).
    std::array<int, 3> fields{};
    std::array<int, 3> over{};
    bool empty() const { return rows == 0; }
};

/// The plan over the rows at `scope` (list positions); rows never read are
/// left out, as set_texts would leave them.
ReplacePlan plan_replace(const std::vector<RowData> &rows, const std::vector<int> &scope,
                         const ReplaceQuery &query, const Limits &limits);

/// "Changes 16 rows: 3 titles, 16 tags"; "No row changes" for an empty plan.
QString plan_summary(const ReplacePlan &plan);
/// "2 titles would go past the limit: …"; empty when nothing would.
QString plan_over_warning(const ReplacePlan &plan);

/// The rows a find and replace works on, and the words saying which.
struct ReplaceScope {
    std::vector<int> rows;
    QString text;
};
/// The checked rows, among those `shown` while a search or filter is on
/// (null: none is on); when none of them is checked, all of them.
ReplaceScope replace_scope(const std::vector<RowData> &rows, const std::vector<int> *shown);
