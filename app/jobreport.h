#pragma once

#include <QString>

class QWidget;

/// What the end of a job tells the user: nothing, or one message box.
struct JobReport {
    enum class Kind { None, Information, Warning, Critical };
    Kind kind = Kind::None;
    QString title;
    QString text;
    /// Every entry, for the box's scrollable details; empty when the text
    /// shows them all.
    QString details;
};

/// Shows the report's message box over `parent` until the user closes it;
/// nothing for a report of kind None.
void show_job_report(const JobReport &report, QWidget *parent);
