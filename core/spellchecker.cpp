#include "core/spellchecker.h"

#include "metadata/appdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QLocale>
#include <QMutex>
#include <QStringConverter>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimer>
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

/// A decoder for a dictionary's encoding; without a converter for it (Qt
/// built without ICU), Latin-1, which is right for the West European
/// dictionaries and simply finds nothing for the others.
QStringDecoder decoder_for(const QByteArray &encoding)
{
    QStringDecoder decoder(encoding.constData());
    return decoder.isValid() ? std::move(decoder) : QStringDecoder(QStringConverter::Latin1);
}

QStringEncoder encoder_for(const QByteArray &encoding)
{
    QStringEncoder encoder(encoding.constData());
    return encoder.isValid() ? std::move(encoder) : QStringEncoder(QStringConverter::Latin1);
}

/// The writing system of a word: that of its first letter of one.
QChar::Script script_of(QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t code = word[i].unicode();
        if (word[i].isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(word[i], word[i + 1]);
            ++i;
        }
        const QChar::Script script = QChar::script(code);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited &&
            script != QChar::Script_Unknown)
            return script;
    }
    return QChar::Script_Unknown;
}

/// The writing systems of the letters of the text.
QList<QChar::Script> scripts_of(const QString &text)
{
    QList<QChar::Script> scripts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLetter() && !text[i].isHighSurrogate())
            continue;
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        const QChar::Script script = script_of(QStringView(text).mid(i, length));
        if (script != QChar::Script_Unknown && !scripts.contains(script))
            scripts << script;
        i += length - 1;
    }
    return scripts;
}

/// The size and time of the files: a dictionary replaced is read again.
QString stamp_of(const QString &aff_path, const QString &dic_path)
{
    const QFileInfo aff(aff_path);
    const QFileInfo dic(dic_path);
    return QStringLiteral("%1:%2:%3:%4")
        .arg(aff.size())
        .arg(aff.lastModified().toMSecsSinceEpoch())
        .arg(dic.size())
        .arg(dic.lastModified().toMSecsSinceEpoch());
}

/// How long the folders are left alone after a change before they are
/// looked at: a dictionary is copied in as two files, one of them large.
constexpr int RESCAN_DELAY_MS = 500;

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

QStringList default_languages(const QStringList &installed, const QString &system_locale)
{
    QStringList chosen;
    const auto take = [&](const QString &language) {
        if (installed.contains(language) && !chosen.contains(language)) {
            chosen << language;
            return true;
        }
        return false;
    };
    // "de_AT", else "de_DE", else "de", else any German.
    const QString language = system_locale.section(QLatin1Char('_'), 0, 0);
    if (!language.isEmpty() && language != QLatin1String("C") && !take(system_locale) &&
        !take(language + QLatin1Char('_') + language.toUpper()) && !take(language)) {
        for (const QString &other : installed) {
            if (other.startsWith(language + QLatin1Char('_')) && take(other))
                break;
        }
    }
    // Stock agencies take English: it is checked whatever the system speaks.
    take(QStringLiteral("en_US"));
    take(QStringLiteral("en_GB"));
    if (chosen.isEmpty() && !installed.isEmpty())
        chosen << installed.first();
    return chosen;
}

/// A dictionary in memory, with the converters for its encoding.
struct SpellChecker::Loaded {
    QString language;
    QString stamp;
    std::shared_ptr<Hunspell> hunspell;
    QList<QChar::Script> scripts;
    bool utf8 = true;
    QStringEncoder encoder;
    QStringDecoder decoder;

    /// Words of the writing system are in it; one whose letters could not be
    /// told is taken to cover every one.
    bool covers(QChar::Script script) const
    {
        return scripts.isEmpty() || script == QChar::Script_Unknown || scripts.contains(script);
    }

    /// The word in the dictionary's own encoding; false when it has no
    /// letters for it.
    bool encode(const QString &word, std::string &out)
    {
        if (utf8) {
            out = word.toStdString();
            return true;
        }
        encoder.resetState();
        const QByteArray bytes = encoder.encode(word);
        if (encoder.hasError())
            return false;
        out = bytes.toStdString();
        return true;
    }

    QString decode(const std::string &text)
    {
        if (utf8)
            return QString::fromStdString(text);
        decoder.resetState();
        return decoder.decode(QByteArray::fromStdString(text));
    }

