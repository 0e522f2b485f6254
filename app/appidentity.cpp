#include "app/appidentity.h"

#include "metadata/appdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// QIcon(path) may stay non-null for a file it cannot decode and only fail when
// asked for a picture, so an icon counts only if it yields a real pixmap.
bool loads(const QIcon &icon)
{
    if (icon.isNull())
        return false;
    const QList<QSize> sizes = icon.availableSizes();
    return !sizes.isEmpty() && !icon.pixmap(sizes.first()).isNull();
}

} // namespace

void set_windows_app_id()
{
#ifdef Q_OS_WIN
    // Looked up at run time so that a system without the call still starts.
    using SetAppId = HRESULT(WINAPI *)(PCWSTR);
    if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
        const auto set_id = reinterpret_cast<SetAppId>(reinterpret_cast<void *>(
            GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")));
        if (set_id)
            set_id(L"varnel.tessarin");
    }
#endif
}

QIcon get_app_icon()
{
    const QDir dir(APP_DIR());
    for (const char *name : {"icon.png", "icon.ico"}) {
        const QString path = dir.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            continue;
        const QIcon icon(path);
        if (loads(icon))
            return icon;
    }
    const QIcon own(app_executable_path());
    return loads(own) ? own : QIcon();
}

std::optional<QString> _read_version_file()
{
    QFile file(QDir(APP_DIR()).filePath(QStringLiteral("version.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = QString(decode(bytes)).trimmed();
    if (decode.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

QString get_app_version()
{
    return _read_version_file().value_or(QString::fromUtf8(DEFAULT_APP_VERSION));
}
