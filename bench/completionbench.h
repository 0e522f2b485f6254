#pragma once

/// Prints what completing a tag costs over a long list: 10,000 rows of 50
/// tags drawn from 3,000 words, the index built as the rows are appended
/// (against appending them without it), and the candidates for a typed tag
/// of 1, 2 and 3 letters (at most 10 ms per keystroke).
void bench_completion();
