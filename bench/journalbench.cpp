#include "journalbench.h"

#include "benchreport.h"
#include "benchrows.h"
#include "stallmeter.h"

#include "app/journal.h"
#include "app/settings.h"
#include "app/tessarinwindow.h"
#include "core/rowlist.h"
#include "core/rowview.h"
#include "metadata/appdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

// A stock photo's row as read: a title, a description and 45 keywords.
RowData read_row(int n)
{
    RowData row;
    row.path = QStringLiteral("/bench/photos/IMG_%1.jpg").arg(n, 5, 10, QLatin1Char('0'));
    row.title = QStringLiteral("Sunrise over the harbour with fishing boats, number %1").arg(n);
    row.description = QStringLiteral("Fishing boats moored in a quiet harbour at sunrise, warm "
                                     "light on the water and the old stone quay; photo %1 of "
                                     "a series taken on the coast in early spring.")
                          .arg(n);
    row.tags = bench_keywords(n, 45).join(QStringLiteral(", "));
    return row;
}

// The same row as the user left it: every field rewritten.
RowList::TextChange edited(int n)
{
    return {n,
            {QStringLiteral("Fishing boats in a calm harbour at dawn, %1").arg(n),
             QStringLiteral("Boats at rest in a stone harbour as the sun rises over the sea, "
                            "the water still and golden; series photo %1.")
                 .arg(n),
             bench_keywords(n + 7, 48).join(QStringLiteral(", "))}};
}

void fill(RowList &rows, int count)
{
    append_bench_rows(rows, count, read_row);
    std::vector<RowList::TextChange> changes;
    changes.reserve(std::size_t(count));
    for (int n = 0; n < count; ++n)
        changes.push_back(edited(n));
    rows.set_texts(changes, QStringLiteral("Import"));
}

// The journal's bytes: the database and its write-ahead log.
qint64 disk_size(const QString &path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

void wait_for(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The median of the samples, in milliseconds.
double median_ms(std::vector<double> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2] * 1000;
}

// One keystroke into a row of the list, handed over on its own when a
// journal is given: seconds.
double keystroke(RowList &rows, Journal *journal, int key)
{
    const int row = (key * 37) % rows.size();
    const QString text = rows.at(row).title + QLatin1Char('x');
    QElapsedTimer timer;
    timer.start();
    rows.set_text(row, RowField::Title, text);
    if (journal)
        journal->flush();
    return seconds(timer);
}

} // namespace

void bench_journal(int count)
{
    std::printf("\n8. The journal of unsaved edits, %d rows that all hold edits\n", count);
    const QString app_dir_before = APP_DIR();
    QTemporaryDir app_dir;
    set_app_dir_override(app_dir.path());
    {
        RowList plain;
        fill(plain, count);
        RowList rows;
        fill(rows, count);
        RowView view(rows);
        Journal journal(journal_file_path());
        quint64 committed = 0;
        QObject::connect(&journal, &Journal::committed,
                         [&committed](quint64 noted) { committed = noted; });
        journal.follow(rows, view);
        wait_for([&] { return committed == journal.noted(); });

        // Each keystroke handed over alone: more than typing ever costs,
        // since a second's keystrokes go over together. The two lists take
        // turns, so that a busy moment of the machine weighs on both.
        constexpr int KEYS = 2000;
        std::vector<double> without;
        std::vector<double> with;
        for (int key = 0; key < KEYS; ++key) {
            without.push_back(keystroke(plain, nullptr, key));
            with.push_back(keystroke(rows, &journal, key));
            // The writer's answers come in between, as they would while typing.
            if (key % 50 == 0)
                QCoreApplication::processEvents();
        }
        const auto mean_ms = [](const std::vector<double> &samples) {
            return std::accumulate(samples.begin(), samples.end(), 0.0) * 1000 /
                   double(samples.size());
        };
        print("keystroke into the list, no journal, mean", mean_ms(without), "ms");
        print_against("keystroke handed to the journal, mean", mean_ms(with), "ms", "<=", 1);
        print("  of which the journal's, medians apart", median_ms(with) - median_ms(without),
              "ms");
        print("keystroke handed to the journal, slowest",
              *std::max_element(with.begin(), with.end()) * 1000, "ms");
        wait_for([&] { return committed == journal.noted(); });
        QElapsedTimer timer;
        rows.remove({count / 2});
        timer.start();
        journal.flush();
        print("hand-over of every row, after a removal", seconds(timer) * 1000, "ms");
        wait_for([&] { return committed == journal.noted(); });

        print("journal on the disk while the session runs",
              double(disk_size(journal_file_path())) / (1024 * 1024), "MB");

        bool ended = false;
        QObject::connect(&journal, &Journal::ended, [&ended] { ended = true; });
        journal.end(SessionEnd::Kept);
        wait_for([&ended] { return ended; });
    }
    print_against("journal on the disk once closed",
                  double(disk_size(journal_file_path())) / (1024 * 1024), "MB", "<=", 50);

    // A start after "Keep for next time": nothing is asked, the rows come
    // back at once and their files are read again behind them.
    QElapsedTimer timer;
    timer.start();
    {
        TessarinWindow window;
        window.show();
        window.start_journal(Journal::DEFAULT_DELAY_MS);
        // From the window shown on: its making is measured with the window's jobs.
        QCoreApplication::processEvents();
        StallMeter stalls;
        wait_for([&] { return !window.rows().empty(); });
        QCoreApplication::processEvents();
        print("start to the first restored rows shown", seconds(timer), "s");
        wait_for([&] { return int(window.rows().size()) >= count - 1; });
        QCoreApplication::processEvents();
        print_against("start to every restored row shown", seconds(timer), "s", "<=", 1);
        print_against("longest stall of the event loop, restore", stalls.worst_ms(), "ms",
                      "<=", 50);
        window.stop_pass();
    }
    set_app_dir_override(app_dir_before);
}
