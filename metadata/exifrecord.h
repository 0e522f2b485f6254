#pragma once

#include "metadata/jsonvalue.h"

/// The JSON object ExifTool printed for one file (a JsonValue of object type);
/// an object without members stands for no data.
using ExifRecord = JsonValue;
