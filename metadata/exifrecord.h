#pragma once

#include "metadata/jsonvalue.h"
#include "metadata/orderedmap.h"

/// The JSON object ExifTool printed for one file (a JsonValue of object type);
/// an object without members stands for no data.
using ExifRecord = JsonValue;

/// Absolute path (links followed) to non-empty ExifTool record, for one batch.
using MetadataMap = OrderedMap<ExifRecord>;
