#include "metadata/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &override_dir()
{
    static QString dir;
    return dir;
}
} // namespace

QString app_executable_path()
{
    // applicationFilePath() already resolves the real executable (through
    // /proc/self/exe on Linux, GetModuleFileName on Windows); canonicalFilePath
    // then follows any remaining links.
    const QString path = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

QString APP_DIR()
{
    if (!override_dir().isEmpty())
        return override_dir();
    static const QString dir =
        QDir::toNativeSeparators(QFileInfo(app_executable_path()).absolutePath());
    return dir;
}

void set_app_dir_override(const QString &dir)
{
    override_dir() = dir;
}
