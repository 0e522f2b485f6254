/*
 * Swaps TMPDIR for the object's life, then restores it.
 */
#include "support/tempfolderscope.h"

TempFolderScope::TempFolderScope()
    : m_old(qgetenv("TMPDIR"))
{
    qputenv("TMPDIR", m_dir.path().toUtf8());
}

TempFolderScope::~TempFolderScope()
{
    // Null means the variable was unset, not merely empty.
    if (m_old.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_old);
}
