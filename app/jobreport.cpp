#include "app/jobreport.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace {
// A box that deletes itself once the user has closed it, so that nothing
// waits for the answer.
QMessageBox *open_box(QMessageBox::Icon icon, const QString &title, const QString &text,
                      QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

QMessageBox *open_box(QMessageBox::Icon icon, const JobReport &report, QWidget *parent)
{
    QMessageBox *box = open_box(icon, report.title, report.text, parent);
    box->setInformativeText(report.informative);
    box->setDetailedText(report.details);
    return box;
}
} // namespace

void show_job_report(const JobReport &report, QWidget *parent, std::function<void()> retry)
{
    switch (report.kind) {
    case JobReport::Kind::None:
        break;
    case JobReport::Kind::Information:
        open_box(QMessageBox::Information, report, parent)->open();
        break;
    case JobReport::Kind::Critical:
        open_box(QMessageBox::Critical, report, parent)->open();
        break;
    case JobReport::Kind::Warning: {
        if (!report.unread.isEmpty() && retry) {
            QMessageBox *box = open_box(QMessageBox::Warning, report, parent);
            QPushButton *again =
                box->addButton(QStringLiteral("Retry reading"), QMessageBox::ActionRole);
            QObject::connect(again, &QPushButton::clicked, box, std::move(retry));
            box->open();
            break;
        }
        open_box(QMessageBox::Warning, report, parent)->open();
        break;
    }
    }
}

QString leftovers_text(const QStringList &leftovers)
{
    QStringList shown;
    for (const QString &path : leftovers)
        shown << QDir::toNativeSeparators(path);
    // ExifTool writes the new file beside the photo and renames it over the
    // photo only at the end: stopped before that, the photo is as it was,
    // and ExifTool refuses to write it again while the leftover is there.
    // (Where a rename cannot replace a file, ExifTool removes the photo just
    // before it: hence the check before deleting.)
    return QStringLiteral("ExifTool was stopped in the middle of writing and left its temporary "
                          "file beside the photo:\n\n%1\n\nExifTool will not write the photo "
                          "again until that file is gone: check that the photo opens, then "
                          "delete the temporary file.")
        .arg(shown.join(QLatin1Char('\n')));
}

QMessageBox *open_notice(const QString &title, const QString &text, QWidget *parent)
{
    QMessageBox *box = open_box(QMessageBox::Warning, title, text, parent);
    box->open();
    return box;
}

QMessageBox *open_leftovers_notice(const QStringList &leftovers, QWidget *parent)
{
    return open_notice(QStringLiteral("Temporary files left"), leftovers_text(leftovers), parent);
}
