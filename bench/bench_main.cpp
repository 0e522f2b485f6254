// Measures the performance targets of the program, side by side in one run:
//   1. intake of N photos: the real pass against the same ExifTool reads in a
//      plain loop (at most 1.10 times), with one thumbnail decode for scale;
//   2. saving N rows: the real pass against the same ExifTool writes in a plain
//      loop (at most 1.05 times);
//   3. one 12-megapixel thumbnail read scaled against a full-size QPixmap load
//      (at least 5 times faster);
//   4. inserting 10,000 rows: time per row over the first and the last 1,000
//      (at most 0.3 ms, the last at most 1.3 times the first), resident
//      memory per row, thumbnail included (at most 50 KB), and one wheel step
//      of scrolling through them (at most 5 ms, repaint included);
//   5. select-all, unselect-all, new limits and a multi edit of every row on
//      10,000 rows (at most 0.5 s each).
// The pass/plain pairs run twice, alternating, and are summed, so that a slow
// moment of the machine weighs on both sides.
// Usage: tessarin_bench [--files N] [--rows N]   (defaults 200 and 10000)
#include "app/appstyle.h"
#include "app/tessarinwindow.h"
#include "metadata/appdir.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/saveargs.h"
#include "widgets/checkboxheader.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include "widgets/settingsdialog.h"
#include "widgets/thumbnail.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void print(const char *label, double value, const char *unit)
{
    std::printf("  %-46s %10.3f %s\n", label, value, unit);
    std::fflush(stdout);
}

// A figure with its target, and whether the target is met.
void print_against(const char *label, double value, const char *unit, const char *relation,
                   double target)
{
    bool met = value < target;
    if (std::strcmp(relation, "<=") == 0)
        met = value <= target;
    else if (std::strcmp(relation, ">=") == 0)
        met = value >= target;
    std::printf("  %-46s %10.3f %-2s  target %s %g: %s\n", label, value, unit, relation, target,
                met ? "met" : "MISSED");
    std::fflush(stdout);
}

long resident_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// A photo-like 4000 x 3000 JPEG: smooth colour fields with fine noise, so its
// size and decoding cost are close to a camera's.
QByteArray make_photo()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(0.6, QColor(230, 170, 120));
    sky.setColorAt(1, QColor(40, 60, 30));
    painter.fillRect(image.rect(), sky);
    painter.end();
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255),
                           qBound(0, qBlue(p) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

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

int run_exiftool(const QString &exiftool, const QStringList &arguments)
{
    QProcess process;
    process.start(exiftool, arguments);
    process.waitForFinished(-1);
    process.readAllStandardOutput();
    return process.exitCode();
}

} // namespace

namespace {

struct Setup {
    QTemporaryDir work;
    QString exiftool;
    QStringList photos;
    QStringList row_images;
};

double plain_read_loop(const Setup &setup, const QStringList &charset)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : setup.photos)
        run_exiftool(setup.exiftool, ExifToolReader::run_arguments(0, charset, path));
    return seconds(timer);
}

double plain_write_loop(const Setup &setup, const QStringList &charset,
                        const std::vector<RowData> &rows)
{
    QElapsedTimer timer;
    timer.start();
    for (const RowData &row : rows) {
        QTemporaryFile args(QDir(QDir::tempPath()).filePath(QStringLiteral("bench-XXXXXX.args")));
        args.open();
        args.write(SaveArguments::argument_file_bytes(
            SaveArguments::argument_lines(row.title, row.description, row.tags, row.path)));
        args.close();
        run_exiftool(setup.exiftool, charset + QStringList{QStringLiteral("-@"), args.fileName()});
    }
    return seconds(timer);
}

double thumbnail_decode(const QString &photo)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (load_thumbnail(photo).isNull())
            std::printf("  (decoding failed)\n");
        best = std::min(best, seconds(timer));
    }
    return best;
}

void phase_thumbnail(const QString &photo)
{
    std::printf("\n3. One thumbnail of a 12 MP JPEG (best of 5)\n");
    const double scaled = thumbnail_decode(photo);
    double full = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QPixmap big =
            QPixmap(photo).scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        full = std::min(full, seconds(timer));
        if (big.isNull())
            std::printf("  (decoding failed)\n");
    }
    print("scaled read, as the program does", scaled * 1000, "ms");
    print("full-size QPixmap load and scale", full * 1000, "ms");
    print_against("ratio full / scaled", full / scaled, "x", ">=", 5);
}

