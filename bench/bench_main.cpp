// Measures the performance targets of the program, side by side in one run:
//   1. intake of N camera-like photos: the real pass against the same reads
//      through one plain "-stay_open" ExifTool (at most 1.2 times) and against
//      one process per read (at least 10 times faster);
//   2. saving N rows: the real pass against the same writes through one plain
//      "-stay_open" ExifTool (at most 1.1 times), and a second Save with no
//      edits (at least 20 times faster than the first);
//   3. one 12-megapixel thumbnail from the photo's embedded thumbnail against
//      a full-size QPixmap load (at least 20 times faster);
//   4. inserting 2,000 rows: time per row over the first and the last 200 (at
//      most 3 ms, the last at most 1.3 times the first);
//      and resident memory per row, thumbnail included (at most 150 KB);
//   5. select-all, unselect-all and new limits on 2,000 rows (under 0.5 s each).
// The pass/plain pairs run twice, alternating, and are summed, so that a slow
// moment of the machine weighs on both sides.
// Usage: tessarin_bench [--files N] [--rows N]   (defaults 200 and 2000)
#include "benchreport.h"
#include "passbench.h"

#include "app/appstyle.h"
#include "app/tessarinwindow.h"
#include "metadata/appdir.h"
#include "widgets/checkboxheader.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/settingsdialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Answers every message box the passes show, so the benchmark runs unattended.
void answer_message_boxes(QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    timer->start();
}

void phase_many_rows(const QStringList &images, int count)
{
    std::printf("\n4. Inserting %d rows (no ExifTool, empty records, 80 x 60 thumbnails)\n", count);
    TessarinWindow window;
    window.show();
    QCoreApplication::processEvents();
    const long before_kb = resident_kb();
    std::vector<double> per_row;
    per_row.reserve(std::size_t(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        timer.restart();
        window._insert_row(images.at(i % images.size()), QString(), QString(), {});
        QCoreApplication::processEvents();
        per_row.push_back(seconds(timer));
    }
    const long after_kb = resident_kb();
    const int window_rows = std::min(200, count);
    double first = 0;
    double last = 0;
    for (int i = 0; i < window_rows; ++i) {
        first += per_row[std::size_t(i)];
        last += per_row[std::size_t(count - 1 - i)];
    }
    print_against("time per row, first 200", first / window_rows * 1000, "ms", "<=", 3);
    print_against("time per row, last 200", last / window_rows * 1000, "ms", "<=", 3);
    print_against("ratio last / first", last / first, "x", "<=", 1.3);

    std::printf("   Memory of %d rows\n", count);
    print_against("resident memory per row", double(after_kb - before_kb) / count, "KB", "<=", 150);

    std::printf("\n5. Whole-list operations on %d rows\n", count);
    timer.restart();
    window._select_all_header->set_checked(true, true);
    QCoreApplication::processEvents();
    print_against("select all through the header", seconds(timer), "s", "<", 0.5);
    timer.restart();
    window._select_all_header->set_checked(false, true);
    QCoreApplication::processEvents();
    print_against("unselect all through the header", seconds(timer), "s", "<", 0.5);

    for (const RowEditors &row : window.row_editors())
        row.title->setPlainText(QStringLiteral("A title long enough to be cut by lower limits"));
    QCoreApplication::processEvents();
    auto *answer = new QTimer(&window);
    answer->setInterval(5);
    QObject::connect(answer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget())) {
            dialog->title_limit->setValue(20);
            dialog->accept();
        }
    });
    answer->start();
    timer.restart();
    window.open_settings();
    QCoreApplication::processEvents();
    answer->stop();
    print_against("new limits through the limits dialog", seconds(timer), "s", "<", 0.5);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(QString::fromUtf8(APP_STYLE));
    int files = 200;
    int rows = 2000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--files"))
            files = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toInt();
    }

    QTemporaryDir work_dir;
    QDir work(work_dir.path());
    work.mkpath(QStringLiteral("app/tools/exiftool"));
    work.mkpath(QStringLiteral("photos"));
    work.mkpath(QStringLiteral("small"));
    const QString exiftool = work.filePath(QStringLiteral("app/tools/exiftool/exiftool.exe"));
    QFile::link(QStringLiteral("/usr/bin/exiftool"), exiftool);
    set_app_dir_override(work.filePath(QStringLiteral("app")));
    // The settings file is never written in the benchmark's folder.
    answer_message_boxes(&app);

    std::printf("Preparing %d photos of 4000 x 3000 and %d small images...\n", files,
                std::min(rows, 200));
    std::fflush(stdout);
    const QStringList photos =
        files > 0 ? make_camera_photos(work.filePath(QStringLiteral("photos")), exiftool, files)
                  : QStringList();
    // Row images are read as the program reads any file, and give thumbnails
    // of 80 x 60 like a photo's.
    QStringList row_images;
    QImage tiny(64, 48, QImage::Format_RGB32);
    tiny.fill(QColor(0x86, 0x27, 0xff));
    for (int i = 0; i < std::min(rows, 200); ++i) {
        static const char *const formats[] = {"png", "tif", "webp"};
        const QString path = work.filePath(
            QStringLiteral("small/row_%1.%2").arg(i).arg(QLatin1String(formats[i % 3])));
        tiny.save(path);
        row_images << path;
    }
    if (files > 0)
        bench_passes(exiftool, photos);
    if (rows > 0)
        phase_many_rows(row_images, rows);
    return 0;
}
