#include "passbench.h"

#include "benchreport.h"
#include "stallmeter.h"

#include "app/tessarinwindow.h"
#include "metadata/exiftoollocator.h"
#include "metadata/exiftoolreader.h"
#include "metadata/saveargs.h"
#include "metadata/sessionworkers.h"
#include "metadata/thumbnail.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Rounds of each pass and its plain loop, alternating, so that a slow moment
// of the machine weighs on both sides alike.
constexpr int ROUNDS = 4;

// A photo-like 4000 x 3000 JPEG: smooth colour fields with fine noise, so its
// size and decoding cost are close to a camera's.
QImage make_picture()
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
    return image;
}

int run_exiftool(const QString &exiftool, const QStringList &arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(exiftool, arguments);
    process.waitForFinished(-1);
    process.readAllStandardOutput();
    return process.exitCode();
}

// The plain way to drive one ExifTool for many commands, with nothing of the
// program's framing, limits or checks.
class PlainSession
{
public:
    explicit PlainSession(const QString &exiftool)
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(exiftool, {"-stay_open", "True", "-@", "-"});
        m_process.waitForStarted(-1);
    }
    ~PlainSession()
    {
        m_process.write("-stay_open\nFalse\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }
    void run(const QByteArray &argument_lines)
    {
        m_process.write(argument_lines);
        m_process.write("-execute\n");
        QByteArray out;
        while (!out.endsWith("{ready}\n") && m_process.waitForReadyRead(-1))
            out += m_process.readAllStandardOutput();
    }

private:
    QProcess m_process;
};

QByteArray lines_of(const QStringList &arguments)
{
    return SaveArguments::argument_file_bytes(arguments);
}

const QStringList UTF8_NAMES{QStringLiteral("-charset"), QStringLiteral("filename=UTF8")};

// Like a shell loop piped into one ExifTool, each includes ExifTool's start and end.
double session_read_loop(const QString &exiftool, const QStringList &photos)
{
    QElapsedTimer timer;
    timer.start();
    {
        PlainSession session(exiftool);
        for (const QString &path : photos)
            session.run(lines_of(ExifToolReader::run_arguments(0, UTF8_NAMES, path)));
    }
    return seconds(timer);
}

// The same plain loop on `sessions` ExifTools side by side, each taking the
// next item: what the machine itself gives when its cores share the work, with
// nothing of the program around it. The program cannot do better than this.
double side_by_side(const QString &exiftool, int count, int sessions,
                    const std::function<QByteArray(int)> &lines_for)
{
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < sessions; ++k) {
        threads.emplace_back([&] {
            PlainSession session(exiftool);
            for (int i = next++; i < count; i = next++)
                session.run(lines_for(i));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return seconds(timer);
}

double process_read_loop(const QString &exiftool, const QStringList &photos)
{
    const QStringList charset = ExifToolLocator::_filename_charset_args();
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : photos)
        run_exiftool(exiftool, ExifToolReader::run_arguments(0, charset, path));
    return seconds(timer);
}

QString title_of(const char *who, int row, int round)
{
    return QStringLiteral("%1 title %2, round %3").arg(QLatin1String(who)).arg(row).arg(round);
}

double session_write_loop(const QString &exiftool, const QStringList &photos, int round)
{
    QElapsedTimer timer;
    timer.start();
    {
        PlainSession session(exiftool);
        for (int i = 0; i < photos.size(); ++i) {
            session.run(lines_of(SaveArguments::argument_lines(
                title_of("Plain", i, round), QStringLiteral("A description for row %1").arg(i),
                QStringLiteral("bench, photo, row %1").arg(i), photos.at(i))));
        }
    }
    return seconds(timer);
}

// The event loop runs while the window's job works, as it would under a user.
void run_until_idle(TessarinWindow &window)
{
    while (window.pass_running())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Types into each row as a user would, which scrolls the row into view.
void edit_rows(TessarinWindow &window, int round)
{
    for (int i = 0; i < int(window.rows().size()); ++i) {
        const RowWidgets &row = window.ui().table->show_row(i);
        row.title->setPlainText(title_of("Program", i, round));
        row.description->setPlainText(QStringLiteral("A description for row %1").arg(i));
        row.tags->setPlainText(QStringLiteral("bench, photo, row %1").arg(i));
    }
    QCoreApplication::processEvents();
}

// CPU seconds the clock has counted: this thread's, or the whole program's
// (its ExifTool sessions not included).
double cpu_seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The program's own CPU while it saved: what it takes from the cores the
// ExifTool sessions need.
struct OwnCpu {
    double interface_thread = 0;
    double process = 0;
};

double timed_save(TessarinWindow &window, double *stall = nullptr, OwnCpu *cpu = nullptr)
{
    StallMeter meter;
    const double thread_before = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const double process_before = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer timer;
    timer.start();
    window.save_all();
    run_until_idle(window);
    if (stall)
        *stall = std::max(*stall, meter.worst_ms());
    if (cpu) {
        cpu->interface_thread += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_before;
        cpu->process += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_before;
    }
    return seconds(timer);
}

// Adds the files to a new window with this many sessions and waits for the
// rows; gives the seconds and the worst stall of the event loop.
double timed_intake(const QStringList &photos, int sessions, double *stall)
{
    TessarinWindow window;
    window.sessions = sessions;
    window.show();
    QCoreApplication::processEvents();
    while (!window.exiftool_checked())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    StallMeter meter;
    QElapsedTimer timer;
    timer.start();
    window.add_files(photos);
    run_until_idle(window);
    const double taken = seconds(timer);
    *stall = std::max(*stall, meter.worst_ms());
    return taken;
}

// The program's intake pass, the same reads through one plain session, and
// the same reads each in a process of its own.
void bench_intake(const QString &exiftool, const QStringList &photos)
{
    const qlonglong files = photos.size();
    const int sessions = SessionWorkers::default_sessions();
    std::printf("\n1. Intake of %lld photos of 12 MP (%d rounds each, %d sessions by default)\n",
                files, ROUNDS, sessions);
    double plain = 0;
    double plain_side_by_side = 0;
    double program = 0;
    double one_session = 0;
    double stall = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        plain += session_read_loop(exiftool, photos);
        plain_side_by_side += side_by_side(exiftool, photos.size(), sessions, [&](int i) {
            return lines_of(ExifToolReader::run_arguments(0, UTF8_NAMES, photos.at(i)));
        });
        program += timed_intake(photos, sessions, &stall);
        one_session += timed_intake(photos, 1, &stall);
    }
    // One round only: it is the slow side by far.
    const double per_process = ROUNDS * process_read_loop(exiftool, photos);
    print("one read in a plain session", plain / double(ROUNDS * files) * 1000, "ms");
    print("one read in a process of its own", per_process / double(ROUNDS * files) * 1000, "ms");
    print("plain session read loop", plain, "s");
    print("one process per read loop (one round, times rounds)", per_process, "s");
    print("program intake, default sessions", program, "s");
    print("program intake, one session", one_session, "s");
    print("plain sessions side by side, as many", plain_side_by_side, "s");
    print("  ratio to one plain session: the machine's best", plain_side_by_side / plain, "x");
    print_against("ratio program / plain session", program / plain, "x", "<=", 0.65);
    print_against("ratio one session / plain session", one_session / plain, "x", "<=", 1.2);
    print_against("ratio process per read / program", per_process / program, "x", ">=", 10);
    print_against("longest stall of the event loop", stall, "ms", "<=", 50);
}

// Each round is what a user does: add the files, edit every row, save, and
// save again; the plain loop then writes other values over them all.
void bench_save(const QString &exiftool, const QStringList &photos)
{
    const int sessions = SessionWorkers::default_sessions();
    std::printf("\n2. Saving %lld rows (%d rounds each, %d sessions by default)\n",
                qlonglong(photos.size()), ROUNDS, sessions);
    double plain = 0;
    double first = 0;
    double second = 0;
    double one_session = 0;
    double plain_side_by_side = 0;
    double stall = 0;
    OwnCpu cpu;
    // Each configuration saves in a window of its own, right after reading
    // the files, as the plain loop writes right after its start.
    const auto save_round = [&](int sessions, int round, double *first_save, double *second_save,
                                OwnCpu *own) {
        TessarinWindow window;
        window.sessions = sessions;
        window.show();
        window.add_files(photos);
        run_until_idle(window);
        // Each side writes values the files do not hold yet.
        edit_rows(window, round);
        *first_save += timed_save(window, &stall, own);
        if (second_save)
            *second_save += timed_save(window);
    };
    for (int round = 0; round < ROUNDS; ++round) {
        save_round(SessionWorkers::default_sessions(), 2 * round, &first, &second, &cpu);
        save_round(1, 2 * round + 1, &one_session, nullptr, nullptr);
        plain += session_write_loop(exiftool, photos, round);
        plain_side_by_side += side_by_side(exiftool, photos.size(), sessions, [&](int i) {
            return lines_of(SaveArguments::argument_lines(
                title_of("Side", i, round), QStringLiteral("A description for row %1").arg(i),
                QStringLiteral("bench, photo, row %1").arg(i), photos.at(i)));
        });
    }
    print("plain session write loop", plain, "s");
    print("program save, default sessions", first, "s");
    print("program save, one session", one_session, "s");
    print("program save again, no edits", second, "s");
    const double writes = double(ROUNDS * photos.size());
    print("program's own CPU per file saved, all threads", cpu.process / writes * 1000, "ms");
    print("  of which the interface thread", cpu.interface_thread / writes * 1000, "ms");
    print("one write in a plain session", plain / writes * 1000, "ms");
    print("plain sessions side by side, as many", plain_side_by_side, "s");
    print("  ratio to one plain session: the machine's best", plain_side_by_side / plain, "x");
    print_against("ratio program / plain session", first / plain, "x", "<=", 0.65);
    print_against("ratio one session / plain session", one_session / plain, "x", "<=", 1.2);
    print_against("ratio first save / second save", first / second, "x", ">=", 20);
    print_against("longest stall of the event loop", stall, "ms", "<=", 50);
}

void bench_thumbnail(const QString &camera_photo, const QString &plain_photo)
{
    std::printf("\n3. One thumbnail of a 12 MP JPEG (best of 5)\n");
    double embedded = 1e9;
    double decoded = 1e9;
    double full = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const bool embedded_ok = !load_thumbnail(camera_photo).isNull();
        embedded = std::min(embedded, seconds(timer));
        timer.restart();
        const bool decoded_ok = !load_thumbnail(plain_photo).isNull();
        decoded = std::min(decoded, seconds(timer));
        timer.restart();
        const QPixmap big =
            QPixmap(camera_photo)
                .scaled(THUMBNAIL_BOX, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        full = std::min(full, seconds(timer));
        if (!embedded_ok || !decoded_ok || big.isNull())
            std::printf("  (decoding failed)\n");
    }
    print("from the embedded thumbnail", embedded * 1000, "ms");
    print("scaled decode, photo without one", decoded * 1000, "ms");
    print("full-size QPixmap load and scale", full * 1000, "ms");
    print_against("ratio full / embedded", full / embedded, "x", ">=", 20);
}

} // namespace

QStringList make_camera_photos(const QString &folder, const QString &exiftool, int count)
{
    const QImage picture = make_picture();
    const QString plain = QDir(folder).filePath(QStringLiteral("plain.jpg"));
    const QString thumbnail = QDir(folder).filePath(QStringLiteral("thumbnail.jpg"));
    const QString camera = QDir(folder).filePath(QStringLiteral("camera.jpg"));
    picture.save(plain, "JPG", 90);
    picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(thumbnail, "JPG", 90);
    QFile::copy(plain, camera);
    run_exiftool(exiftool, {"-overwrite_original", "-Make=Bench", "-Model=Camera 12",
                            "-ThumbnailImage<=" + thumbnail, camera});
    QStringList photos;
    for (int i = 0; i < count; ++i) {
        photos << QDir(folder).filePath(
            QStringLiteral("photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QFile::copy(camera, photos.last());
    }
    std::printf("Photo file size: %.1f MB\n", QFileInfo(camera).size() / 1e6);
    return photos;
}

void bench_passes(const QString &exiftool, const QStringList &photos)
{
    bench_intake(exiftool, photos);
    bench_save(exiftool, photos);
    const QString folder = QFileInfo(photos.first()).absolutePath();
    bench_thumbnail(QDir(folder).filePath(QStringLiteral("camera.jpg")),
                    QDir(folder).filePath(QStringLiteral("plain.jpg")));
}