void phase_intake_and_save(const Setup &setup)
{
    const QStringList charset = ExifToolLocator::_filename_charset_args();
    const qlonglong files = setup.photos.size();
    std::printf("\n1. Intake of %lld photos of 12 MP (two rounds each)\n", files);
    double plain_read = 0;
    double program_read = 0;
    std::unique_ptr<TessarinWindow> window;
    for (int round = 0; round < 2; ++round) {
        plain_read += plain_read_loop(setup, charset);
        window = std::make_unique<TessarinWindow>();
        window->show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window->add_files(setup.photos);
        program_read += seconds(timer);
    }
    const double per_read = plain_read / double(2 * files);
    const double thumbnail = thumbnail_decode(setup.photos.first());
    print("one ExifTool read run", per_read * 1000, "ms");
    print("one thumbnail decode (scaled read, best of 5)", thumbnail * 1000, "ms");
    print("plain ExifTool read loop", plain_read, "s");
    print("program intake pass", program_read, "s");
    print_against("ratio program / plain", program_read / plain_read, "x", "<=", 1.10);

    std::printf("\n2. Saving %lld rows (two rounds each)\n", files);
    const std::vector<RowData> &rows = window->rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        const RowWidgets &row = window->table->show_row(i);
        row.title->setPlainText(QStringLiteral("Benchmark title %1").arg(i));
        row.description->setPlainText(QStringLiteral("A description for row %1").arg(i));
        row.tags->setPlainText(QStringLiteral("bench, photo, row %1").arg(i));
    }
    double plain_write = 0;
    double program_write = 0;
    for (int round = 0; round < 2; ++round) {
        plain_write += plain_write_loop(setup, charset, rows);
        QElapsedTimer timer;
        timer.start();
        window->save_all();
        program_write += seconds(timer);
    }
    print("plain ExifTool write loop", plain_write, "s");
    print("program save pass", program_write, "s");
    print_against("ratio program / plain", program_write / plain_write, "x", "<=", 1.05);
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
    QWidget *viewport = window.table->viewport();
    window.table->scrollTo(window.table->model()->index(count / 2, 0));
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
    window._select_all_header->set_checked(true, true);
    QCoreApplication::processEvents();
    print_against("select all through the header", seconds(timer), "s", "<=", 0.5);
    timer.restart();
    window._select_all_header->set_checked(false, true);
    QCoreApplication::processEvents();
    print_against("unselect all through the header", seconds(timer), "s", "<=", 0.5);

    window._select_all_header->set_checked(true, true);
    const double multi_edit = answered<MultiEditDialog>(
        [&] { window.open_multi_edit(); },
        [](MultiEditDialog *dialog) {
            dialog->title_edit->setPlainText(QStringLiteral("A title long enough to be cut"));
            dialog->description_edit->setPlainText(QStringLiteral("One description for all"));
            dialog->tags_edit->setPlainText(QStringLiteral("bench, photo, many"));
            dialog->accept();
        });
    print_against("multi edit of every row", multi_edit, "s", "<=", 0.5);

    const double limits = answered<SettingsDialog>([&] { window.open_settings(); },
                                                   [](SettingsDialog *dialog) {
                                                       dialog->title_limit->setValue(20);
                                                       dialog->tags_limit->setValue(2);
                                                       dialog->accept();
                                                   });
    print_against("new limits through the limits dialog", limits, "s", "<=", 0.5);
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
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--files"))
            files = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toInt();
    }

    Setup setup;
    QDir work(setup.work.path());
    work.mkpath(QStringLiteral("app/tools/exiftool"));
    work.mkpath(QStringLiteral("photos"));
    work.mkpath(QStringLiteral("small"));
    setup.exiftool = work.filePath(QStringLiteral("app/tools/exiftool/exiftool.exe"));
    QFile::link(QStringLiteral("/usr/bin/exiftool"), setup.exiftool);
    set_app_dir_override(work.filePath(QStringLiteral("app")));
    // The settings file is never written in the benchmark's folder.
    answer_message_boxes(&app);

    std::printf("Preparing %d photos of 4000 x 3000 and %d small images...\n", files,
                std::min(rows, 200));
    std::fflush(stdout);
    const QByteArray photo = make_photo();
    for (int i = 0; i < files; ++i) {
        const QString path =
            work.filePath(QStringLiteral("photos/photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(photo);
        setup.photos << path;
    }
    // Row images are read as the program reads any file, and give thumbnails
    // of 80 x 60 like a photo's.
    QImage tiny(64, 48, QImage::Format_RGB32);
    tiny.fill(QColor(0x86, 0x27, 0xff));
    for (int i = 0; i < std::min(rows, 200); ++i) {
        static const char *const formats[] = {"png", "tif", "webp"};
        const QString path = work.filePath(
            QStringLiteral("small/row_%1.%2").arg(i).arg(QLatin1String(formats[i % 3])));
        tiny.save(path);
        setup.row_images << path;
    }
    std::printf("Photo file size: %.1f MB\n", photo.size() / 1e6);

    if (files > 0) {
        phase_intake_and_save(setup);
        phase_thumbnail(setup.photos.first());
    }
    if (rows > 0)
        phase_many_rows(setup.row_images, rows);
    return 0;
}
