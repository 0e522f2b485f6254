#pragma once

/// Prints the time of a find and replace over 10,000 rows of 50 tags and a
/// title each, renaming a tag every row holds: the dialog's preview of it
/// and its Apply, as one step of the undo history.
void bench_replace();
