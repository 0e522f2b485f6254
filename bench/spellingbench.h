#pragma once

/// Prints how long one row of 50 tags takes to be checked again, as it is
/// on every keystroke in its tags editor.
void bench_spelling();
