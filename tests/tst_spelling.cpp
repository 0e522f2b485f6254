#include "app/settings.h"
#include "core/spellchecker.h"
#include "support/eventwait.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/fieldmarks.h"
#include "widgets/spellhighlighter.h"
#include "widgets/spellingmenu.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QToolTip>

#include <hunspell/hunspell.hxx>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QStringList ENGLISH_WORDS{"hello", "world", "sunset", "over", "the", "sea", "don't", "Paris"};

/// An .aff/.dic pair for the language, written in the encoding named, as
/// Hunspell's own dictionaries are.
void write_dictionary(const QString &folder, const QString &language, const QStringList &words,
                      const char *encoding = "UTF-8",
                      const QString &try_letters = QStringLiteral("esianrtolcdugmfphbywéè'"))
{
    QStringEncoder encode(QByteArray(encoding) == "ISO8859-1" ? QStringConverter::Latin1
                                                              : QStringConverter::Utf8);
    QFile aff(folder + "/" + language + ".aff");
    QVERIFY(aff.open(QIODevice::WriteOnly));
    QString rules = QStringLiteral("SET %1\n").arg(QLatin1String(encoding));
    if (!try_letters.isEmpty())
        rules += QStringLiteral("TRY %1\n").arg(try_letters);
    aff.write(encode(rules));
    QFile dic(folder + "/" + language + ".dic");
    QVERIFY(dic.open(QIODevice::WriteOnly));
    dic.write(encode(QString::number(words.size()) + "\n" + words.join('\n') + "\n"));
}

/// A checker on the folders with its languages loaded.
std::unique_ptr<SpellChecker> ready_checker(const QStringList &folders,
                                            const QStringList &languages = {})
{
    auto checker = std::make_unique<SpellChecker>(folders);
    checker->set_languages(languages);
    wait_until([&] { return checker->is_ready(); });
    return checker;
}

/// Sets the languages and waits until they are in use.
void use_languages(SpellChecker &checker, const QStringList &languages)
{
    checker.set_languages(languages);
    wait_until([&] { return checker.is_ready(); });
}

QStringList words_of(const QString &text)
{
    QStringList words;
    for (const WordSpan &span : words_to_check(text))
        words << text.mid(span.start, span.length);
    return words;
}

/// The spelling underlines of the block, as "start+length".
QStringList underlines(const QTextBlock &block)
{
    QStringList found;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
            range.format.underlineColor() ==
                FieldMarks::underline(FieldMark::Spelling).underlineColor())
            found << QStringLiteral("%1+%2").arg(range.start).arg(range.length);
    }
    return found;
}

QStringList texts_of(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

QAction *action_named(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

/// A point of the editor's viewport over the character at `position`.
QPoint point_at(QPlainTextEdit &edit, int position)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(position);
    return edit.cursorRect(cursor).center() + QPoint(2, 0);
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void words_checked_data();
    void words_checked();
    void default_languages_data();
    void default_languages();

    void finds_dictionaries_and_picks_default();
    void checks_words_and_suggests();
    void right_in_any_dictionary_in_use();
    void scripts_no_dictionary_covers_pass();
    void dictionary_added_while_running_is_found();
    void converts_to_dictionary_encoding();
    void added_words_last_ignored_do_not();
    void off_without_dictionary();
    void dictionaries_come_and_go_on_many_threads();

    void highlighter_marks_and_reports();
    void menu_replaces_through_editor();
    void menu_adds_ignores_and_chooses_language();
    void hidden_editor_checks_when_shown();
    void right_click_and_menu_key_open_it();
    void tooltip_names_the_misspelling();

    void language_setting_round_trip();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_english;
};

void TestSpelling::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_english = m_dir->filePath("english");
    QVERIFY(QDir().mkpath(m_english));
    write_dictionary(m_english, "en_US", ENGLISH_WORDS);
}

