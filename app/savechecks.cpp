#include "app/savechecks.h"

#include "app/changedfiles.h"
#include "app/userquestions.h"
#include "core/rowlist.h"

#include <QMessageBox>
#include <QWidget>

SaveChecks::SaveChecks(RowList &rows, QWidget *window)
    : QObject(window)
    , m_rows(rows)
    , m_window(window)
{}

void SaveChecks::start()
{
    m_cancelled = false;
    m_skip_cut = false;
    m_rows.set_read_only(true);
    const std::vector<int> cut = m_rows.over_limit_rows();
    if (cut.empty()) {
        look_for_changed_files();
        return;
    }
    // Rows holding values past the limits would shorten their files. The
    // question names them and shows a row asked for, found by its id.
    QStringList paths;
    std::vector<quint64> ids;
    for (const int row : cut) {
        paths << m_rows.at(row).path;
        ids.push_back(m_rows.at(row).id);
    }
    const auto show = [this, ids = std::move(ids)](int place) {
        if (const int row = m_rows.row_of_id(ids[std::size_t(place)]); row >= 0)
            emit show_row(row);
    };
    m_question = open_cut_files_question(m_window, paths, show, [this](CutFilesAnswer answer) {
        if (answer == CutFilesAnswer::Cancel || m_cancelled) {
            drop();
            return;
        }
        m_skip_cut = answer == CutFilesAnswer::SkipThem;
        look_for_changed_files();
    });
}

void SaveChecks::cancel()
{
    m_cancelled = true;
    // Its answer is Cancel, which drops the save.
    if (m_question)
        m_question->reject();
}

void SaveChecks::look_for_changed_files()
{
    // Files another program changed since they were read are asked about
    // once, before anything is written.
    auto *look = new ChangedFiles(this);
    connect(look, &ChangedFiles::found, this, [this, look](const QStringList &paths) {
        look->deleteLater();
        if (m_cancelled) {
            drop();
            return;
        }
        if (paths.isEmpty()) {
            emit passed(m_skip_cut, false);
            return;
        }
        m_question =
            open_changed_files_question(m_window, paths, [this](ChangedFilesAnswer answer) {
                if (answer == ChangedFilesAnswer::Cancel || m_cancelled)
                    drop();
                else
                    emit passed(m_skip_cut, answer == ChangedFilesAnswer::Overwrite);
            });
    });
    look->start(m_rows.rows());
}

void SaveChecks::drop()
{
    m_rows.set_read_only(false);
    emit dropped();
}