    void teach(const QString &word)
    {
        std::string encoded;
        if (encode(word, encoded))
            hunspell->add(encoded);
    }
};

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
    // The real files of each dictionary found, so that a name linked to them
    // (Debian links de_AT, de_CH... to de_DE) adds no dictionary of its own.
    std::map<QString, QString> by_files;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QStringList dics = dir.entryList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
        for (const QString &dic : dics) {
            const QString name = QFileInfo(dic).completeBaseName();
            const QFileInfo aff(dir.filePath(name + QStringLiteral(".aff")));
            if (!aff.isFile())
                continue;
            const QString real_dic = QFileInfo(dir.filePath(dic)).canonicalFilePath();
            const QString real_aff = aff.canonicalFilePath();
            const auto same = by_files.find(real_dic + QLatin1Char('\n') + real_aff);
            if (same != by_files.end()) {
                Dictionary &dictionary = found[same->second];
                if (name != dictionary.language && !dictionary.aliases.contains(name))
                    dictionary.aliases << name;
                continue;
            }
            // Named as its files are, when they agree: the link's name is the other one.
            const QString real_name = QFileInfo(real_dic).completeBaseName();
            const QString language =
                real_name == QFileInfo(real_aff).completeBaseName() ? real_name : name;
            if (found.count(language))
                continue;
            Dictionary dictionary{language, real_aff, real_dic, {}, stamp_of(real_aff, real_dic)};
            if (name != language)
                dictionary.aliases << name;
            by_files[real_dic + QLatin1Char('\n') + real_aff] = language;
            found[language] = std::move(dictionary);
        }
    }
    std::vector<Dictionary> dictionaries;
    for (auto &[language, dictionary] : found)
        dictionaries.push_back(std::move(dictionary));
    return dictionaries;
}