void TestSpelling::words_checked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "Sunset over the sea" << QStringList{"Sunset", "over", "the", "sea"};
    QTest::newRow("apostrophes inside")
        << "don't rock’n’roll 'quoted'" << QStringList{"don't", "rock’n’roll", "quoted"};
    QTest::newRow("digits and names")
        << "4K video, f2.8, IMG_0042 (www.site.com) me@mail.org 35mm" << QStringList{"video"};
    QTest::newRow("sentences") << "Dusk. The sea: calm!"
                               << QStringList{"Dusk", "The", "sea", "calm"};
    QTest::newRow("capitals only") << "NASA HDR I A launch" << QStringList{"I", "A", "launch"};
    QTest::newRow("accents and scripts")
        << "café crème, Ζεύς; Москва" << QStringList{"café", "crème", "Ζεύς", "Москва"};
    QTest::newRow("hyphens split") << "black-and-white" << QStringList{"black", "and", "white"};
    QTest::newRow("tags") << "sea,sunset;\nPariss" << QStringList{"sea", "sunset", "Pariss"};
}

void TestSpelling::words_checked()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(words_of(text), words);
}

void TestSpelling::default_languages_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("chosen");
    const QStringList debian{"de_AT", "de_DE", "en_GB", "en_US", "fr", "pt_BR", "pt_PT", "ru_RU"};
    QTest::newRow("system's own, then English")
        << debian << "ru_RU" << QStringList{"ru_RU", "en_US", "en_GB"};
    QTest::newRow("exact region") << debian << "de_AT" << QStringList{"de_AT", "en_US", "en_GB"};
    QTest::newRow("main region") << debian << "de_CH" << QStringList{"de_DE", "en_US", "en_GB"};
    QTest::newRow("language alone") << debian << "fr_CA" << QStringList{"fr", "en_US", "en_GB"};
    QTest::newRow("any region") << QStringList{"en_US", "pt_BR"} << "pt_AO"
                                << QStringList{"pt_BR", "en_US"};
    QTest::newRow("British system") << debian << "en_GB" << QStringList{"en_GB", "en_US"};
    QTest::newRow("no language") << debian << "C" << QStringList{"en_US", "en_GB"};
    QTest::newRow("no match, no English") << QStringList{"fr", "ru_RU"} << "C" << QStringList{"fr"};
    QTest::newRow("none") << QStringList{} << "de_DE" << QStringList{};
}

void TestSpelling::default_languages()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, system);
    QFETCH(QStringList, chosen);
    QCOMPARE(::default_languages(installed, system), chosen);
}

void TestSpelling::finds_dictionaries_and_picks_default()
{
    // A second folder: a language found first in the first folder stays
    // from there, a .dic without its .aff is no dictionary, and names linked
    // to the same files (as Debian links de_AT to de_DE) make one.
    const QString more = m_dir->filePath("more");
    QVERIFY(QDir().mkpath(more));
    write_dictionary(more, "en_US", {"other"});
    write_dictionary(more, "de_DE", {"Hallo", "Welt"});
    write_dictionary(more, "en_GB", {"colour"});
    for (const char *ending : {".aff", ".dic"})
        QVERIFY(QFile::link(more + "/de_DE" + ending, more + "/de_AT" + ending));
    QFile lone(more + "/fr_FR.dic");
    QVERIFY(lone.open(QIODevice::WriteOnly));

    const auto found = SpellChecker::find_dictionaries({m_english, more});
    QStringList seen;
    for (const SpellChecker::Dictionary &dictionary : found)
        seen << dictionary.language + ":" + QFileInfo(dictionary.dic_path).dir().dirName() + ":" +
                    dictionary.aliases.join('+');
    QCOMPARE(seen, (QStringList{"de_DE:more:de_AT", "en_GB:more:", "en_US:english:"}));

    // By default English, American and British, whatever else the system
    // speaks (German is among the defaults only on a German system).
    auto checker = ready_checker({m_english, more});
    QVERIFY(checker->active_languages().contains("en_US"));
    QVERIFY(checker->active_languages().contains("en_GB"));
    QVERIFY(checker->is_correct("hello"));
    QVERIFY(checker->is_correct("colour"));

    // A linked name asks for the dictionary it links to.
    use_languages(*checker, {"de_AT"});
    QCOMPARE(checker->active_languages(), QStringList{"de_DE"});
    QVERIFY(!checker->is_correct("hello"));
    QVERIFY(checker->is_correct("Welt"));

    // A language no longer installed falls back to the defaults.
    use_languages(*checker, {"xx_XX"});
    QCOMPARE(checker->active_languages(), checker->default_languages());
}

