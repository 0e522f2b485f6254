#pragma once

/// Prints the time of a CSV import of 10,000 lines of 50 keywords each onto
/// 10,000 rows: reading the bytes, matching the lines by file name and
/// applying the texts as one step of the undo history.
void bench_import();
