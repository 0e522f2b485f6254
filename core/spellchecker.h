#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>
#include <vector>

class Hunspell;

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

/// The language checked when the user chose none: American English, else any
/// English, else the first; empty without languages.
QString default_language(const QStringList &languages);

/// Checks words against a Hunspell dictionary, the user's own words and the
/// words ignored for this run. Dictionaries are the .aff/.dic pairs found in
/// a list of folders; with none found, spell checking is off and every word
/// passes. A dictionary loads on a worker thread: until it is there every word
/// passes, and changed() says when it is. Answers are kept, so that checking
/// the same words again while the user types costs a lookup.
class SpellChecker final : public QObject
{
    Q_OBJECT

public:
    struct Dictionary {
        QString language;
        QString aff_path;
        QString dic_path;
    };
    static constexpr int MAX_SUGGESTIONS = 6;

    /// Where dictionaries are looked for: a "dictionaries" folder beside the
    /// program, then (off Windows) the system's Hunspell and MySpell folders.
    static QStringList default_folders();
    /// The pairs in the folders, by language; a language found in two folders
    /// is taken from the first.
    static std::vector<Dictionary> find_dictionaries(const QStringList &folders);

    /// The dictionary's Hunspell, made on any thread alongside others made
    /// and dropped elsewhere; the last owner to let go drops it on a worker.
    static std::shared_ptr<Hunspell> load_dictionary(const Dictionary &dictionary);

    /// Finds the dictionaries; nothing is loaded until a language is set.
    explicit SpellChecker(const QStringList &folders = default_folders(),
                          QObject *parent = nullptr);
    ~SpellChecker() override;

    /// No dictionary was found: spell checking is off.
    bool is_off() const { return m_dictionaries.empty(); }
    QStringList languages() const;
    /// The language of the dictionary in use or loading; empty while off.
    QString language() const { return m_language; }
    QString default_language() const { return ::default_language(languages()); }
    /// The dictionary of the language is loaded and words are checked.
    bool is_ready() const { return bool(m_hunspell); }

    /// Loads the language's dictionary, or the default one when it is empty
    /// or not installed; the dictionary in use stays until the new one is in.
    void set_language(const QString &language);
    /// The user chose the language: set it and tell language_chosen().
    void choose_language(const QString &language);
    /// Reads the user's own words from the file (UTF-8, one a line) and adds
    /// the words added from now on to it.
    void use_word_list(const QString &path);

    bool is_correct(const QString &word) const;
    /// At most MAX_SUGGESTIONS, the dictionary's best first.
    QStringList suggestions(const QString &word) const;
    /// The word is right from now on, in this run and the next ones.
    void add_word(const QString &word);
    /// The word passes until the program ends.
    void ignore_word(const QString &word);

signals:
    /// What counts as a misspelling changed: a dictionary came in, or a word
    /// was added or ignored. Editors check their text again.
    void changed();
    /// The user chose a language (not sent for set_language).
    void language_chosen(const QString &language);

private:
    void _install(std::shared_ptr<Hunspell> hunspell, const QString &language);
    /// The word in the dictionary's own encoding; false when it has no
    /// letters for it.
    bool _encode(const QString &word, std::string &out) const;
    void _teach(const QString &word);

    std::vector<Dictionary> m_dictionaries;
    QString m_language;
    std::shared_ptr<Hunspell> m_hunspell;
    /// Counts the loads asked for, so that only the last one asked is installed.
    int m_loads = 0;
    bool m_utf8 = true;
    mutable QStringEncoder m_encoder;
    mutable QStringDecoder m_decoder;
    mutable QHash<QString, bool> m_known;
    QSet<QString> m_own_words;
    QSet<QString> m_ignored;
    QString m_word_list_path;
};