void TestSpelling::checks_words_and_suggests()
{
    auto checker = ready_checker({m_english});
    for (const char *right : {"hello", "Hello", "HELLO", "don't", "don’t", "Paris"})
        QVERIFY2(checker->is_correct(right), right);
    for (const char *wrong : {"helo", "paris", "wrld", "dont"})
        QVERIFY2(!checker->is_correct(wrong), wrong);
    // Asked twice, from the cache: the same answer.
    QVERIFY(!checker->is_correct("helo"));

    QVERIFY(checker->suggestions("helo").contains("hello"));
    QVERIFY(checker->suggestions("wrld").contains("world"));
    QVERIFY(checker->suggestions("zzzzzzzzq").size() <= SpellChecker::MAX_SUGGESTIONS);
}

void TestSpelling::right_in_any_dictionary_in_use()
{
    // American and British spellings: each right in its own dictionary, both
    // right while both are in use, and neither of the two knows a typing slip.
    const QString gb = m_dir->filePath("gb");
    QVERIFY(QDir().mkpath(gb));
    write_dictionary(m_english, "en_US", ENGLISH_WORDS + QStringList{"color", "harbor"});
    write_dictionary(gb, "en_GB", {"colour", "harbour", "grey"});
    auto checker = ready_checker({m_english, gb}, {"en_US"});
    QVERIFY(checker->is_correct("color"));
    QVERIFY(!checker->is_correct("colour"));

    use_languages(*checker, {"en_US", "en_GB"});
    for (const char *right : {"color", "colour", "harbor", "Harbour", "grey", "sunset"})
        QVERIFY2(checker->is_correct(right), right);
    for (const char *wrong : {"colr", "harbur"})
        QVERIFY2(!checker->is_correct(wrong), wrong);
    // Suggestions come from both.
    const QStringList offered = checker->suggestions("colro");
    QVERIFY(offered.contains("color") && offered.contains("colour"));

    // British alone: the American spelling is the slip now.
    use_languages(*checker, {"en_GB"});
    QVERIFY(!checker->is_correct("color"));
    QVERIFY(checker->is_correct("colour"));
}

void TestSpelling::scripts_no_dictionary_covers_pass()
{
    const QString ru = m_dir->filePath("ru");
    QVERIFY(QDir().mkpath(ru));
    write_dictionary(ru, "ru_RU", {"Москва", "гавань"}, "UTF-8",
                     QStringLiteral("оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё"));
    // A dictionary without letters to try is known by its words.
    write_dictionary(ru, "el_GR", {"θάλασσα", "ήλιος"}, "UTF-8", QString());
    const auto found = SpellChecker::find_dictionaries({m_english, ru});
    QCOMPARE(found.size(), std::size_t(3));
    QCOMPARE(SpellChecker::dictionary_scripts(found[0]), QList<QChar::Script>{QChar::Script_Greek});
    QCOMPARE(SpellChecker::dictionary_scripts(found[1]), QList<QChar::Script>{QChar::Script_Latin});
    QCOMPARE(SpellChecker::dictionary_scripts(found[2]),
             QList<QChar::Script>{QChar::Script_Cyrillic});

    // English alone judges no Cyrillic or Greek word, right or wrong.
    auto checker = ready_checker({m_english, ru}, {"en_US"});
    for (const char *passes : {"Москва", "Мсква", "гаванъ", "θάλσσα"})
        QVERIFY2(checker->is_correct(QString::fromUtf8(passes)), passes);
    QVERIFY(!checker->is_correct("wrld"));

    // With Russian too, Cyrillic words are checked, and Latin ones still are.
    use_languages(*checker, {"en_US", "ru_RU"});
    QVERIFY(checker->is_correct(QStringLiteral("Москва")));
    QVERIFY(!checker->is_correct(QStringLiteral("Мсква")));
    QVERIFY(checker->is_correct(QStringLiteral("θάλσσα")));
    QVERIFY(!checker->is_correct("wrld"));
    QVERIFY(checker->suggestions(QStringLiteral("Мсква")).contains(QStringLiteral("Москва")));

    // Underlined in an editor: the Latin slip only.
    QTextDocument document;
    document.documentLayout();
    use_languages(*checker, {"en_US"});
    new SpellHighlighter(*checker, &document);
    document.setPlainText(QStringLiteral("Москва гаванъ wrld"));
    QCOMPARE(underlines(document.firstBlock()), QStringList{"14+4"});
}

