#include "metadata/exiftoollocator.h"

#include "metadata/appdir.h"
#include "metadata/exiftoolsession.h"
#include "metadata/paths.h"
#include "metadata/processlauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
bool probe_passes(const QString &path, const QStringList &arguments, bool need_version,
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
    if (!result.finished() || !result.decoded || result.exit_code != 0)
        return false;
    return !need_version || ExifToolLocator::is_version_text(result.standard_output.trimmed());
}

// The probes asked of a session, whose start asks the first one: true when
// both pass, and the session is then handed over. Nothing when no session
// starts, so runs of their own must decide.
std::optional<bool> probed_in_session(const QString &path,
                                      std::unique_ptr<ExifToolSession> &session, int timeout_ms)
{
    std::unique_ptr<ExifToolSession> started = ExifToolSession::open(path, timeout_ms);
    if (!started)
        return std::nullopt;
    const ProcessResult write_probe = started->execute(
        {QStringLiteral("-overwrite_original"), QStringLiteral("-ver")}, timeout_ms);
    if (!write_probe.finished() || write_probe.exit_code != 0)
        return false;
    session = std::move(started);
    return true;
}

// A session kept from an earlier pass answers both probes itself.
bool kept_session_works(ExifToolSession &session, int timeout_ms)
{
    const ProcessResult version = session.execute({QStringLiteral("-ver")}, timeout_ms);
    if (!version.finished() || version.exit_code != 0 ||
        !ExifToolLocator::is_version_text(version.standard_output.trimmed()))
        return false;
    const ProcessResult write_probe = session.execute(
        {QStringLiteral("-overwrite_original"), QStringLiteral("-ver")}, timeout_ms);
    return write_probe.finished() && write_probe.exit_code == 0;
}

bool works(const QString &path, std::unique_ptr<ExifToolSession> &session, int timeout_ms)
{
    if (const std::optional<bool> in_session = probed_in_session(path, session, timeout_ms))
        return *in_session;
    return ExifToolLocator::_is_working_exiftool(path, timeout_ms);
}

// The cached path when it still works, else the first candidate that does.
std::optional<QString> first_working(const std::optional<QString> &cached,
                                     const QStringList &candidates,
                                     const std::function<bool(const QString &)> &works)
{
    if (cached && works(*cached))
        return cached;
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate) && works(candidate))
            return candidate;
    }
    return std::nullopt;
}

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
    return probe_passes(path, {QStringLiteral("-ver")}, true, timeout_ms) &&
           probe_passes(path, {QStringLiteral("-overwrite_original"), QStringLiteral("-ver")},
                        false, timeout_ms);
}

QString ExifToolLocator::working_directory(const QString &exiftool_path)
{
    const QString resolved = resolved_absolute_path(exiftool_path);
    return QDir::toNativeSeparators(QFileInfo(resolved).absolutePath());
}

std::optional<QString> ExifToolLocator::find(const std::optional<QString> &cached,
                                             int probe_timeout_ms, const QStringList &candidates)
{
    return first_working(cached, candidates, [probe_timeout_ms](const QString &path) {
        return _is_working_exiftool(path, probe_timeout_ms);
    });
}

std::optional<QString> ExifToolLocator::find_with_session(const std::optional<QString> &cached,
                                                          std::unique_ptr<ExifToolSession> &session,
                                                          int probe_timeout_ms,
                                                          const QStringList &candidates)
{
    // A replaced process runner sees every launch, so nothing may run in a
    // session it did not see start.
    if (session && cached && session->program() == *cached && !process_runner_replaced() &&
        kept_session_works(*session, probe_timeout_ms))
        return cached;
    session.reset();
    return first_working(cached, candidates, [&session, probe_timeout_ms](const QString &path) {
        return works(path, session, probe_timeout_ms);
    });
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
