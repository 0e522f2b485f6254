/*
 * Hides a child's window on Windows through a hook that Qt runs at launch, so it must be installed
 * before start().
 */
#include "metadata/hiddenprocessoptions.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void hidden_process_options(QProcess &process)
{
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
        args->flags |= CREATE_NO_WINDOW;
    });
#else
    Q_UNUSED(process);
#endif
}
