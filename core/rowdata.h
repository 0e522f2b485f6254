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

/// A value longer than its limit: how long it is (characters, or tags for
/// the tags) and the limit. The value stays whole in the row; Save writes it
/// shortened to the limit, once the question before Save allows it.
struct FieldOver {
    int count = 0;
    int limit = 0;
    bool over() const { return count > limit; }
};

/// One row of the image list: the file, whether it is checked, its three
/// texts, its thumbnail and what reading the file learned. Rows are data;
/// widgets show them only while in view.
///
/// Each field has two sides: what the file holds (`in_file`, as read, whole,
/// never cut) and what the user wants it to hold. The row shows (`title`,
/// `description`, `tags`) the user's value where there is one, else the
/// file's; a user's value equal to the file's is no user value at all, so a
/// field is edited exactly when what it shows differs from its file side.
/// The user's operations change what is shown; reading and Save change the
/// file side (and Save drops the user's value it wrote). Only RowList changes
/// either, so the two never drift apart.
struct RowData {
    /// Stable for the row's life in the list, across removals and their
    /// undo: undo steps and jobs find their row by it, never by position.
    quint64 id = 0;
    QString path; ///< absolute, links followed, letter case as on disk
    bool checked = false;
    QString title;
    QString description;
    QString tags;
    QPixmap thumbnail; ///< fitted into THUMBNAIL_BOX; null: "No preview"
    /// The thumbnail is still being decoded: the cell shows nothing yet.
    bool thumbnail_pending = false;
    ReadFacts facts; ///< saving respects it; an unread row takes no edits
    /// What the file holds, as an editor text, whole: a field whose shown
    /// text differs holds a change of the user's that only a Save puts into
    /// the file.
    std::array<QString, 3> in_file;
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
    /// The field holds a value of the user's: it differs from the file's.
    bool edited(RowField field) const { return text(field) != in_file[std::size_t(field)]; }
    /// Some field holds a value of the user's, which a Save writes.
    bool unsaved() const { return !facts.unread && holds_edits(); }
    /// Some field holds a value of the user's, written or not: a row brought
    /// back from the journal holds them before its file is read again, and
    /// keeps them while its file is gone.
    bool holds_edits() const
    {
        return edited(RowField::Title) || edited(RowField::Description) || edited(RowField::Tags);
    }
    bool any_conflict() const { return conflicts[0] || conflicts[1] || conflicts[2]; }
};

/// A row for a file as reading made it: its picked texts (the tags joined
/// with ", "), its decoded thumbnail (null: "No preview") and what reading
/// learned.
RowData new_row(const QString &path, const QString &title, const QString &description,
                const QStringList &tags, QImage thumbnail, const ReadFacts &facts, bool checked);
