#include "spellingbench.h"

#include "benchreport.h"

#include "core/spellchecker.h"
#include "widgets/spellhighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// Stock-photo tags, a few of them misspelled as typed in a hurry.
const char *const TAGS[] = {
    "sunset",     "beach",    "ocean",      "waves",    "sand",      "summer",     "holiday",
    "travel",     "vacation", "palm",       "tree",     "sky",       "clouds",     "orange",
    "golden",     "hour",     "silhouette", "horizon",  "coast",     "shore",      "tropical",
    "paradise",   "relaxing", "peaceful",   "nature",   "landscape", "seascape",   "water",
    "reflection", "evening",  "dusk",       "twilight", "scenic",    "beautifull", "colourful",
    "outdoor",    "nobody",   "calm",       "serene",   "tranquil",  "island",     "bay",
    "lagoon",     "seaside",  "wave",       "surf",     "sunlight",  "sunnset",    "warm",
    "light"};

/// A dictionary of the tags' words, for machines without an English one.
QStringList generated_folder(const QTemporaryDir &dir)
{
    QFile aff(dir.filePath("en_US.aff"));
    aff.open(QIODevice::WriteOnly);
    aff.write("SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n");
    QFile dic(dir.filePath("en_US.dic"));
    dic.open(QIODevice::WriteOnly);
    QByteArray words;
    for (const char *tag : TAGS)
        words += QByteArray(tag) + '\n';
    dic.write(QByteArray::number(int(std::size(TAGS))) + '\n' + words);
    return {dir.path()};
}

} // namespace

namespace {

/// Checks the row first and then on many keystrokes, with the languages in use.
void bench_languages(const QStringList &folders, const QStringList &languages, const char *first,
                     const char *again)
{
    SpellChecker checker(folders);
    QEventLoop loaded;
    QObject::connect(&checker, &SpellChecker::changed, &loaded, &QEventLoop::quit);
    checker.set_languages(languages);
    if (!checker.is_ready())
        loaded.exec();

    QStringList tags;
    for (const char *tag : TAGS)
        tags << QString::fromLatin1(tag);
    QTextDocument document(tags.join(", "));
    // Laid out, as an editor's document is.
    document.documentLayout();
    QElapsedTimer timer;
    timer.start();
    auto *highlighter = new SpellHighlighter(checker, &document);
    print(first, seconds(timer) * 1000, "ms");

    // The median of many rounds: what one keystroke costs on a quiet moment.
    std::vector<double> rounds;
    for (int round = 0; round < 51; ++round) {
        timer.restart();
        highlighter->rehighlight();
        rounds.push_back(seconds(timer) * 1000);
    }
    std::nth_element(rounds.begin(), rounds.begin() + rounds.size() / 2, rounds.end());
    print_against(again, rounds[rounds.size() / 2], "ms", "<=", 5);
    // The row holds misspellings: a figure for a text left unchecked is no figure.
    if (!highlighter->misspelled())
        print("misspellings found (expected 2)", 0, "");
}

} // namespace

void bench_spelling()
{
    QTemporaryDir dir;
    QStringList folders = SpellChecker::default_folders();
    if (!SpellChecker(folders).languages().contains("en_US"))
        folders = generated_folder(dir);
    // The defaults of an English system, and a German one's: a dictionary
    // more is a lookup more for each word the others do not know.
    bench_languages(folders, {"en_US", "en_GB"}, "first spell check of one 50-tag row",
                    "spell check of one 50-tag row");
    bench_languages(folders, {"de_DE", "en_US", "en_GB"}, "first spell check, three dictionaries",
                    "spell check, three dictionaries");
}
