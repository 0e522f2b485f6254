#pragma once

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/exiftoolwrite.h"

/// The time limits of a pass's ExifTool work, in milliseconds. Each has the
/// program's default; tests shorten them rather than wait them out.
struct ExifToolTimeLimits {
    /// How long a write may run after Stop before ExifTool is killed: a
    /// healthy write of a photo (about 0.1 s) ends well within it, so only a
    /// hung or very long write is cut short.
    static constexpr int DEFAULT_STOP_GRACE_MS = 2000;

    int probe_ms = ExifToolLocator::PROBE_TIMEOUT_MS;
    int read_ms = ReadContext::DEFAULT_TIMEOUT_MS;
    /// A write's limit for a file of no size; each megabyte of the file
    /// adds `write_ms_per_mb` (see write_time_limit_ms).
    int write_ms = WRITE_BASE_TIMEOUT_MS;
    int write_ms_per_mb = WRITE_TIMEOUT_MS_PER_MB;
    int session_end_ms = ExifToolSession::DEFAULT_END_TIMEOUT_MS;
    int stop_grace_ms = DEFAULT_STOP_GRACE_MS;
    /// How long a write waits for another window's write of the same file
    /// (see WriteLock): far longer than a healthy write takes.
    int lock_wait_ms = 60000;

    /// The time limit of writing a file of this size.
    int write_limit_ms(qint64 file_bytes) const
    {
        return write_time_limit_ms(file_bytes, write_ms, write_ms_per_mb);
    }
};