void TestSpelling::dictionary_added_while_running_is_found()
{
    // German is asked for before it is installed: English stands in.
    auto checker = ready_checker({m_english}, {"de_DE", "en_US"});
    QCOMPARE(checker->active_languages(), QStringList{"en_US"});
    QVERIFY(!checker->is_correct("Hafen"));
    QTextDocument document;
    document.documentLayout();
    auto *highlighter = new SpellHighlighter(*checker, &document);
    QObject::connect(checker.get(), &SpellChecker::changed, highlighter,
                     &SpellHighlighter::recheck);
    document.setPlainText("Hafen sunset");
    QVERIFY(highlighter->misspelled());

    // Put into the watched folder, it is taken without a restart.
    write_dictionary(m_english, "de_DE", {"Hafen", "Kran"});
    wait_until([&] { return checker->is_correct("Hafen"); });
    QCOMPARE(checker->active_languages(), (QStringList{"de_DE", "en_US"}));
    QVERIFY(checker->is_correct("sunset"));
    QVERIFY(!checker->is_correct("Hafn"));
    QVERIFY(!highlighter->misspelled());

    // A folder made after the start (the one beside the program) is looked
    // at when the language choice opens.
    const QString later = m_dir->filePath("later");
    SpellChecker beside({later, m_english});
    use_languages(beside, {});
    QVERIFY(!beside.languages().contains("fr_FR"));
    QVERIFY(QDir().mkpath(later));
    write_dictionary(later, "fr_FR", {"port"});
    CounterPlainTextEdit edit("chars", 50, "hello");
    SpellingMenu *spelling = SpellingMenu::attach(&edit, &beside);
    std::unique_ptr<QMenu> menu(spelling->menu_at(point_at(edit, 1)));
    QAction *submenu = action_named(menu.get(), "Spelling languages");
    QVERIFY(submenu && submenu->menu());
    QVERIFY(texts_of(submenu->menu()->actions()).join('|').contains("fr_FR (French, France)"));
}

void TestSpelling::converts_to_dictionary_encoding()
{
    // A Latin-1 dictionary: a word with an accent is found only when it is
    // given in the dictionary's own bytes, and suggestions come back decoded.
    const QString latin = m_dir->filePath("latin");
    QVERIFY(QDir().mkpath(latin));
    write_dictionary(latin, "fr_FR", {"café", "crème", "été"}, "ISO8859-1");
    auto checker = ready_checker({latin});
    QVERIFY(checker->is_correct("café"));
    QVERIFY(checker->is_correct("été"));
    QVERIFY(!checker->is_correct("cafe"));
    QVERIFY(checker->suggestions("cafè").contains("café"));
    // A Latin word with letters Latin-1 has not is in no Latin-1 dictionary.
    QVERIFY(!checker->is_correct(QStringLiteral("Dvořák")));
}

void TestSpelling::added_words_last_ignored_do_not()
{
    const QString list = m_dir->filePath("words.txt");
    {
        auto checker = ready_checker({m_english});
        checker->use_word_list(list);
        QSignalSpy changed(checker.get(), &SpellChecker::changed);
        QVERIFY(!checker->is_correct("tessarin"));
        checker->add_word("tessarin");
        checker->add_word("tessarin");
        checker->ignore_word("zorblat");
        QCOMPARE(changed.count(), 2);
        QVERIFY(checker->is_correct("tessarin"));
        QVERIFY(checker->is_correct("Tessarin"));
        QVERIFY(checker->is_correct("zorblat"));
        QVERIFY(checker->suggestions("tesarin").contains("tessarin"));
    }
    QCOMPARE(QString::fromUtf8(bytes_of(list)), QStringLiteral("tessarin\n"));

    // The next run reads the list, loaded before or after the dictionary.
    auto before = std::make_unique<SpellChecker>(QStringList{m_english});
    before->use_word_list(list);
    before->set_languages({});
    wait_until([&] { return before->is_ready(); });
    auto after = ready_checker({m_english});
    after->use_word_list(list);
    for (SpellChecker *checker : {before.get(), after.get()}) {
        QVERIFY(checker->is_correct("tessarin"));
        QVERIFY(checker->is_correct("Tessarin"));
        QVERIFY(!checker->is_correct("zorblat"));
    }
}

