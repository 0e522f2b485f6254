/*
 * Sets up the fake session's script and the named pipe that holds its reads.
 */
#include "support/gatedexiftool.h"

#include "support/fakesession.h"

#include <QFile>

#include <sys/stat.h>

GatedExifTool::GatedExifTool()
{
    // Comes first: it creates the folder that mkfifo needs.
    app_dir.write_script(QStringLiteral("tools/exiftool/exiftool.exe"), fake_session_script());
    ready = ::mkfifo(QFile::encodeName(gate).constData(), 0600) == 0;
}

bool GatedExifTool::read_waits() const
{
    return QFile::exists(waiting);
}

bool GatedExifTool::let_go() const
{
    // Opening blocks until the script has the pipe open for reading.
    QFile pipe(gate);
    return pipe.open(QIODevice::WriteOnly) && pipe.write("go\n") == 3;
}
