#pragma once

#include <QString>
#include <QStringList>

class IntakeJob;
struct JobReport;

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

/// What the user is told at the end of an addition or a new reading: the
/// summary line, and a box when files could not be read, when nothing could
/// be read at all (with the debug log) or when a Stop left files out.
JobReport intake_job_report(const IntakeJob &job);
