#pragma once

#include "metadata/orderedmap.h"

#include <QString>

/// A file's Explorer details as the Windows shell gives them, each trimmed;
/// a missing one is empty.
struct ShellRecord {
    QString title;       ///< the Title detail
    QString description; ///< the Subject detail
    QString tags;        ///< the Tags detail, all tags in one text

    bool operator==(const ShellRecord &o) const
    {
        return title == o.title && description == o.description && tags == o.tags;
    }
};

/// Absolute path (links followed) to shell record, for one batch.
using ShellMap = OrderedMap<ShellRecord>;
