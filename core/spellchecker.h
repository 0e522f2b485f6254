#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class Hunspell;
class QFileSystemWatcher;
class QTimer;

/// A stretch of text that the spelling is checked on.
struct WordSpan {
    int start = 0;
    int length = 0;
    friend bool operator==(const WordSpan &a, const WordSpan &b)
    {
        return a.start == b.start && a.length == b.length;
    }
};

/// The words of a text whose spelling is checked, in order: the words of
/// Unicode's word boundaries made of letters only, with apostrophes inside
/// them ("don't", "rock'n'roll"). Left out: anything with a digit or an
/// underscore in it ("4K", "f2.8", "IMG_0042"), the words of a web or e-mail
/// address or a file name ("www.site.com", "me@mail.org"), and words in
/// capitals only ("NASA", "HDR"), which in tags are nearly always
/// abbreviations or brand names that no dictionary holds.
std::vector<WordSpan> words_to_check(const QString &text);

/// The languages checked when the user chose none, among the installed
/// ones: the system's language (its exact dictionary, else its main one, else
/// any of that language), then American and British English. When none of
/// those is installed, the first installed; empty without languages.
QStringList default_languages(const QStringList &installed, const QString &system_locale);

/// Checks words against Hunspell dictionaries, the user's own words and the
/// words ignored for this run. Several dictionaries are in use at once: a
/// word is right when any of them knows it, and a word in a writing system
/// (script) that none of them covers is not checked at all. Dictionaries are
/// the .aff/.dic pairs found in a list of folders; with none found, spell
/// checking is off and every word passes. The folders are watched, and looked
/// at again when asked (rescan), so that a dictionary added while the program
/// runs is found. A dictionary loads on a worker thread: until the languages
/// asked for are all there the ones in use before stay, and changed() says
/// when the new ones are in. Answers are kept, so that checking the same
/// words again while the user types costs a lookup.
class SpellChecker final : public QObject
{
    Q_OBJECT

public:
    struct Dictionary {
        QString language;
        QString aff_path;
        QString dic_path;
        /// Other names of the same files (de_AT for de_DE): a language asked
        /// for by such a name gets this dictionary.
        QStringList aliases;
        /// Size and time of the .dic, so that a file replaced is read again.
        QString stamp;
    };
    static constexpr int MAX_SUGGESTIONS = 6;

    /// Where dictionaries are looked for: a "dictionaries" folder beside the
    /// program, then (off Windows) the system's Hunspell and MySpell folders.
    static QStringList default_folders();
    /// The pairs in the folders, by language; a language found in two folders
    /// is taken from the first, and names that lead to the same files (links)
    /// make one dictionary, named as its files are.
    static std::vector<Dictionary> find_dictionaries(const QStringList &folders);

    /// The dictionary's Hunspell, made on any thread alongside others made
    /// and dropped elsewhere; the last owner to let go drops it on a worker.
    static std::shared_ptr<Hunspell> load_dictionary(const Dictionary &dictionary);
    /// The writing systems the dictionary's words are in: those of the
    /// letters its .aff gives Hunspell to try (TRY), which every dictionary
    /// lists for its suggestions; without that line, those of its first words.
    static QList<QChar::Script> dictionary_scripts(const Dictionary &dictionary);

    /// Finds the dictionaries; nothing is loaded until languages are set.
    explicit SpellChecker(const QStringList &folders = default_folders(),
                          QObject *parent = nullptr);
    ~SpellChecker() override;

    /// No dictionary was found: spell checking is off.
    bool is_off() const { return m_dictionaries.empty(); }
    /// The installed languages, by name.
    QStringList languages() const;
    /// The languages in use, or loading to be; empty while off.
    QStringList active_languages() const { return m_target; }
    QStringList default_languages() const;
    /// The languages asked for are loaded and words are checked with them.
    bool is_ready() const;

    /// Uses the installed ones of these languages, or the default ones when
    /// the list is empty or names none installed; the dictionaries in use
    /// stay until the new ones are in.
    void set_languages(const QStringList &languages);
    /// The user chose the languages: set them and tell languages_chosen().
    void choose_languages(const QStringList &languages);
    /// Looks in the folders again: a dictionary added is offered, and taken
    /// when it is one of the languages asked for; one replaced is read again.
    void rescan();
    /// Reads the user's own words from the file (UTF-8, one a line) and adds
    /// the words added from now on to it.
    void use_word_list(const QString &path);

    bool is_correct(const QString &word) const;
    /// At most MAX_SUGGESTIONS, from the dictionaries of the word's writing
    /// system, each one's best first.
    QStringList suggestions(const QString &word) const;
    /// The word is right from now on, in this run and the next ones.
    void add_word(const QString &word);
    /// The word passes until the program ends.
    void ignore_word(const QString &word);

signals:
    /// What counts as a misspelling changed: dictionaries came in, or a word
    /// was added or ignored. Editors check their text again.
    void changed();
    /// The user chose languages (not sent for set_languages).
    void languages_chosen(const QStringList &languages);

private:
    struct Loaded;
    /// The installed dictionaries the names lead to, each once, in order.
    QStringList _resolve(const QStringList &languages) const;
    /// Loads what the target lacks, and puts it in use once all is there.
    void _load_target();
    void _install_if_complete();
    void _teach(const QString &word);
    void _watch();

    QStringList m_folders;
    std::vector<Dictionary> m_dictionaries;
    /// What was asked for last; empty: the defaults.
    QStringList m_wanted;
    /// The installed languages that are to be in use.
    QStringList m_target;
    /// In use, in the target's order.
    std::vector<std::shared_ptr<Loaded>> m_active;
    /// Loaded and not yet in use, or in use; by language.
    std::map<QString, std::shared_ptr<Loaded>> m_loaded;
    /// The languages loading now, with the stamp of the files being read.
    std::map<QString, QString> m_loading;
    QFileSystemWatcher *m_watcher;
    /// Gathers the changes a copy into a folder makes into one rescan.
    QTimer *m_rescan_soon;
    mutable QHash<QString, bool> m_known;
    QSet<QString> m_own_words;
    QSet<QString> m_ignored;
    QString m_word_list_path;
};
