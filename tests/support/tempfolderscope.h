#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// Points the system's temporary folder (TMPDIR, which QDir::tempPath reads
/// afresh each time) at a fresh folder for the object's life, so a test never
/// meets or leaves files in the real one.
class TempFolderScope final
{
public:
    TempFolderScope();
    ~TempFolderScope();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