void TestSpelling::dictionaries_come_and_go_on_many_threads()
{
    // Hunspell keeps one letter-case table for all its instances: made and
    // dropped on several threads at once, unguarded, it is freed twice or
    // leaked. The sanitizer build tells either; a plain build may only crash.
    const std::vector<SpellChecker::Dictionary> found =
        SpellChecker::find_dictionaries({m_english});
    QCOMPARE(found.size(), std::size_t(1));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const std::shared_ptr<Hunspell> hunspell = SpellChecker::load_dictionary(found[0]);
                if (!hunspell->spell(std::string("sunset")) ||
                    hunspell->spell(std::string("snuset")))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(-1));
    QCOMPARE(wrong.load(), 0);
}

void TestSpelling::off_without_dictionary()
{
    const QString empty = m_dir->filePath("empty");
    QVERIFY(QDir().mkpath(empty));
    SpellChecker checker({empty, m_dir->filePath("missing")});
    checker.set_languages({"en_US"});
    QVERIFY(checker.is_off());
    QVERIFY(checker.active_languages().isEmpty());
    QVERIFY(checker.is_correct("qwxzv"));

    CounterPlainTextEdit edit("chars", 200, "qwxzv");
    edit.show();
    SpellingMenu *spelling = SpellingMenu::attach(&edit, &checker);
    QVERIFY(!spelling->highlighter()->misspelled());
    std::unique_ptr<QMenu> menu(spelling->menu_at(point_at(edit, 1)));
    const QStringList texts = texts_of(menu->actions());
    QVERIFY(!texts.contains("Add to dictionary"));
    QAction *off = action_named(menu.get(), "Spell checking is off: no dictionary installed");
    QVERIFY(off);
    QVERIFY(!off->isEnabled());
}