QList<QChar::Script> SpellChecker::dictionary_scripts(const Dictionary &dictionary)
{
    // Hunspell reads its files as ISO 8859-1 unless the .aff sets another
    // encoding, which it does before anything in that encoding.
    QByteArray encoding = "ISO8859-1";
    QByteArray letters;
    QFile aff(dictionary.aff_path);
    if (aff.open(QIODevice::ReadOnly)) {
        while (!aff.atEnd()) {
            QByteArray line = aff.readLine();
            if (line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
            line = line.trimmed();
            if (line.startsWith("SET ") || line.startsWith("SET\t")) {
                encoding = line.mid(4).trimmed();
            } else if (line.startsWith("TRY ") || line.startsWith("TRY\t")) {
                letters = line.mid(4).trimmed();
                break;
            }
        }
    }
    QStringDecoder decoder = decoder_for(converter_name(encoding.toStdString()));
    QList<QChar::Script> scripts = scripts_of(decoder.decode(letters));
    if (!scripts.isEmpty())
        return scripts;

    // No letters to try: the first words tell.
    QFile dic(dictionary.dic_path);
    if (!dic.open(QIODevice::ReadOnly))
        return scripts;
    QByteArray words;
    dic.readLine(); // the number of words
    for (int i = 0; i < 200 && !dic.atEnd(); ++i)
        words += dic.readLine().split('/').first() + ' ';
    decoder.resetState();
    return scripts_of(decoder.decode(words));
}

SpellChecker::SpellChecker(const QStringList &folders, QObject *parent)
    : QObject(parent)
    , m_folders(folders)
    , m_dictionaries(find_dictionaries(folders))
    , m_watcher(new QFileSystemWatcher(this))
    , m_rescan_soon(new QTimer(this))
{
    m_rescan_soon->setSingleShot(true);
    m_rescan_soon->setInterval(RESCAN_DELAY_MS);
    connect(m_rescan_soon, &QTimer::timeout, this, &SpellChecker::rescan);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_rescan_soon,
            qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_rescan_soon,
            qOverload<>(&QTimer::start));
    _watch();
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::_watch()
{
    // A folder tells when a file comes or goes, a file when it is written:
    // a dictionary being copied in is read again once the copy is done.
    // Only what is there can be watched; a folder made later (the
    // "dictionaries" folder beside the program) is found by the rescan when
    // the user opens the language choice.
    QStringList paths;
    for (const QString &folder : m_folders) {
        if (QFileInfo(folder).isDir())
            paths << folder;
    }
    for (const Dictionary &dictionary : m_dictionaries)
        paths << dictionary.aff_path << dictionary.dic_path;
    const QStringList watched = m_watcher->directories() + m_watcher->files();
    QStringList added;
    for (const QString &path : std::as_const(paths)) {
        if (!watched.contains(path))
            added << path;
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

QStringList SpellChecker::languages() const
{
    QStringList list;
    for (const Dictionary &dictionary : m_dictionaries)
        list << dictionary.language;
    return list;
}

QStringList SpellChecker::default_languages() const
{
    QStringList names;
    for (const Dictionary &dictionary : m_dictionaries)
        names << dictionary.language << dictionary.aliases;
    names.sort();
    return _resolve(::default_languages(names, QLocale::system().name()));
}

QStringList SpellChecker::_resolve(const QStringList &languages) const
{
    QStringList resolved;
    for (const QString &language : languages) {
        for (const Dictionary &dictionary : m_dictionaries) {
            if ((dictionary.language == language || dictionary.aliases.contains(language)) &&
                !resolved.contains(dictionary.language))
                resolved << dictionary.language;
        }
    }
    return resolved;
}

bool SpellChecker::is_ready() const
{
    if (m_target.isEmpty() || std::size_t(m_target.size()) != m_active.size())
        return false;
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        if (m_active[i]->language != m_target[qsizetype(i)])
            return false;
    }
    return true;
}

void SpellChecker::set_languages(const QStringList &languages)
{
    m_wanted = languages;
    _load_target();
}

void SpellChecker::choose_languages(const QStringList &languages)
{
    set_languages(languages);
    emit languages_chosen(m_target);
}

void SpellChecker::rescan()
{
    std::vector<Dictionary> found = find_dictionaries(m_folders);
    const auto same = [](const Dictionary &a, const Dictionary &b) {
        return a.language == b.language && a.aff_path == b.aff_path && a.dic_path == b.dic_path &&
               a.aliases == b.aliases && a.stamp == b.stamp;
    };
    _watch();
    if (std::equal(found.begin(), found.end(), m_dictionaries.begin(), m_dictionaries.end(), same))
        return;
    m_dictionaries = std::move(found);
    _load_target();
}

void SpellChecker::_load_target()
{
    m_target = _resolve(m_wanted);
    if (m_target.isEmpty())
        m_target = default_languages();
    for (const Dictionary &dictionary : m_dictionaries) {
        if (!m_target.contains(dictionary.language))
            continue;
        const auto loaded = m_loaded.find(dictionary.language);
        const auto loading = m_loading.find(dictionary.language);
        if ((loaded != m_loaded.end() && loaded->second->stamp == dictionary.stamp) ||
            (loading != m_loading.end() && loading->second == dictionary.stamp))
            continue;
        m_loading[dictionary.language] = dictionary.stamp;
        // Reading a large dictionary takes a tenth of a second or more: it
        // must not hold up the window, and typing goes on meanwhile.
        struct Read {
            std::shared_ptr<Hunspell> hunspell;
            QList<QChar::Script> scripts;
        };
        auto *watcher = new QFutureWatcher<Read>(this);
        connect(watcher, &QFutureWatcher<Read>::finished, this, [this, watcher, dictionary] {
            watcher->deleteLater();
            const auto loading = m_loading.find(dictionary.language);
            // A later read of the same language (its files were replaced) wins.
            if (loading == m_loading.end() || loading->second != dictionary.stamp)
                return;
            m_loading.erase(loading);
            if (!m_target.contains(dictionary.language))
                return;
            Read read = watcher->result();
            auto loaded = std::make_shared<Loaded>();
            loaded->language = dictionary.language;
            loaded->stamp = dictionary.stamp;
            loaded->hunspell = std::move(read.hunspell);
            loaded->scripts = std::move(read.scripts);
            const QByteArray encoding = converter_name(loaded->hunspell->get_dict_encoding());
            loaded->utf8 = encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
            loaded->encoder = encoder_for(encoding);
            loaded->decoder = decoder_for(encoding);
            // The user's words are suggested like the dictionary's, and take
            // the same letter-case rules ("tessarin" also passes as "Tessarin").
            for (const QString &word : std::as_const(m_own_words))
                loaded->teach(word);
            m_loaded[dictionary.language] = std::move(loaded);
            _install_if_complete();
        });
        watcher->setFuture(QtConcurrent::run([dictionary] {
            return Read{load_dictionary(dictionary), dictionary_scripts(dictionary)};
        }));
    }
    _install_if_complete();
}

void SpellChecker::_install_if_complete()
{
    std::vector<std::shared_ptr<Loaded>> active;
    for (const QString &language : std::as_const(m_target)) {
        const auto loaded = m_loaded.find(language);
        if (loaded == m_loaded.end())
            return;
        active.push_back(loaded->second);
    }
    if (active == m_active)
        return;
    m_active = std::move(active);
    // Dictionaries no longer asked for go: each holds megabytes.
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
        if (m_target.contains(it->first))
            ++it;
        else
            it = m_loaded.erase(it);
    }
    m_known.clear();
    emit changed();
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

void SpellChecker::_teach(const QString &word)
{
    for (auto &[language, loaded] : m_loaded)
        loaded->teach(word);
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
    if (m_active.empty())
        return true;
    const QString plain = plain_apostrophes(word);
    if (m_own_words.contains(plain) || m_ignored.contains(plain))
        return true;
    const auto known = m_known.constFind(plain);
    if (known != m_known.constEnd())
        return *known;
    // Right when a dictionary of its writing system knows it; a word in a
    // writing system none of them covers is not theirs to judge.
    const QChar::Script script = script_of(plain);
    bool judged = false;
    bool correct = false;
    for (const std::shared_ptr<Loaded> &loaded : m_active) {
        if (!loaded->covers(script))
            continue;
        judged = true;
        std::string encoded;
        // A word with letters the dictionary's encoding lacks is not in it.
        if (loaded->encode(plain, encoded) && loaded->hunspell->spell(encoded)) {
            correct = true;
            break;
        }
    }
    correct = correct || !judged;
    m_known.insert(plain, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QStringList list;
    const QString plain = plain_apostrophes(word);
    const QChar::Script script = script_of(plain);
    for (const std::shared_ptr<Loaded> &loaded : m_active) {
        std::string encoded;
        if (!loaded->covers(script) || !loaded->encode(plain, encoded))
            continue;
        for (const std::string &suggestion : loaded->hunspell->suggest(encoded)) {
            const QString text = loaded->decode(suggestion);
            if (!list.contains(text))
                list << text;
            if (list.size() == MAX_SUGGESTIONS)
                return list;
        }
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
