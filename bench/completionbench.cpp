#include "completionbench.h"

#include "benchreport.h"

#include "core/rowlist.h"
#include "core/tagindex.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ROWS = 10000;
constexpr int TAGS_PER_ROW = 50;
constexpr int WORDS = 3000;

/// Words of 4 to 10 letters, some of them two words, a few capitalised.
QStringList vocabulary(QRandomGenerator &random)
{
    QStringList words;
    while (words.size() < WORDS) {
        QString word;
        const int length = 4 + int(random.bounded(7));
        for (int i = 0; i < length; ++i)
            word += QChar(u'a' + char16_t(random.bounded(26)));
        if (random.bounded(8) == 0)
            word += QStringLiteral(" view");
        if (random.bounded(10) == 0)
            word[0] = word[0].toUpper();
        if (!words.contains(word))
            words << word;
    }
    return words;
}

/// Rows whose tags follow a long tail, as real keywords do: a few words on
/// most photos, most words on a few.
std::vector<RowData> rows_of(const QStringList &words, QRandomGenerator &random)
{
    std::vector<RowData> rows;
    rows.reserve(ROWS);
    for (int n = 0; n < ROWS; ++n) {
        QStringList tags;
        for (int t = 0; t < TAGS_PER_ROW; ++t) {
            const double u = random.generateDouble();
            tags << words[std::min(WORDS - 1, int(std::pow(u, 3.0) * WORDS))];
        }
        RowData row;
        row.path = QStringLiteral("/photos/%1.jpg").arg(n);
        row.tags = tags.join(QStringLiteral(", "));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

void bench_completion()
{
    QRandomGenerator random(20240611);
    const QStringList words = vocabulary(random);
    const std::vector<RowData> rows = rows_of(words, random);

    QElapsedTimer timer;
    {
        RowList plain;
        timer.start();
        plain.append(rows);
        print("append 10,000 rows, no index", seconds(timer) * 1000, "ms");
    }
    RowList list;
    const TagIndex index(list);
    timer.start();
    list.append(rows);
    print("append 10,000 rows, index following", seconds(timer) * 1000, "ms");
    print("tags in the index", index.size(), "tags");

    // Every prefix of 1, 2 and 3 letters that starts a word, as typed.
    double worst = 0;
    for (int letters = 1; letters <= 3; ++letters) {
        QStringList prefixes;
        for (const QString &word : words)
            prefixes << word.left(letters);
        prefixes.removeDuplicates();
        double total = 0;
        for (const QString &prefix : prefixes) {
            // The best of three runs: a moment the machine spent elsewhere
            // is not the index's cost.
            double ms = 0;
            for (int run = 0; run < 3; ++run) {
                timer.start();
                const QStringList found = index.candidates(prefix, 10, {words.first()});
                const double took = seconds(timer) * 1000;
                ms = run == 0 ? took : std::min(ms, took);
                Q_UNUSED(found);
            }
            total += ms;
            worst = std::max(worst, ms);
        }
        const QByteArray label =
            QStringLiteral("candidates, %1-letter prefix, mean").arg(letters).toUtf8();
        print(label.constData(), total / prefixes.size(), "ms");
    }
    print_against("completion candidates per keystroke (slowest prefix)", worst, "ms", "<=", 10);
}