void TestSpelling::highlighter_marks_and_reports()
{
    auto checker = ready_checker({m_english});
    QTextDocument document;
    // A document tells of changes once laid out, as an editor's is.
    document.documentLayout();
    auto *highlighter = new SpellHighlighter(*checker, &document);
    QSignalSpy reports(highlighter, &SpellHighlighter::misspelled_changed);

    document.setPlainText("hello wrld 4K NASA\nsunset ovr");
    QCOMPARE(underlines(document.firstBlock()), QStringList{"6+4"});
    QCOMPARE(underlines(document.lastBlock()), QStringList{"7+3"});
    QVERIFY(highlighter->misspelled());
    QCOMPARE(reports.count(), 1);

    // One line mended, the other still wrong: still misspelled.
    QTextCursor cursor(document.firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText("hello world");
    QVERIFY(underlines(document.firstBlock()).isEmpty());
    QVERIFY(highlighter->misspelled());
    QCOMPARE(reports.count(), 1);

    // The wrong line removed: nothing left.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QVERIFY(!highlighter->misspelled());
    QCOMPARE(reports.count(), 2);
    QCOMPARE(reports.last().first().toBool(), false);
}

void TestSpelling::menu_replaces_through_editor()
{
    auto checker = ready_checker({m_english});
    // The suggestion would take the title past its limit of 10: the editor
    // cuts it as it cuts typing.
    CounterPlainTextEdit edit("chars", 10, "hello wrld");
    edit.resize(300, 80);
    edit.show();
    SpellingMenu *spelling = SpellingMenu::attach(&edit, checker.get());
    // The misspelling is the editor's mark, underlined, never its counter's.
    QVERIFY(edit.marks().testFlag(FieldMark::Spelling));
    QVERIFY(!edit.marked());
    QVERIFY(FieldMarks::counter_key(edit.marks()) != "spelling");

    std::unique_ptr<QMenu> menu(spelling->menu_at(point_at(edit, 7)));
    const QStringList texts = texts_of(menu->actions());
    const qsizetype add = texts.indexOf("Add to dictionary");
    QCOMPARE(texts.first(), QStringLiteral("world"));
    QVERIFY(add > 0);
    QCOMPARE(texts.mid(add, 3), (QStringList{"Add to dictionary", "Ignore", "|"}));
    QVERIFY(texts.contains("Spelling languages"));
    // The editor's own entries follow.
    QVERIFY(texts.indexOf("Spelling languages") > add + 3);

    action_named(menu.get(), "world")->trigger();
    QCOMPARE(edit.text(), QStringLiteral("hello worl"));
    QCOMPARE(edit.counter()->text(), QStringLiteral("10/10"));

    // A right click on a known word adds nothing of the spelling's.
    std::unique_ptr<QMenu> known(spelling->menu_at(point_at(edit, 1)));
    QVERIFY(!texts_of(known->actions()).contains("Add to dictionary"));

    // A menu opened before the text changed leaves the new text alone.
    edit.set_max_value(200);
    edit.setPlainText("sunset wrld");
    std::unique_ptr<QMenu> stale(spelling->menu_at(point_at(edit, 8)));
    edit.setPlainText("sunset ovrr");
    action_named(stale.get(), "world")->trigger();
    QCOMPARE(edit.text(), QStringLiteral("sunset ovrr"));

    // Within the limit the change is one step of the editor's undo.
    std::unique_ptr<QMenu> fresh(spelling->menu_at(point_at(edit, 8)));
    action_named(fresh.get(), "over")->trigger();
    QCOMPARE(edit.text(), QStringLiteral("sunset over"));
    edit.undo();
    QCOMPARE(edit.text(), QStringLiteral("sunset ovrr"));
}

void TestSpelling::menu_adds_ignores_and_chooses_language()
{
    const QString more = m_dir->filePath("more");
    QVERIFY(QDir().mkpath(more));
    write_dictionary(more, "de_DE", {"Hallo"});
    auto checker = ready_checker({m_english, more});
    checker->use_word_list(m_dir->filePath("words.txt"));

    CounterPlainTextEdit edit("tags", 50, "hello, zorblat, quux");
    edit.resize(300, 80);
    edit.show();
    SpellingMenu *spelling = SpellingMenu::attach(&edit, checker.get());
    QCOMPARE(underlines(edit.document()->firstBlock()), (QStringList{"7+7", "16+4"}));

    // Neither menu entry changes the text: the editors are checked again.
    QSignalSpy typed(&edit, &QPlainTextEdit::textChanged);
    std::unique_ptr<QMenu> menu(spelling->menu_at(point_at(edit, 9)));
    action_named(menu.get(), "Add to dictionary")->trigger();
    QCOMPARE(underlines(edit.document()->firstBlock()), QStringList{"16+4"});
    menu.reset(spelling->menu_at(point_at(edit, 17)));
    action_named(menu.get(), "Ignore")->trigger();
    QVERIFY(underlines(edit.document()->firstBlock()).isEmpty());
    QVERIFY(!spelling->highlighter()->misspelled());
    QVERIFY(!edit.marked());
    QCOMPARE(typed.count(), 0);

    QVERIFY(!edit.marks().testFlag(FieldMark::Spelling));
    QCOMPARE(typed.count(), 0);

    // Languages are checked on and off, one at least staying on.
    menu.reset(spelling->menu_at(point_at(edit, 2)));
    QAction *submenu = action_named(menu.get(), "Spelling languages");
    QVERIFY(submenu && submenu->menu());
    QList<QAction *> languages = submenu->menu()->actions();
    QCOMPARE(languages.size(), 5);
    QVERIFY(languages[0]->text().startsWith("de_DE"));
    QVERIFY(languages[1]->text().startsWith("en_US"));
    QVERIFY(!languages[0]->isChecked());
    QVERIFY(languages[1]->isChecked());
    QVERIFY(!languages[1]->isEnabled());
    QSignalSpy chosen(checker.get(), &SpellChecker::languages_chosen);
    languages[0]->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().first().toStringList(), (QStringList{"en_US", "de_DE"}));
    wait_until([&] { return checker->is_ready(); });
    QVERIFY(checker->is_correct("Hallo") && checker->is_correct("hello"));

    menu.reset(spelling->menu_at(point_at(edit, 2)));
    languages = action_named(menu.get(), "Spelling languages")->menu()->actions();
    QVERIFY(languages[0]->isChecked() && languages[1]->isChecked() && languages[1]->isEnabled());
    languages[1]->trigger();
    QCOMPARE(chosen.last().first().toStringList(), QStringList{"de_DE"});
    // German knows no "hello"; the word added and the one ignored still pass.
    wait_until([&] { return !underlines(edit.document()->firstBlock()).isEmpty(); });
    QCOMPARE(checker->active_languages(), QStringList{"de_DE"});
    QCOMPARE(underlines(edit.document()->firstBlock()), QStringList{"0+5"});
}

