#pragma once

#include <QString>
#include <QStringList>

class SaveJob;
struct JobReport;

/// The message that ends a save pass.
struct SaveReport {
    QString title;
    QString text;
    /// Every entry, for the box's scrollable details; empty when the text
    /// shows them all.
    QString details;
    bool success = false;
};

/// The report for the entries of the files not saved and of those saved with
/// warnings, each in row order. The text shows at most five entries in all,
/// files not saved first, and counts the rest, so the box fits a screen
/// however many files failed; the details then hold every entry.
SaveReport save_report(const QStringList &errors, const QStringList &warnings);

/// What the user is told at the end of a Save job: a box naming the files not
/// saved and those saved with warnings, and counting each kind of outcome
/// when any was more than written or up to date.
JobReport save_job_report(const SaveJob &job);
