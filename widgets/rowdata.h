#pragma once

#include "metadata/readfacts.h"

#include <QPixmap>
#include <QString>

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
};