void TestSpelling::hidden_editor_checks_when_shown()
{
    auto checker = ready_checker({m_english});
    QWidget window;
    auto *edit = new CounterPlainTextEdit("chars", 200, "sunset ovr", &window);
    SpellingMenu *spelling = SpellingMenu::attach(edit, checker.get());
    window.show();
    edit->hide();
    QVERIFY(spelling->highlighter()->misspelled());

    // While hidden, a row editor is not checked again...
    checker->add_word("ovr");
    QCOMPARE(underlines(edit->document()->firstBlock()), QStringList{"7+3"});
    // ...until it shows.
    edit->show();
    QVERIFY(underlines(edit->document()->firstBlock()).isEmpty());
    QVERIFY(!spelling->highlighter()->misspelled());
}

void TestSpelling::right_click_and_menu_key_open_it()
{
    auto checker = ready_checker({m_english});
    CounterPlainTextEdit edit("chars", 200, "hello wrld");
    edit.show();
    SpellingMenu::attach(&edit, checker.get());
    const QPoint over_wrong = point_at(edit, 8);

    const auto open_menu = [&](QWidget *target, QContextMenuEvent::Reason reason,
                               const QPoint &pos) {
        QContextMenuEvent event(reason, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const QStringList texts = menu ? texts_of(menu->actions()) : QStringList();
        if (menu)
            menu->close();
        return texts;
    };
    QVERIFY(open_menu(edit.viewport(), QContextMenuEvent::Mouse, over_wrong)
                .contains("Add to dictionary"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(8);
    edit.setTextCursor(cursor);
    // The menu key asks the editor itself, at the text cursor.
    const QPoint at_cursor = edit.viewport()->mapTo(&edit, edit.cursorRect().center());
    QVERIFY(open_menu(&edit, QContextMenuEvent::Keyboard, at_cursor).contains("Add to dictionary"));

    // A read-only editor (a row being saved, or not read) keeps its own menu.
    edit.setReadOnly(true);
    const QStringList own = open_menu(edit.viewport(), QContextMenuEvent::Mouse, over_wrong);
    QVERIFY(!own.isEmpty());
    QVERIFY(!own.contains("Spelling languages"));
}

void TestSpelling::tooltip_names_the_misspelling()
{
    auto checker = ready_checker({m_english});
    CounterPlainTextEdit edit("chars", 200, "hello wrld");
    edit.resize(300, 80);
    edit.show();
    SpellingMenu::attach(&edit, checker.get());
    edit.set_row_marks("The editor's own", {});
    const auto tip_at = [&](int position) {
        QToolTip::hideText();
        const QPoint at = point_at(edit, position);
        QHelpEvent help(QEvent::ToolTip, at, edit.viewport()->mapToGlobal(at));
        QApplication::sendEvent(edit.viewport(), &help);
        return QToolTip::text();
    };
    QCOMPARE(tip_at(8), FieldMarks::note(FieldMark::Spelling,
                                         "\u201cwrld\u201d is in none of the dictionaries in use "
                                         "(en_US). Right-click it for suggestions, to add it to "
                                         "the dictionary or to ignore it."));
    // Over a right word, the editor's own.
    QCOMPARE(tip_at(2), QStringLiteral("The editor's own"));
}

void TestSpelling::language_setting_round_trip()
{
    const Settings initial = initial_settings();
    QVERIFY(!settings_text(initial).contains("spelling_languages"));

    Settings chosen = initial;
    chosen.spelling_languages = QStringList{"de_DE", "en_GB"};
    const QString text = settings_text(chosen);
    QVERIFY(text.contains("\"spelling_languages\": [\"de_DE\", \"en_GB\"]"));
    QCOMPARE(parse_settings(text.toUtf8(), initial).spelling_languages,
             (QStringList{"de_DE", "en_GB"}));

    // What is no name is left out; no list at all: the defaults.
    QString odd = text;
    odd.replace("\"de_DE\"", "42");
    QCOMPARE(parse_settings(odd.toUtf8(), initial).spelling_languages, QStringList{"en_GB"});
    odd.replace("[42, \"en_GB\"]", "\"en_GB\"");
    QVERIFY(parse_settings(odd.toUtf8(), initial).spelling_languages.isEmpty());
}

QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
