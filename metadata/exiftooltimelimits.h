#pragma once

#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/exiftoolsession.h"
#include "metadata/rowwriter.h"

/// The time limits of a pass's ExifTool work, in milliseconds. Each has the
/// program's default; tests shorten them rather than wait them out.
struct ExifToolTimeLimits {
    int probe_ms = ExifToolLocator::PROBE_TIMEOUT_MS;
    int read_ms = ReadContext::DEFAULT_TIMEOUT_MS;
    int write_ms = WRITE_TIMEOUT_MS;
    int session_end_ms = ExifToolSession::DEFAULT_END_TIMEOUT_MS;
};
