/*
 * Drives real windows through start, intake, save and thumbnail loading, and prints what a user
 * would wait for. Each measurement makes its own window and lets the ExifTool check finish, so
 * that the probes do not run into the timed work. Waiting goes through run_until, which keeps the
 * event loop turning; a StallMeter beside it can only see a stall because of that.
 */
#include "windowbench.h"

#include "benchreport.h"
#include "stallmeter.h"

#include "app/tessarinwindow.h"
#include "app/thumbnailloader.h"
#include "core/rowlist.h"
#include "widgets/rowtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void run_until(const std::function<bool()> &done)
{
    // The condition is tested first, so one already met handles no events. Otherwise the call
    // sleeps until an event arrives: a condition must become true through something that also
    // wakes the loop.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QStringList write_small_files(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QImage image(64, 48, QImage::Format_RGB32);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        image.fill(QColor::fromHsv(i % 360, 160, 200));
        // Padded to five digits, small_00007.jpg, so that sorting by name keeps the order of
        // numbers up to 99999.
        const QString path =
            folder + QStringLiteral("/small_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        image.save(path);
        paths << path;
    }
    return paths;
}

void bench_start()
{
    QElapsedTimer timer;
    // Started before the window is constructed, so that its construction counts as part of the
    // start.
    timer.start();
    TessarinWindow window;
    window.show();
    // windowHandle() is null until the native window exists, hence the test before isExposed().
    run_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    const double shown = timer.elapsed() / 1000.0;
    // Read before anything is printed, to tell the state at the moment the window appeared.
    const bool probing = !window.exiftool_checked();
    print_against("start to window shown", shown, "s", "<=", 0.3);
    std::printf("  ExifTool probes still running then: %s\n", probing ? "yes" : "no");
    run_until([&] { return window.exiftool_checked(); });
}

void bench_many(const QStringList &paths)
{
    const int count = int(paths.size());
    TessarinWindow window;
    window.show();
    run_until([&] { return window.exiftool_checked(); });

    // When the list reached each thousand rows.
    QElapsedTimer timer;
    std::vector<double> at_thousands;
    QObject::connect(&window.row_list(), &RowList::rows_appended, &window, [&](int, int last) {
        // A loop, since one batch may pass several thousands: if the first batch ends at index
        // 2,499, two entries get the same time.
        while (int(at_thousands.size()) < (last + 1) / 1000)
            at_thousands.push_back(timer.elapsed() / 1000.0);
    });
    double stall = 0;
    {
        // The meter lives only in this block, and its result is read before the block ends, so the
        // save below is measured by a fresh one.
        StallMeter meter;
        timer.start();
        window.add_files(paths);
        run_until([&] { return !window.pass_running(); });
        stall = meter.worst_ms();
    }
    const double intake = timer.elapsed() / 1000.0;
    print("intake", intake, "s");
    print_against("longest stall of the event loop, intake", stall, "ms", "<=", 50);
    if (at_thousands.size() >= 2) {
        const double first = at_thousands.front();
        const std::size_t n = at_thousands.size();
        // The entries are times since the start, so the last thousand is a difference: with 1.0,
        // 2.1 and 3.3 s it took 1.2 s, a ratio of 1.2. Fewer than two full thousands give no
        // ratio.
        const double last = at_thousands[n - 1] - at_thousands[n - 2];
        print("first 1,000 rows", first, "s");
        print("last 1,000 rows", last, "s");
        print_against("ratio last / first thousand", last / first, "x", "<=", 1.2);
    }

    // Every row gets a new title, so that every file is written.
    window.row_list().set_all_checked(true);
    MultiEdit many;
    many.title_mode = MultiEdit::Mode::Replace;
    many.title = QStringLiteral("Many");
    many.tags_mode = MultiEdit::Mode::Replace;
    many.tags = QStringLiteral("many");
    window.row_list().apply_multi_edit(many);
    {
        StallMeter meter;
        timer.restart();
        window.save_all();
        run_until([&] { return !window.pass_running(); });
        stall = meter.worst_ms();
    }
    std::printf("  save of the %d files                       %8.3f s\n", count,
                timer.elapsed() / 1000.0);
    print_against("longest stall of the event loop, save", stall, "ms", "<=", 50);
}

void bench_plain_thumbnails(const QString &folder, const QString &plain_photo, int photos)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < photos; ++i) {
        paths << folder + QStringLiteral("/plain_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        // QFile::copy does not overwrite: a file left under this name by an earlier run is used as
        // it is.
        QFile::copy(plain_photo, paths.last());
    }
    TessarinWindow window;
    window.show();
    run_until([&] { return window.exiftool_checked(); });
    QElapsedTimer timer;
    timer.start();
    window.add_files(paths);
    run_until([&] { return !window.pass_running(); });
    const double rows = timer.elapsed() / 1000.0;
    // The pass ends when the rows are listed; thumbnails may still be waiting, so they are timed
    // separately from the same start.
    run_until([&] { return window.thumbnails().pending() == 0; });
    const double last = timer.elapsed() / 1000.0;
    print("every row listed", rows, "s");
    print("last thumbnail shown", last, "s");
    // Before the jobs, every row waited for every thumbnail, decoded on one
    // thread behind the reading: 17 s for 200 such photos on this machine.
    print_against("ratio to the 17 s of one thread behind the reading",
                  last / (17.0 * photos / 200.0), "x", "<=", 0.6);
    for (const QString &path : paths)
        QFile::remove(path);
}

// A file read with 5,000 keywords: the row takes them whole (nothing is cut
// to the limit) and its editor shows, counts and checks them all.
void bench_long_row()
{
    TessarinWindow window;
    window.show();
    run_until([&] { return window.exiftool_checked(); });
    QStringList keywords;
    for (int i = 0; i < 5000; ++i)
        keywords << QStringLiteral("keyword %1").arg(i);
    double stall = 0;
    {
        StallMeter meter;
        window._insert_row(QStringLiteral("/bench/long.jpg"), QStringLiteral("Long"), QString(),
                           keywords);
        window.ui().table->show_row(0);
        // The meter's timer fires only inside the event loop. Without this call the time blocked
        // above would never be recorded and the stall would read 0.
        QCoreApplication::processEvents();
        stall = meter.worst_ms();
    }
    print_against("longest stall, a row of 5,000 keywords added and shown", stall, "ms", "<=", 50);
}

} // namespace

void bench_window(const QString &work_folder, const QString &plain_photo, int photos, int many)
{
    std::printf("\n6. The window while its jobs work\n");
    bench_start();
    bench_long_row();
    if (many > 0) {
        std::printf("   %d small JPEG files\n", many);
        // Flushed so that the line is seen before the long work begins, even when the output goes
        // to a pipe.
        std::fflush(stdout);
        bench_many(write_small_files(work_folder + QStringLiteral("/many"), many));
    }
    // A count above zero also keeps the ratio in bench_plain_thumbnails from dividing by zero.
    if (photos > 0 && !plain_photo.isEmpty()) {
        std::printf("   %d photos of 12 MP without an embedded preview\n", photos);
        std::fflush(stdout);
        bench_plain_thumbnails(work_folder + QStringLiteral("/plain"), plain_photo, photos);
    }
}
