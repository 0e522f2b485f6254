/*
 * Makes, edits and reads photos through the system's ExifTool rather than the program under test,
 * and drives a window's save with its boxes answered.
 */
#include "support/describedphotos.h"

#include "app/tessarinwindow.h"
#include "support/eventwait.h"
#include "support/testsupport.h"

bool write_described_photo(const QString &path, const QString &title, const QString &description)
{
    if (!write_test_image(path))
        return false;
    run_system_exiftool({QStringLiteral("-overwrite_original"), "-XMP-dc:Title=" + title,
                         "-XMP-dc:Description=" + description, path});
    return true;
}

void change_outside(const QString &path, const QString &tag, const QString &value)
{
    run_system_exiftool(
        {QStringLiteral("-overwrite_original"), "-XMP-dc:" + tag + "=" + value, path});
}

QString xmp(const QString &path, const QString &tag)
{
    // -s3 prints the bare value without the tag's name; a field the file lacks gives an empty
    // string.
    return run_system_exiftool({QStringLiteral("-s3"), "-XMP-dc:" + tag, path}).trimmed();
}

void save_answering(TessarinWindow &window, const QString &answer, QStringList &asked,
                    QStringList &reported)
{
    // The watch is armed before the save, whose boxes it must catch. Pass `reported` empty: the
    // lists are only appended to, and an old entry would satisfy the wait below.
    answer_boxes(window, answer, asked, reported);
    window.save_all();
    wait_until([&] { return !window.pass_running() && !reported.isEmpty(); });
}
