#pragma once

#include "metadata/readfacts.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

/// The three texts of a row, in this order wherever they are kept by field.
enum class RowField { Title, Description, Tags };
inline constexpr std::array<RowField, 3> ROW_FIELDS{RowField::Title, RowField::Description,
                                                    RowField::Tags};

/// A value that was longer than its limit when it was read or when new limits
/// came: how long it was (characters, or tags for the tags) and the limit it
/// was cut to. `from` 0: the value was not cut, or the user has edited it since.
struct FieldCut {
    int from = 0;
    int to = 0;
    bool cut() const { return from > 0; }
    bool operator==(const FieldCut &o) const { return from == o.from && to == o.to; }
};

/// What a whole-list operation changes of one row and its undo restores.
struct RowTexts {
    std::array<QString, 3> texts;
    std::array<FieldCut, 3> cuts;
};

/// One row of the image list: the file, whether it is checked, its three
/// texts as the row's editors hold them, its thumbnail and what reading the
/// file learned. Rows are data; widgets show them only while in view.
struct RowData {
    QString path; ///< absolute, links followed, letter case as on disk
    bool checked = false;
    QString title;
    QString description;
    QString tags;
    QPixmap thumbnail; ///< fitted into THUMBNAIL_BOX; null: "No preview"
    /// The thumbnail is still being decoded: the cell shows nothing yet.
    bool thumbnail_pending = false;
    ReadFacts facts; ///< saving respects it; an unread row takes no edits
    /// What the file holds, as the editors would show it uncut: a row whose
    /// texts differ has changes that only a Save puts into the file.
    std::array<QString, 3> in_file;
    std::array<FieldCut, 3> cuts;
    /// Per field, what another program put into the file after the row was
    /// read while the user edited the same field: the file's value then; none
    /// without such a conflict. The user's text stays; the next Save writes it.
    std::array<std::optional<QString>, 3> conflicts;

    QString &text(RowField field)
    {
        return field == RowField::Title         ? title
               : field == RowField::Description ? description
                                                : tags;
    }
    const QString &text(RowField field) const { return const_cast<RowData *>(this)->text(field); }
    RowTexts texts() const { return {{title, description, tags}, cuts}; }
    /// The texts differ from what the file holds.
    bool unsaved() const
    {
        return !facts.unread &&
               (title != in_file[0] || description != in_file[1] || tags != in_file[2]);
    }
    bool any_cut() const { return cuts[0].cut() || cuts[1].cut() || cuts[2].cut(); }
};

/// A row for a file as reading made it: its picked texts (the tags joined
/// with ", "), its decoded thumbnail (null: "No preview") and what reading
/// learned.
RowData new_row(const QString &path, const QString &title, const QString &description,
                const QStringList &tags, QImage thumbnail, const ReadFacts &facts, bool checked);
