/*
 * Queues ExifTool commands as one argument list, together with the output they should give, then
 * creates the images and runs the whole list once.
 */
#include "support/fixturewriter.h"

#include "support/testsupport.h"

void FixtureWriter::add(const QStringList &paths, const QStringList &arguments)
{
    m_images << paths;
    // Options before an -execute hold for that command only, so each repeats -overwrite_original.
    // The count is padded to five places: four paths expect "    4 image files updated".
    m_arguments << QStringLiteral("-overwrite_original") << arguments << paths
                << QStringLiteral("-execute");
    // What ExifTool says of a command that wrote all its files.
    m_expected_output += QStringLiteral("%1 image files updated\n").arg(paths.size(), 5);
}

QStringList FixtureWriter::add_described(const QString &folder)
{
    QStringList formats;
    for (const char *suffix : {"jpg", "png", "tif", "webp"})
        formats << folder + QStringLiteral("/photo.") + QLatin1String(suffix);
    add(formats, {"-XMP-dc:Title=Été à Zürich", "-XMP-dc:Description=Zwei\nZeilen",
                  "-XMP-dc:Subject=alt", "-XMP-dc:Title-de=Sommer", "-XPTitle=Fenster"});
    const QString legacy = folder + QStringLiteral("/legacy.jpg");
    add({legacy}, {"-charset", "iptc=Latin", "-IPTC:ObjectName=Café", "-IPTC:Keywords=Crème"});
    return formats << legacy;
}

QString FixtureWriter::write() const
{
    // The images must exist before ExifTool starts, as it writes into them.
    for (const QString &path : m_images) {
        if (!write_test_image(path))
            return QStringLiteral("no test image at ") + path;
    }
    const QString output = run_system_exiftool(m_arguments);
    // One failed or partly done command changes the text, which is then returned whole.
    return output == m_expected_output ? QString() : QStringLiteral("ExifTool said: ") + output;
}
