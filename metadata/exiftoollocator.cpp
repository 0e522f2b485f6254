#include "metadata/exiftoollocator.h"

#include "metadata/appdir.h"
#include "metadata/exiftoolsession.h"
#include "metadata/paths.h"
#include "metadata/processlauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// How a candidate answered the probes. Only a probe that ran out of time
// leaves it unanswered: it started and may answer yet, unlike one that is
// missing, cannot start, crashes or answers wrongly.
enum class Answer { Works, Refused, Unanswered };

Answer answer_of(const ProcessResult &result)
{
    if (result.started && result.timed_out)
        return Answer::Unanswered;
    return result.finished() && result.exit_code == 0 ? Answer::Works : Answer::Refused;
}

Answer probe_answer(const QString &path, const QStringList &arguments, bool need_version,
                    int timeout_ms)
{
    ProcessRequest request;
    request.program = path;
    request.arguments = arguments;
    request.working_directory = ExifToolLocator::working_directory(path);
    request.timeout_ms = timeout_ms;
    // The probes read output in the system's encoding, so a tool whose
    // answer does not even decode there is not one we can talk to.
    request.system_encoding = true;
    const ProcessResult result = run_process(request);
    const Answer answer = answer_of(result);
    if (answer != Answer::Works)
        return answer;
    if (!result.decoded ||
        (need_version && !ExifToolLocator::is_version_text(result.standard_output.trimmed())))
        return Answer::Refused;
    return Answer::Works;
}

// Both probes by runs of their own.
Answer probed_by_runs(const QString &path, int timeout_ms)
{
    const Answer version = probe_answer(path, {QStringLiteral("-ver")}, true, timeout_ms);
    if (version != Answer::Works)
        return version;
    return probe_answer(path, {QStringLiteral("-overwrite_original"), QStringLiteral("-ver")},
                        false, timeout_ms);
}

// The probes asked of a session, whose start asks the first one; the session
// is handed over when both pass. Nothing when no session starts for another
// reason than time, so runs of their own must decide.
std::optional<Answer> probed_in_session(const QString &path,
                                        std::unique_ptr<ExifToolSession> &session, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<ExifToolSession> started = ExifToolSession::open(path, timeout_ms);
    // A start that failed only once its whole limit had passed ran out of it:
    // runs of their own would wait as long again for the same answer.
    if (!started)
        return clock.hasExpired(timeout_ms) ? std::optional<Answer>(Answer::Unanswered)
                                            : std::nullopt;
    const Answer write_probe = answer_of(started->execute(
        {QStringLiteral("-overwrite_original"), QStringLiteral("-ver")}, timeout_ms));
    if (write_probe == Answer::Works)
        session = std::move(started);
    return write_probe;
}

// A session kept from an earlier pass answers both probes itself.
bool kept_session_works(ExifToolSession &session, int timeout_ms)
{
    const ProcessResult version = session.execute({QStringLiteral("-ver")}, timeout_ms);
    if (answer_of(version) != Answer::Works ||
        !ExifToolLocator::is_version_text(version.standard_output.trimmed()))
        return false;
    return answer_of(session.execute(
               {QStringLiteral("-overwrite_original"), QStringLiteral("-ver")}, timeout_ms)) ==
           Answer::Works;
}

Answer session_answer(const QString &path, std::unique_ptr<ExifToolSession> &session,
                      int timeout_ms)
{
    if (const std::optional<Answer> in_session = probed_in_session(path, session, timeout_ms))
        return *in_session;
    return probed_by_runs(path, timeout_ms);
}

// The cached path when it still works, else the first candidate that does;
// failing both, the first that was left unanswered.
ExifToolSearch first_working(const std::optional<QString> &cached, const QStringList &candidates,
                             const std::function<Answer(const QString &)> &answer)
{
    ExifToolSearch search;
    const auto tried = [&](const QString &path) {
        const Answer got = answer(path);
        if (got == Answer::Unanswered && search.unanswered.isEmpty())
            search.unanswered = path;
        return got == Answer::Works;
    };
    if (cached && tried(*cached)) {
        search.found = cached;
    } else {
        for (const QString &candidate : candidates) {
            // The cached path, tried a moment ago, would answer the same.
            if (cached && candidate == *cached)
                continue;
            if (QFileInfo::exists(candidate) && tried(candidate)) {
                search.found = candidate;
                break;
            }
        }
    }
    if (search.found)
        search.unanswered.clear();
    return search;
}

QMutex last_search_mutex;
QString last_search_unanswered;

