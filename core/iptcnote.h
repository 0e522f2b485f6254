#pragma once

#include "core/limits.h"
#include "core/rowdata.h"

#include <QString>

/// What a row's field says of the part of its value that IPTC leaves out:
/// IPTC holds a title, a description and each tag only up to a size in bytes
/// (see IptcLimits), and Save writes a longer value there cut, whole into XMP
/// and the Windows fields.
namespace IptcNote {

/// The note for the field, from what Save writes of the row's texts (those
/// past their limits shortened to them); empty when IPTC holds it whole.
QString note(const RowData &row, RowField field, const Limits &limits);

} // namespace IptcNote
