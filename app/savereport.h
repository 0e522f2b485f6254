#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class SaveJob;
struct JobReport;

/// What one Save did with one file: each file of a pass has exactly one kind.
struct SavedFile {
    enum class Kind {
        /// ExifTool wrote it.
        Written,
        /// It held every value already and was left as it is.
        UpToDate,
        /// Left alone at the user's word: it holds values past the limits.
        Skipped,
        /// Another program changed it since it was read, and writing now
        /// would go over that change: not written, the row says what to do.
        HeldBack,
        /// Not written: the user may not write it.
        ReadOnly,
        /// Not written: the write failed or something stood in its way.
        NotSaved,
        /// Never written: its metadata could not be read when it was added
        /// (the user was told then).
        NotRead,
        /// Not reached: the Save was stopped first.
        NotReached,
    };
    QString path;
    Kind kind = Kind::NotReached;
    /// Written: a value was shortened to its limit.
    bool shortened = false;
    /// UpToDate: the row took the values another program gave the file.
    bool reloaded = false;
    /// In plain words: why it was not written, or, for a file written, what
    /// the user should know of it (a warning). Empty when all went well.
    QString reason;
    /// What ExifTool said of it in its own words, for the details only.
    QString said;
};

/// How many files of a pass ended each way; they add up to total().
struct SaveCounts {
    int written = 0;
    /// Of those written.
    int shortened = 0;
    int up_to_date = 0;
    /// Of those up to date.
    int reloaded = 0;
    int skipped = 0;
    int held_back = 0;
    int read_only = 0;
    int not_saved = 0;
    int not_read = 0;
    int not_reached = 0;
    /// Written with a warning.
    int with_warnings = 0;

    int total() const
    {
        return written + up_to_date + skipped + held_back + read_only + not_saved + not_read +
               not_reached;
    }
};

SaveCounts count_saved(const std::vector<SavedFile> &files);

/// "22 files: 20 written (1 of them shortened to the limits), 1 read-only,
/// 1 not saved." Every file is in exactly one of the counts.
QString save_counts_text(const SaveCounts &counts);

/// The report of a pass over these files, in list order: a box whose text
/// counts every kind of outcome and names, in plain words, the files the user
/// has to act on (at most five; the rest are counted), and whose details name
/// every file not written with ExifTool's own words (`exiftool`: the ExifTool
/// used, named once there). "Save finished with errors" only when files were
/// not saved for a reason the user has not heard before; files not read when
/// they were added, skipped or held back are counted, not errors. The report's
/// status line counts in brief for the window's footer ("Save of 3 files:
/// 2 written, 1 not saved"), its tooltip in full with the files not written.
JobReport save_report(const std::vector<SavedFile> &files, const QString &exiftool = QString());

/// What the user is told at the end of a Save job.
JobReport save_job_report(const SaveJob &job);
