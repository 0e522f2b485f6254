#pragma once

/// Prints the journal's figures on `count` rows that all hold edits: its
/// cost on the interface thread per keystroke (noting the change and
/// handing the row to the writer), a start that restores the rows up to
/// the rows shown, and the journal's size on the disk.
void bench_journal(int count);
