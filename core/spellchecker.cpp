#include "core/spellchecker.h"

#include "metadata/appdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <hunspell/hunspell.hxx>

#include <map>

namespace {

const QChar TYPOGRAPHIC_APOSTROPHE(0x2019);

// Hunspell's instances share one table of letter cases, which each makes and
// drops through a count kept without a lock: two instances made or dropped at
// once on different threads can free the table under a third, or free it
// twice. Every instance is made and dropped under this lock.
QMutex &hunspell_lifetimes()
{
    static QMutex lock;
    return lock;
}

bool is_apostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == TYPOGRAPHIC_APOSTROPHE;
}

/// Letters (with their combining marks) and apostrophes only, and not in
/// capitals only.
bool worth_checking(QStringView word)
{
    bool lower = false;
    int letters = 0;
    for (const QChar c : word) {
        if (c.isLetter()) {
            ++letters;
            lower = lower || !c.isUpper();
        } else if (!c.isMark() && !is_apostrophe(c)) {
            return false;
        }
    }
    return letters > 0 && (lower || letters == 1);
}

/// Characters that join words into a name no dictionary holds: a web or
/// e-mail address, a file name or a path.
bool joins_a_name(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('@') || c == QLatin1Char('/') ||
           c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char(':');
}

/// The word is joined to a letter or digit on either side by such characters
/// ("www.site.com", "me@mail.org"); a full stop or colon before a space ends
/// a sentence or a clause instead.
bool inside_a_name(const QString &text, qsizetype start, qsizetype end)
{
    qsizetype after = end;
    while (after < text.size() && joins_a_name(text[after]))
        ++after;
    if (after > end && after < text.size() && text[after].isLetterOrNumber())
        return true;
    qsizetype before = start;
    while (before > 0 && joins_a_name(text[before - 1]))
        --before;
    return before < start && before > 0 && text[before - 1].isLetterOrNumber();
}

/// Dictionaries write the straight apostrophe; the typographic one that
/// word processors put in is the same letter to the reader.
QString plain_apostrophes(QString word)
{
    return word.replace(TYPOGRAPHIC_APOSTROPHE, QLatin1Char('\''));
}

/// Hunspell's names of its encodings ("ISO8859-2", "microsoft-cp1251") as
/// the converters know them.
QByteArray converter_name(const std::string &hunspell_name)
{
    QByteArray name = QByteArray::fromStdString(hunspell_name).trimmed();
    if (name.startsWith("ISO8859-"))
        name.insert(3, '-');
    else if (name.compare("microsoft-cp1251", Qt::CaseInsensitive) == 0)
        name = "windows-1251";
    else if (name.startsWith("TIS620"))
        name = "TIS-620";
    return name;
}

QByteArray file_name_for_hunspell(const QString &path)
{
#ifdef Q_OS_WIN
    // Hunspell opens a path with this prefix as UTF-8, whatever the code page.
    return "\\\\?\\" + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

} // namespace

std::vector<WordSpan> words_to_check(const QString &text)
{
    std::vector<WordSpan> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (worth_checking(QStringView(text).mid(start, end - start)) &&
            !inside_a_name(text, start, end))
            words.push_back({int(start), int(end - start)});
        start = end;
    }
    return words;
}

QString default_language(const QStringList &languages)
{
    if (languages.contains(QLatin1String("en_US")))
        return QStringLiteral("en_US");
    for (const QString &language : languages) {
        if (language.startsWith(QLatin1String("en_")) || language == QLatin1String("en"))
            return language;
    }
    return languages.isEmpty() ? QString() : languages.first();
}

QStringList SpellChecker::default_folders()
{
    QStringList folders{QDir(APP_DIR()).filePath(QStringLiteral("dictionaries"))};
#ifndef Q_OS_WIN
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts")
            << QStringLiteral("/usr/share/myspell");
#endif
    return folders;
}

std::vector<SpellChecker::Dictionary> SpellChecker::find_dictionaries(const QStringList &folders)
{
    std::map<QString, Dictionary> found;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList dics = dir.entryList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
        for (const QString &dic : dics) {
            const QString language = QFileInfo(dic).completeBaseName();
            const QString aff = dir.filePath(language + QStringLiteral(".aff"));
            if (found.count(language) || !QFileInfo(aff).isFile())
                continue;
            found[language] = {language, aff, dir.filePath(dic)};
        }
    }
    std::vector<Dictionary> dictionaries;
    for (auto &[language, dictionary] : found)
        dictionaries.push_back(std::move(dictionary));
    return dictionaries;
}

SpellChecker::SpellChecker(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , m_dictionaries(find_dictionaries(folders))
{}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::languages() const
{
    QStringList list;
    for (const Dictionary &dictionary : m_dictionaries)
        list << dictionary.language;
    return list;
}

void SpellChecker::set_language(const QString &language)
{
    const QStringList installed = languages();
    const QString chosen = installed.contains(language) ? language : default_language();
    if (chosen.isEmpty() || (chosen == m_language && (m_hunspell || m_loads > 0)))
        return;
    m_language = chosen;
    const Dictionary &dictionary = m_dictionaries[std::size_t(installed.indexOf(chosen))];
    // Reading a large dictionary takes a tenth of a second or more: it must
    // not hold up the window, and typing goes on unchecked meanwhile.
    const int load = ++m_loads;
    using Loaded = std::shared_ptr<Hunspell>;
    auto *watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher, load, chosen] {
        watcher->deleteLater();
        if (load == m_loads)
            _install(watcher->result(), chosen);
    });
    watcher->setFuture(QtConcurrent::run([dictionary] { return load_dictionary(dictionary); }));
}

