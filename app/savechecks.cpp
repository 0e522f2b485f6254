#include "app/savechecks.h"

#include "app/changedfiles.h"
#include "app/userquestions.h"
#include "widgets/rowlist.h"

#include <QWidget>

SaveChecks::SaveChecks(RowList &rows, QWidget *window)
    : QObject(window)
    , m_rows(rows)
    , m_window(window)
{}

bool SaveChecks::start()
{
    m_cancelled = false;
    m_skip_cut = false;
    // Rows holding values cut to the limits would shorten their files.
    if (const int cut = m_rows.cut_count(); cut > 0) {
        const CutFilesAnswer answer = ask_about_cut_files(m_window, cut);
        if (answer == CutFilesAnswer::Cancel)
            return false;
        m_skip_cut = answer == CutFilesAnswer::SkipThem;
    }
    m_rows.set_read_only(true);
    // Files another program changed since they were read are asked about
    // once, before anything is written.
    auto *look = new ChangedFiles(this);
    connect(look, &ChangedFiles::found, this, [this, look](const QStringList &paths) {
        look->deleteLater();
        ChangedFilesAnswer answer = ChangedFilesAnswer::Reload;
        if (!paths.isEmpty() && !m_cancelled)
            answer = ask_about_changed_files(m_window, paths);
        if (answer == ChangedFilesAnswer::Cancel || m_cancelled) {
            m_rows.set_read_only(false);
            emit dropped();
            return;
        }
        emit passed(m_skip_cut, answer == ChangedFilesAnswer::Overwrite);
    });
    look->start(m_rows.rows());
    return true;
}
