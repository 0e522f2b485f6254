#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

/// What the end of a job tells the user: nothing, or one message box; and
/// after an addition, a line for the window to show.
struct JobReport {
    enum class Kind { None, Information, Warning, Critical };
    Kind kind = Kind::None;
    QString title;
    QString text;
    /// A second paragraph under the text (the box's informative text).
    QString informative;
    /// Every entry, for the box's scrollable details; empty when the text
    /// shows them all.
    QString details;
    /// Listed rows whose files were not read, which the box offers to read again.
    QStringList unread;
    /// Temporary files that ExifTool, stopped in the middle of a write, left
    /// beside the photos.
    QStringList leftovers;
    /// Whatever the box: one line for the window's footer that says what the
    /// job did, after an addition ("Added 30 files · 3 already listed") or a
    /// Save ("Save of 3 files: 2 written, 1 not saved"); empty when it did
    /// nothing to tell.
    QString status;
    /// The names behind `status`, for its tooltip; empty when it names none.
    QString status_details;
};

/// Shows the report's message box over `parent`; nothing for a report of
/// kind None. A report naming unread rows gets a "Retry reading" button:
/// its box does not wait for the user, and `retry` is called when that
/// button is pressed.
void show_job_report(const JobReport &report, QWidget *parent, std::function<void()> retry = {});

/// The paragraph that names the temporary files ExifTool left beside the
/// photos it was stopped writing, and what to do with them.
QString leftovers_text(const QStringList &leftovers);

/// A warning box, already open and not waiting for the user; it deletes
/// itself once closed, and its finished() signal tells when the user has read it.
QMessageBox *open_notice(const QString &title, const QString &text, QWidget *parent);

/// The notice that names the temporary files before the window closes.
QMessageBox *open_leftovers_notice(const QStringList &leftovers, QWidget *parent);