#ifdef Q_OS_WIN
// GetACP does not fail in practice; should it give 0, the system locale's
// default ANSI code page is the next best name, and a locale without one
// (Unicode-only) means UTF-8.
QString preferred_encoding_name()
{
    DWORD code_page = 0;
    const int got = GetLocaleInfoEx(
        LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
        reinterpret_cast<LPWSTR>(&code_page), int(sizeof(code_page) / sizeof(wchar_t)));
    if (got > 0 && code_page != 0)
        return QStringLiteral("cp%1").arg(code_page);
    return QStringLiteral("UTF-8");
}
#endif
} // namespace

QStringList ExifToolLocator::candidate_paths()
{
    static const char *const places[][3] = {
        {"tools", "exiftool", "exiftool.exe"}, {"tools", "exiftool", "exiftool(-k).exe"},
        {"exiftool", "exiftool.exe", nullptr}, {"exiftool", "exiftool(-k).exe", nullptr},
        {"exiftool.exe", nullptr, nullptr},    {"exiftool(-k).exe", nullptr, nullptr},
    };
    const QString base = APP_DIR();
    QStringList paths;
    for (const auto &parts : places) {
        QString path = base;
        for (const char *part : parts) {
            if (part)
                path += QDir::separator() + QLatin1String(part);
        }
        paths << path;
    }
    return paths;
}

bool ExifToolLocator::is_version_text(const QString &trimmed)
{
    static const QRegularExpression version(QStringLiteral("\\A[0-9]+(\\.[0-9]+)+\\z"));
    return version.match(trimmed).hasMatch();
}

bool ExifToolLocator::_is_working_exiftool(const QString &path, int timeout_ms)
{
    return probed_by_runs(path, timeout_ms) == Answer::Works;
}

QString ExifToolLocator::working_directory(const QString &exiftool_path)
{
    const QString resolved = resolved_absolute_path(exiftool_path);
    return QDir::toNativeSeparators(QFileInfo(resolved).absolutePath());
}

std::optional<QString> ExifToolLocator::find(const std::optional<QString> &cached,
                                             int probe_timeout_ms, const QStringList &candidates)
{
    return first_working(cached, candidates,
                         [probe_timeout_ms](const QString &path) {
                             return probed_by_runs(path, probe_timeout_ms);
                         })
        .found;
}

std::optional<QString> ExifToolLocator::find_with_session(const std::optional<QString> &cached,
                                                          std::unique_ptr<ExifToolSession> &session,
                                                          int probe_timeout_ms,
                                                          const QStringList &candidates)
{
    return search_with_session(cached, session, probe_timeout_ms, candidates).found;
}

ExifToolSearch ExifToolLocator::search_with_session(const std::optional<QString> &cached,
                                                    std::unique_ptr<ExifToolSession> &session,
                                                    int probe_timeout_ms,
                                                    const QStringList &candidates)
{
    ExifToolSearch search;
    // A replaced process runner sees every launch, so nothing may run in a
    // session it did not see start.
    if (session && cached && session->program() == *cached && !process_runner_replaced() &&
        kept_session_works(*session, probe_timeout_ms)) {
        search.found = cached;
    } else {
        session.reset();
        search =
            first_working(cached, candidates, [&session, probe_timeout_ms](const QString &path) {
                return session_answer(path, session, probe_timeout_ms);
            });
    }
    const QMutexLocker lock(&last_search_mutex);
    last_search_unanswered = search.unanswered;
    return search;
}

QString ExifToolLocator::last_unanswered()
{
    const QMutexLocker lock(&last_search_mutex);
    return last_search_unanswered;
}

QStringList ExifToolLocator::_filename_charset_args()
{
#ifdef Q_OS_WIN
    const UINT code_page = GetACP();
    return charset_args_for(code_page, code_page ? QString() : preferred_encoding_name());
#else
    return {QStringLiteral("-charset"), QStringLiteral("filename=UTF8")};
#endif
}

QStringList ExifToolLocator::charset_args_for(unsigned code_page, const QString &encoding_name)
{
    if (code_page != 0)
        return {QStringLiteral("-charset"), QStringLiteral("filename=cp%1").arg(code_page)};
    const QString name = encoding_name.toLower().remove(QLatin1Char('-'));
    if (name.isEmpty() || name == QLatin1String("utf8") || name == QLatin1String("utf_8"))
        return {};
    return {QStringLiteral("-charset"), QStringLiteral("filename=") + name};
}
