#pragma once

#include <QString>
#include <QStringList>

/// The files an addition did not take, and why, each in the order met. A file
/// the batch names more than once is in it once.
struct IntakeSkips {
    /// Files of a format the program does not take, named as they were judged:
    /// a chosen file by what its links lead to, a file found in a folder by
    /// its own name.
    QStringList unsupported;
    /// Files already in the list.
    QStringList listed;
};

/// What the window shows after an addition: one short line, and the names
/// behind it for its tooltip (empty when there is nothing to name).
struct IntakeSummary {
    QString text;
    QString details;
};

/// The line for an addition that listed `added` files and left `stopped_before`
/// more out because it was stopped. The formats skipped are named upper case,
/// in the order first met, at most four; the tooltip names the files skipped,
/// at most twenty of each kind.
IntakeSummary intake_summary(int added, int stopped_before, const IntakeSkips &skips);