std::shared_ptr<Hunspell> SpellChecker::load_dictionary(const Dictionary &dictionary)
{
    const QByteArray aff = file_name_for_hunspell(dictionary.aff_path);
    const QByteArray dic = file_name_for_hunspell(dictionary.dic_path);
    Hunspell *loaded = nullptr;
    {
        const QMutexLocker lock(&hunspell_lifetimes());
        loaded = new Hunspell(aff.constData(), dic.constData());
    }
    return std::shared_ptr<Hunspell>(loaded, [](Hunspell *hunspell) {
        const auto drop = [hunspell] {
            const QMutexLocker lock(&hunspell_lifetimes());
            delete hunspell;
        };
        // A load in progress holds the lock for as long as reading its
        // dictionary takes: the window's thread does not wait for it.
        if (QThreadPool *pool = QThreadPool::globalInstance())
            pool->start(drop);
        else
            drop();
    });
}

void SpellChecker::choose_language(const QString &language)
{
    set_language(language);
    emit language_chosen(m_language);
}

void SpellChecker::_install(std::shared_ptr<Hunspell> hunspell, const QString &language)
{
    m_hunspell = std::move(hunspell);
    m_language = language;
    const QByteArray encoding = converter_name(m_hunspell->get_dict_encoding());
    m_utf8 = encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    m_encoder = QStringEncoder(encoding.constData());
    m_decoder = QStringDecoder(encoding.constData());
    if (!m_utf8 && !m_encoder.isValid()) {
        // Without a converter for the dictionary's encoding (Qt built without
        // ICU), Latin-1 is right for the West European dictionaries and
        // simply finds nothing for the others.
        m_encoder = QStringEncoder(QStringConverter::Latin1);
        m_decoder = QStringDecoder(QStringConverter::Latin1);
    }
    m_known.clear();
    // The user's words are suggested like the dictionary's, and take the
    // same letter-case rules ("tessarin" also passes as "Tessarin").
    for (const QString &word : std::as_const(m_own_words))
        _teach(word);
    emit changed();
}

bool SpellChecker::_encode(const QString &word, std::string &out) const
{
    if (m_utf8) {
        out = word.toStdString();
        return true;
    }
    m_encoder.resetState();
    const QByteArray bytes = m_encoder.encode(word);
    if (m_encoder.hasError())
        return false;
    out = bytes.toStdString();
    return true;
}

void SpellChecker::_teach(const QString &word)
{
    std::string encoded;
    if (m_hunspell && _encode(word, encoded))
        m_hunspell->add(encoded);
}

void SpellChecker::use_word_list(const QString &path)
{
    m_word_list_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString word = plain_apostrophes(line.trimmed());
        if (!word.isEmpty() && !m_own_words.contains(word)) {
            m_own_words.insert(word);
            _teach(word);
        }
    }
    m_known.clear();
    emit changed();
}

bool SpellChecker::is_correct(const QString &word) const
{
    if (!m_hunspell)
        return true;
    const QString plain = plain_apostrophes(word);
    if (m_own_words.contains(plain) || m_ignored.contains(plain))
        return true;
    const auto known = m_known.constFind(plain);
    if (known != m_known.constEnd())
        return *known;
    std::string encoded;
    // A word with letters the dictionary's encoding lacks is not in it.
    const bool correct = _encode(plain, encoded) && m_hunspell->spell(encoded);
    m_known.insert(plain, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QStringList list;
    std::string encoded;
    if (!m_hunspell || !_encode(plain_apostrophes(word), encoded))
        return list;
    for (const std::string &suggestion : m_hunspell->suggest(encoded)) {
        QString text;
        if (m_utf8) {
            text = QString::fromStdString(suggestion);
        } else {
            m_decoder.resetState();
            text = m_decoder.decode(QByteArray::fromStdString(suggestion));
        }
        if (!list.contains(text))
            list << text;
        if (list.size() == MAX_SUGGESTIONS)
            break;
    }
    return list;
}

void SpellChecker::add_word(const QString &word)
{
    const QString plain = plain_apostrophes(word.trimmed());
    if (plain.isEmpty() || m_own_words.contains(plain))
        return;
    m_own_words.insert(plain);
    _teach(plain);
    m_known.clear();
    // One word a line, appended, so that the list survives a failed write
    // of any later word; a list that cannot be written keeps the word for
    // this run only.
    QFile file(m_word_list_path);
    if (!m_word_list_path.isEmpty() &&
        file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(plain.toUtf8() + '\n');
    }
    emit changed();
}

void SpellChecker::ignore_word(const QString &word)
{
    const QString plain = plain_apostrophes(word);
    if (plain.isEmpty() || m_ignored.contains(plain))
        return;
    m_ignored.insert(plain);
    emit changed();
}
