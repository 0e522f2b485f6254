#include "app/savereport.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int SHOWN_ENTRIES = 5;

const QString GAP = QStringLiteral("\n\n");

QString more_not_saved(int count)
{
    return count == 1 ? QStringLiteral("1 more file was not saved.")
                      : QStringLiteral("%1 more files were not saved.").arg(count);
}

QString more_with_warnings(int count, bool after_some)
{
    if (!after_some) {
        return count == 1 ? QStringLiteral("1 file was saved with warnings.")
                          : QStringLiteral("%1 files were saved with warnings.").arg(count);
    }
    return count == 1 ? QStringLiteral("1 more file was saved with warnings.")
                      : QStringLiteral("%1 more files were saved with warnings.").arg(count);
}

// Up to `room` entries, then how many more there are.
QString section(const QString &heading, const QStringList &entries, int room,
                const std::function<QString(int, bool)> &more)
{
    const int shown = std::min(room, int(entries.size()));
    QStringList parts;
    if (shown > 0)
        parts << heading + GAP + entries.mid(0, shown).join(GAP);
    if (entries.size() > shown)
        parts << more(int(entries.size()) - shown, shown > 0);
    return parts.join(GAP);
}

} // namespace

SaveReport save_report(const QStringList &errors, const QStringList &warnings)
{
    SaveReport report;
    if (errors.isEmpty() && warnings.isEmpty()) {
        report.title = QStringLiteral("Save");
        report.text = QStringLiteral("Metadata saved successfully.");
        report.success = true;
        return report;
    }
    report.title = errors.isEmpty() ? QStringLiteral("Save finished with warnings")
                                    : QStringLiteral("Save finished with errors");
    const QString not_saved = QStringLiteral("Some files were not saved:");
    const QString with_warnings = QStringLiteral("Some files were saved with warnings:");
    QStringList parts;
    if (!errors.isEmpty()) {
        parts << section(not_saved, errors, SHOWN_ENTRIES,
                         [](int count, bool) { return more_not_saved(count); });
    }
    const int room = std::max(0, SHOWN_ENTRIES - int(errors.size()));
    if (!warnings.isEmpty())
        parts << section(with_warnings, warnings, room, more_with_warnings);
    report.text = parts.join(GAP);

    if (errors.size() + warnings.size() > SHOWN_ENTRIES) {
        QStringList all;
        if (!errors.isEmpty())
            all << not_saved + GAP + errors.join(GAP);
        if (!warnings.isEmpty())
            all << with_warnings + GAP + warnings.join(GAP);
        report.details = all.join(GAP);
    }
    return report;
}
