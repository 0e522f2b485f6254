// Measures the performance targets of the program, side by side in one run:
//   1. intake of N camera-like photos: the real pass against the same reads
//      through one plain "-stay_open" ExifTool (at most 1.2 times) and against
//      one process per read (at least 10 times faster);
//   2. saving N rows: the real pass against the same writes through one plain
//      "-stay_open" ExifTool (at most 1.1 times), and a second Save with no
//      edits (at least 20 times faster than the first);
//   3. one 12-megapixel thumbnail from the photo's embedded thumbnail against
//      a full-size QPixmap load (at least 20 times faster);
//   4. inserting 10,000 rows: time per row over the first and the last 1,000
//      (at most 0.3 ms, the last at most 1.3 times the first), resident
//      memory per row, thumbnail included (at most 50 KB), and one wheel step
//      of scrolling through them (at most 5 ms, repaint included);
//   5. select-all, unselect-all, new limits and a multi edit of every row on
//      10,000 rows (at most 0.5 s each), the undo of that multi edit (at most
//      100 ms); a search keystroke to the filtered
//      view (at most 50 ms), a sort by file name (at most 200 ms) and the
//      removal of 5,000 checked rows (at most 200 ms);
//   6. the window while its jobs work, and while a row of 5,000 keywords is
//      added and shown (its longest stall at most 50 ms);
//   7. the keyword and delivery tools on 10,000 rows: completion candidates
//      per keystroke (at most 10 ms), find and replace (at most 300 ms), spell
//      checking one row of 50 tags (at most 5 ms), CSV export and import (at
//      most 0.5 s each);
//   8. the journal of unsaved edits on 10,000 rows that all hold edits: its
//      cost on the interface thread per keystroke (at most 1 ms), a start
//      that restores them, to the rows shown (at most 1 s), and its size on
//      the disk (at most 50 MB).
// The pass/plain pairs run four times, alternating, and are summed, so that a slow
// moment of the machine weighs on both sides.
// Usage: tessarin_bench [--files N] [--rows N] [--many N] [--tools-only] [--passes-only]
//                       [--journal-only]
//   (defaults 200, 10000 and 10000; --tools-only measures part 7 alone,
//   --passes-only the intake and save of the photos, parts 1 to 3,
//   --journal-only the journal's figures alone, on --rows rows)
#include "benchreport.h"
#include "completionbench.h"
#include "exportbench.h"
#include "importbench.h"
#include "journalbench.h"
#include "passbench.h"
#include "replacebench.h"
#include "spellingbench.h"
#include "windowbench.h"

#include "app/appstyle.h"
#include "app/tessarinwindow.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "metadata/appdir.h"
#include "metadata/thumbnail.h"
#include "widgets/checkboxheader.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/filterbar.h"
#include "widgets/multieditdialog.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/settingsdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// Runs the modal dialog the call opens, answered by `answer` as soon as it shows.
template <typename Dialog, typename Answer>
double answered(const std::function<void()> &open, Answer answer)
{
    QTimer::singleShot(0, [answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()))
            answer(dialog);
    });
    QElapsedTimer timer;
    timer.start();
    open();
    QCoreApplication::processEvents();
    return seconds(timer);
}

