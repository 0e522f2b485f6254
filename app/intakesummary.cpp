#include "app/intakesummary.h"

#include "app/folderwalk.h"

#include <QFileInfo>
#include <QLocale>

namespace {
constexpr int SHOWN_FORMATS = 4;
constexpr int SHOWN_NAMES = 20;

// Counts read as the row list's cut notes do, with the same separators
// whatever the system's language.
QString number(qsizetype count)
{
    return QLocale(QLocale::English).toString(qlonglong(count));
}

// " (HEIC, CR2)": the formats in the order first met. A name without an
// extension has no format to name, but is counted all the same.
QString format_list(const QStringList &paths)
{
    QStringList formats;
    for (const QString &path : paths) {
        const QString format = path_extension(path).mid(1).toUpper();
        if (format.isEmpty() || formats.contains(format))
            continue;
        if (formats.size() == SHOWN_FORMATS) {
            formats << QString(QChar(0x2026));
            break;
        }
        formats << format;
    }
    if (formats.isEmpty())
        return QString();
    return QStringLiteral(" (") + formats.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A heading and the files' names under it; a long list is cut so that the
// tooltip still fits the screen.
QString name_group(const QString &heading, const QStringList &paths)
{
    QStringList lines{heading};
    for (const QString &path : paths.mid(0, SHOWN_NAMES))
        lines << QFileInfo(path).fileName();
    if (paths.size() > SHOWN_NAMES)
        lines << QStringLiteral("and %1 more").arg(number(paths.size() - SHOWN_NAMES));
    return lines.join(QLatin1Char('\n'));
}
} // namespace

IntakeSummary intake_summary(int added, int stopped_before, const IntakeSkips &skips)
{
    if (added == 0 && stopped_before == 0 && skips.unsupported.isEmpty() && skips.listed.isEmpty())
        return {QStringLiteral("No images found"), QString()};

    QStringList parts;
    if (added == 0)
        parts << QStringLiteral("No files added");
    else if (added == 1)
        parts << QStringLiteral("Added 1 file");
    else
        parts << QStringLiteral("Added %1 files").arg(number(added));
    if (stopped_before > 0)
        parts << QStringLiteral("stopped before %1").arg(number(stopped_before));
    if (skips.unsupported.size() == 1) {
        parts << QStringLiteral("skipped 1 of an unsupported format") +
                     format_list(skips.unsupported);
    } else if (!skips.unsupported.isEmpty()) {
        parts << QStringLiteral("skipped %1 of unsupported formats")
                         .arg(number(skips.unsupported.size())) +
                     format_list(skips.unsupported);
    }
    if (!skips.listed.isEmpty())
        parts << QStringLiteral("%1 already listed").arg(number(skips.listed.size()));

    QStringList groups;
    if (!skips.unsupported.isEmpty())
        groups << name_group(QStringLiteral("Unsupported format:"), skips.unsupported);
    if (!skips.listed.isEmpty())
        groups << name_group(QStringLiteral("Already listed:"), skips.listed);
    return {parts.join(QStringLiteral(" ") + QChar(0x00B7) + QLatin1Char(' ')),
            groups.join(QStringLiteral("\n\n"))};
}
