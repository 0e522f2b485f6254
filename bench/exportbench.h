#pragma once

/// Prints how long a CSV export of 10,000 rows takes (50 tags, a title and a
/// description each): building and writing the file in full, and the Adobe
/// Stock export with its check and split.
void bench_export();