void phase_many_rows(const QStringList &images, int count)
{
    std::printf("\n4. Inserting %d rows (no ExifTool, empty records, 80 x 60 thumbnails)\n", count);
    // Decoded beforehand, as the intake's workers do while ExifTool reads.
    std::vector<QImage> thumbnails;
    for (const QString &path : images)
        thumbnails.push_back(load_thumbnail(path));
    TessarinWindow window;
    window.show();
    QCoreApplication::processEvents();
    const long before_kb = resident_kb();
    std::vector<double> per_row;
    per_row.reserve(std::size_t(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const std::size_t image = std::size_t(i) % thumbnails.size();
        // A thumbnail of its own, as each file has.
        QImage thumbnail = thumbnails[image].copy();
        timer.restart();
        window._insert_row(images.at(int(image)), QString(), QString(), {}, std::move(thumbnail));
        QCoreApplication::processEvents();
        per_row.push_back(seconds(timer));
    }
    const long after_kb = resident_kb();
    const int window_rows = std::min(1000, count);
    double first = 0;
    double last = 0;
    for (int i = 0; i < window_rows; ++i) {
        first += per_row[std::size_t(i)];
        last += per_row[std::size_t(count - 1 - i)];
    }
    print_against("time per row, first 1,000", first / window_rows * 1000, "ms", "<=", 0.3);
    print_against("time per row, last 1,000", last / window_rows * 1000, "ms", "<=", 0.3);
    print_against("ratio last / first", last / first, "x", "<=", 1.3);

    std::printf("   Memory of %d rows\n", count);
    print_against("resident memory per row", double(after_kb - before_kb) / count, "KB", "<=", 50);

    std::printf("   Scrolling through %d rows (the middle of the list, 100 wheel steps)\n", count);
    QWidget *viewport = window.ui().table->viewport();
    window.ui().table->scrollTo(window.ui().table->model()->index(count / 2, 0));
    QCoreApplication::processEvents();
    std::vector<double> steps;
    for (int step = 0; step < 100; ++step) {
        const int delta = step < 50 ? -120 : 120;
        const QPoint inside = viewport->rect().center();
        QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        timer.restart();
        QApplication::sendEvent(viewport, &wheel);
        // The repaints it asks for (the rows that come into view, the scroll
        // bar) are part of the step.
        QCoreApplication::processEvents();
        steps.push_back(seconds(timer));
    }
    std::sort(steps.begin(), steps.end());
    double total = 0;
    for (const double step : steps)
        total += step;
    print_against("one wheel step, mean", total / double(steps.size()) * 1000, "ms", "<=", 5);
    print("one wheel step, slowest", steps.back() * 1000, "ms");

    std::printf("\n5. Whole-list operations on %d rows\n", count);
    timer.restart();
    window.ui()._select_all_header->set_checked(true, true);
    QCoreApplication::processEvents();
    print_against("select all through the header", seconds(timer), "s", "<=", 0.5);
    timer.restart();
    window.ui()._select_all_header->set_checked(false, true);
    QCoreApplication::processEvents();
    print_against("unselect all through the header", seconds(timer), "s", "<=", 0.5);

    window.ui()._select_all_header->set_checked(true, true);
    const double multi_edit = answered<MultiEditDialog>(
        [&] { window.open_multi_edit(); },
        [](MultiEditDialog *dialog) {
            dialog->set_modes(MultiEdit::Mode::Replace, MultiEdit::Mode::Replace,
                              MultiEdit::Mode::Replace);
            dialog->title_edit->setPlainText(QStringLiteral("A title long enough to be cut"));
            dialog->description_edit->setPlainText(QStringLiteral("One description for all"));
            dialog->tags_edit->setPlainText(QStringLiteral("bench, photo, many"));
            dialog->accept();
        });
    print_against("multi edit of every row", multi_edit, "s", "<=", 0.5);
    timer.restart();
    window.row_list().undo();
    QCoreApplication::processEvents();
    print_against("undo of the multi edit of every row", seconds(timer) * 1000, "ms", "<=", 100);
    window.row_list().redo();
    QCoreApplication::processEvents();

    const double limits = answered<SettingsDialog>([&] { window.open_settings(); },
                                                   [](SettingsDialog *dialog) {
                                                       dialog->title_limit->setValue(20);
                                                       dialog->tags_limit->setValue(2);
                                                       dialog->accept();
                                                   });
    print_against("new limits through the limits dialog", limits, "s", "<=", 0.5);

    // Each keystroke of a search, to the filtered table repainted; the first
    // one folds every row's texts for searching.
    double slowest_key = 0;
    const QString query = QStringLiteral("row_12");
    for (int typed = 1; typed <= query.size(); ++typed) {
        timer.restart();
        window.ui().filter_bar->search->setText(query.left(typed));
        QCoreApplication::processEvents();
        slowest_key = std::max(slowest_key, seconds(timer));
    }
    std::printf("   Search, order and removal on %d rows (%d shown after the search)\n", count,
                window.ui().view->size());
    print_against("search keystroke to filtered view, slowest", slowest_key * 1000, "ms", "<=", 50);
    window.ui().filter_bar->search->clear();
    QCoreApplication::processEvents();
    timer.restart();
    window.ui().filter_bar->sort->setCurrentIndex(
        window.ui().filter_bar->sort->findText(QStringLiteral("File name")));
    QCoreApplication::processEvents();
    print_against("sort by file name", seconds(timer) * 1000, "ms", "<=", 200);
    window.ui().filter_bar->sort->setCurrentIndex(0);
    std::vector<int> every_other;
    for (int row = 0; row < count; row += 2)
        every_other.push_back(row);
    window.row_list().set_all_checked(false);
    window.row_list().set_checked_rows(every_other, true);
    QCoreApplication::processEvents();
    timer.restart();
    window.remove_rows();
    QCoreApplication::processEvents();
    print_against("remove the checked half of the rows", seconds(timer) * 1000, "ms", "<=", 200);
}

void bench_tools()
{
    std::printf("\n7. Keyword and delivery tools on 10,000 rows\n");
    bench_completion();
    bench_replace();
    bench_spelling();
    bench_export();
    bench_import();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(QString::fromUtf8(APP_STYLE));
    int files = 200;
    int rows = 10000;
    int many = 10000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--files"))
            files = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--many"))
            many = args.at(i + 1).toInt();
    }

    if (args.contains(QLatin1String("--tools-only"))) {
        bench_tools();
        return 0;
    }
    if (args.contains(QLatin1String("--journal-only"))) {
        answer_message_boxes(&app);
        bench_journal(rows);
        return 0;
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
    if (args.contains(QLatin1String("--passes-only")))
        return 0;
    bench_window(work.path(),
                 files > 0 ? work.filePath(QStringLiteral("photos/plain.jpg")) : QString(), files,
                 many);
    if (rows > 0)
        phase_many_rows(row_images, rows);
    bench_tools();
    if (rows > 0)
        bench_journal(rows);
    return 0;
}
