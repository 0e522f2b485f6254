#pragma once

#include <QString>
#include <QStringList>

class TessarinWindow;

/// Photos as other programs leave them, and what they hold, for the tests of
/// saving over files that others change too.

/// A photo with a title and a description in XMP only, as many programs
/// write them.
bool write_described_photo(const QString &path, const QString &title, const QString &description);
/// Another program's edit: one XMP field, the file replaced as ExifTool does.
void change_outside(const QString &path, const QString &tag, const QString &value);
/// What the file's XMP field holds.
QString xmp(const QString &path, const QString &tag);
/// Saves, answering the questions with the answer, and waits for the report.
void save_answering(TessarinWindow &window, const QString &answer, QStringList &asked,
                    QStringList &reported);
