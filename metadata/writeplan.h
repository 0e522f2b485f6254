#pragma once

#include "metadata/filestamp.h"
#include "metadata/readfacts.h"
#include "metadata/saveargs.h"
#include "metadata/unchangedcheck.h"

#include <QString>
#include <QStringList>

#include <optional>

/// What Save knows of one row before it looks at the file, worked out once
/// from what the row shows and what its reading learned: the values and the
/// lines it writes, what the facts already say of them, and the stamps that
/// one look at the file is compared with. Every step of the row's save reads
/// it, so none builds the lines again or parses the tags a second time.
struct WritePlan {
    QString path;
    /// What is written: the shown texts, those past their limits shortened.
    SaveArguments::Values values;
    /// The argument lines, the Windows fields included. Those without them
    /// are made from `values` only when a write needs them, which is rare.
    QStringList lines;
    /// An earlier Save left the file holding exactly these lines...
    bool saved_lines_match = false;
    /// ...and the file had this stamp right after it.
    FileStamp saved_stamp;
    /// The file's stamp when it was read or last saved: another one means
    /// that another program changed it since.
    FileStamp known_stamp;
    /// Whether the fields the reading found hold the values already (none
    /// when only a new read can tell), which stands while the file keeps the
    /// stamp it had when it was read.
    std::optional<bool> held_as_read;
    FileStamp read_stamp;
    /// What the fields hold once written, for a record read back.
    UnchangedCheck::Expected expected;
    /// What the user is told of the write beyond what ExifTool says.
    QString warning;
    /// Some value is past its limit: what is written of it is shortened.
    bool over_limit = false;

    static WritePlan make(const QString &path, SaveArguments::Values values, const ReadFacts &facts,
                          const FileStamp &known_stamp, bool over_limit);

    /// The file, found with this stamp, holds what an earlier Save left in
    /// it, which is these lines: it needs no ExifTool.
    bool saved_holds(const FileStamp &now) const
    {
        return saved_lines_match && now.exists && now == saved_stamp;
    }
    /// What the reading says of the file found with this stamp: none once it
    /// changed since, or when only a new read can tell.
    std::optional<bool> held_now(const FileStamp &now) const
    {
        if (!now.exists || now != read_stamp)
            return std::nullopt;
        return held_as_read;
    }
};
