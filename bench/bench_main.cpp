// Measures what the program adds on top of ExifTool, side by side in one run:
//   1. intake of N photos through the real pass vs. the same ExifTool reads in a loop;
//   2. saving N rows through the real pass vs. the same ExifTool writes in a loop;
//   3. one 12-megapixel thumbnail read scaled vs. a full-size QPixmap load;
//   4. inserting 2,000 rows: time per row (first and last 200) and memory per row;
//   5. select-all and new limits on 2,000 rows.
// Usage: tessarin_bench [--files N] [--rows N]   (defaults 200 and 2000)
#include "app/appdir.h"
#include "app/appstyle.h"
#include "app/tessarinwindow.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/saveargs.h"
#include "widgets/checkboxheader.h"
#include "widgets/counterplaintextedit.h"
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

#include <cstdio>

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
    QStringList small;
};

void phase_intake_and_save(Setup &setup, QStringList batch)
{
    const QStringList charset = ExifToolLocator::_filename_charset_args();
    std::printf("\n1. Intake of %lld files (%lld photos of 12 MP)\n", qlonglong(batch.size()),
                qlonglong(setup.photos.size()));

    QElapsedTimer timer;
    timer.start();
    for (const QString &path : batch)
        run_exiftool(setup.exiftool, ExifToolReader::run_arguments(0, charset, path));
    const double plain_read = seconds(timer);

    TessarinWindow window;
    window.show();
    QCoreApplication::processEvents();
    timer.restart();
    window.add_files(batch);
    const double program_read = seconds(timer);
    print("plain ExifTool read loop", plain_read, "s");
    print("program intake pass", program_read, "s");
    print("ratio program / plain", program_read / plain_read, "x");

    std::printf("\n2. Saving %lld rows\n", qlonglong(batch.size()));
    const auto &rows = window.row_editors();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].title->setPlainText(QStringLiteral("Benchmark title %1").arg(i));
        rows[i].description->setPlainText(QStringLiteral("A description for row %1").arg(i));
        rows[i].tags->setPlainText(QStringLiteral("bench, photo, row %1").arg(i));
    }
    timer.restart();
    for (const RowEditors &row : rows) {
        QTemporaryFile args(QDir(QDir::tempPath()).filePath(QStringLiteral("bench-XXXXXX.args")));
        args.open();
        args.write(SaveArguments::argument_file_bytes(SaveArguments::argument_lines(
            row.title->toPlainText(), row.description->toPlainText(), row.tags->toPlainText(),
            row.path)));
        args.close();
        run_exiftool(setup.exiftool, charset + QStringList{QStringLiteral("-@"), args.fileName()});
    }
    const double plain_write = seconds(timer);
    timer.restart();
    window.save_all();
    const double program_write = seconds(timer);
    print("plain ExifTool write loop", plain_write, "s");
    print("program save pass", program_write, "s");
    print("ratio program / plain", program_write / plain_write, "x");
}

void phase_thumbnail(const QString &photo)
{
    std::printf("\n3. One thumbnail of a 12 MP JPEG (best of 5)\n");
    double scaled = 1e9;
    double full = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QImage small = load_thumbnail(photo);
        scaled = std::min(scaled, seconds(timer));
        timer.restart();
        const QPixmap big =
            QPixmap(photo).scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        full = std::min(full, seconds(timer));
        if (small.isNull() || big.isNull())
            std::printf("  (decoding failed)\n");
    }
    print("scaled read, as the program does", scaled * 1000, "ms");
    print("full-size QPixmap load and scale", full * 1000, "ms");
    print("ratio full / scaled", full / scaled, "x");
}

void phase_many_rows(const QStringList &images, int count)
{
    std::printf("\n4. Inserting %d rows (no ExifTool, empty records)\n", count);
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
    print("time per row, first 200", first / window_rows * 1000, "ms");
    print("time per row, last 200", last / window_rows * 1000, "ms");
    print("ratio last / first", last / first, "x");
    print("resident memory per row", double(after_kb - before_kb) / count, "KB");

    std::printf("\n5. Whole-list operations on %d rows\n", count);
    timer.restart();
    window._select_all_header->set_checked(true, true);
    QCoreApplication::processEvents();
    print("select all through the header", seconds(timer), "s");
    timer.restart();
    window._select_all_header->set_checked(false, true);
    QCoreApplication::processEvents();
    print("unselect all through the header", seconds(timer), "s");

    for (const RowEditors &row : window.row_editors())
        row.title->setPlainText(QStringLiteral("A title long enough to be cut by lower limits"));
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
    print("new limits through the limits dialog", seconds(timer), "s");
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

    std::printf("Preparing %d photos of 4000 x 3000 and %d small images...\n", files, rows);
    std::fflush(stdout);
    const QByteArray photo = make_photo();
    for (int i = 0; i < files; ++i) {
        const QString path = work.filePath(QStringLiteral("photos/photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(photo);
        setup.photos << path;
    }
    QImage tiny(64, 48, QImage::Format_RGB32);
    tiny.fill(QColor(0x86, 0x27, 0xff));
    for (const char *suffix : {"png", "tif", "webp"}) {
        const QString path = work.filePath(QStringLiteral("small/small.%1").arg(QLatin1String(suffix)));
        tiny.save(path);
        setup.small << path;
    }
    QStringList row_images;
    for (int i = 0; i < std::min(rows, 200); ++i) {
        const QString path = work.filePath(QStringLiteral("small/row_%1.png").arg(i));
        tiny.save(path);
        row_images << path;
    }
    std::printf("Photo file size: %.1f MB\n", photo.size() / 1e6);

    if (files > 0) {
        phase_intake_and_save(setup, setup.photos + setup.small);
        phase_thumbnail(setup.photos.first());
    }
    if (rows > 0)
        phase_many_rows(row_images, rows);
    return 0;
}
