#pragma once

#include "support/testsupport.h"

/// The fake session (fake_session_script) as the program's ExifTool in a
/// temporary application folder, each read of which waits until the test lets
/// it go: a test can act while a job is surely in the middle of its reading.
struct GatedExifTool {
    TempAppDir app_dir;
    QString gate = app_dir.file(QStringLiteral("tools/exiftool/gate"));
    QString waiting = app_dir.file(QStringLiteral("tools/exiftool/waiting"));
    bool ready = false;

    GatedExifTool();
    /// A read is waiting at the gate.
    bool read_waits() const;
    /// Lets one waiting read go on.
    bool let_go() const;
};
