#pragma once

#include "core/limits.h"

#include <QString>
#include <QStringList>

/// What the multi-edit dialog asks of every checked row: for each field a mode
/// and the dialog's text. "Keep" leaves each row's own, "Replace" sets the
/// text (an empty one clears the field); the tags also "Add" the dialog's tags
/// to each row's and "Remove" them from it. With `remove_duplicate_tags`
/// each row then keeps only the first of the tags it holds more than once.
///
/// Every field keeps by default: an edit names what it changes, so that one
/// made for a single field never empties the others.
struct MultiEdit {
    enum class Mode { Replace, Keep, Add, Remove };
    Mode title_mode = Mode::Keep;
    Mode description_mode = Mode::Keep;
    Mode tags_mode = Mode::Keep;
    QString title;
    QString description;
    QString tags;
    bool remove_duplicate_tags = false;
};

/// The tags of a tags text, trimmed, empty ones dropped, as the counter counts them.
QStringList tags_of(const QString &text);

/// The row's tags text with the new tags appended, skipping those it holds
/// already (any letter case) and those past the limit; `left_out` counts the
/// tags that did not fit. The text keeps its own separators, and is returned
/// unchanged when nothing is added.
QString add_tags(const QString &text, const QStringList &added, int limit, int *left_out = nullptr);

/// The row's tags text without the given tags (any letter case), wherever and
/// however often they stand; unchanged when it holds none of them.
QString remove_tags(const QString &text, const QStringList &removed);

/// One row's three texts after the edit. The dialog's texts come as the
/// dialog's editors hold them, within the limits. No mode gives a row a tag
/// twice: Add skips the tags it holds, and Replace keeps the first of a tag
/// the dialog's text repeats.
struct MultiEditResult {
    QString title;
    QString description;
    QString tags;
    /// Tags an "Add" could not give the row within the tag limit.
    int tags_left_out = 0;
};
MultiEditResult apply_multi_edit(const MultiEdit &edit, const QString &title,
                                 const QString &description, const QString &tags,
                                 const Limits &limits);
