#include "app/jobreport.h"

#include <QMessageBox>

void show_job_report(const JobReport &report, QWidget *parent)
{
    switch (report.kind) {
    case JobReport::Kind::None:
        break;
    case JobReport::Kind::Information:
        QMessageBox::information(parent, report.title, report.text);
        break;
    case JobReport::Kind::Critical:
        QMessageBox::critical(parent, report.title, report.text);
        break;
    case JobReport::Kind::Warning: {
        QMessageBox box(QMessageBox::Warning, report.title, report.text, QMessageBox::Ok, parent);
        box.setDetailedText(report.details);
        box.exec();
        break;
    }
    }
}
