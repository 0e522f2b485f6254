#pragma once

#include "metadata/exifrecord.h"
#include "metadata/filestamp.h"
#include "core/rowdata.h"

#include <QString>

struct ShellRecord;
struct WorkerContext;

/// What reading one file gave: ExifTool's record (empty when it gave none),
/// the record of its first run, and the file's stamp from before the reading.
struct FileReading {
    ExifRecord record;
    ExifRecord first_run;
    bool has_first_run = false;
    FileStamp stamp;
};

/// The row of a file as its reading shows it: texts, the facts Save respects,
/// and what the file holds. Unchecked, thumbnail still to come.
RowData row_from_reading(const QString &path, const FileReading &reading,
                         const ShellRecord &shell_record);

/// Reads one file through the context's session (a process of its own when
/// there is none) on a worker thread. Throws PassFailure when ExifTool cannot
/// be started at all.
FileReading read_file_now(const QString &path, const WorkerContext &context);
