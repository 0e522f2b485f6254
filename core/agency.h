#pragma once

#include "core/limits.h"

#include <QString>

#include <optional>

/// The stock agencies whose rules the program knows: the limits dialog offers
/// their limits as presets, the CSV export writes their columns and checks
/// their rules. Custom: limits of the user's own.
enum class Agency { Custom, AdobeStock, Shutterstock };

/// One agency's rules, as its contributor help gives them. Every place that
/// applies an agency's rule reads it here.
struct AgencyRules {
    Agency agency;
    /// "Adobe Stock"; and the word the settings file keeps for it.
    const char *name;
    const char *key;
    /// The most characters of the text the agency shows as a file's title:
    /// Adobe Stock's Title, Shutterstock's Description (which takes the title).
    /// The preset's title limit.
    int title_max;
    /// The column the title goes to in the agency's CSV file.
    const char *title_column;
    /// A comma in the title is refused.
    bool title_refuses_comma;
    /// The most and the fewest keywords a file may have; the most is the
    /// preset's tag limit, the fewest warns in the tags counters.
    int keywords_max;
    int keywords_min;
    /// The longest file name, in characters; 0: any.
    int file_name_max;
    /// The header of the agency's CSV file, in order (empty names end it).
    const char *columns[5];
    /// What one CSV file may hold, header included; 0: no limit. A megabyte
    /// is taken as a million bytes, the smaller of its two readings.
    int csv_max_rows;
    qsizetype csv_max_bytes;
};

namespace Agencies {

/// Every agency in the order the presets are offered, Custom last.
inline constexpr Agency ALL[] = {Agency::AdobeStock, Agency::Shutterstock, Agency::Custom};

/// The agencies' rules. Custom has none of its own: no title or keyword
/// limits to preset, no columns, no checks.
inline constexpr AgencyRules RULES[] = {
    {Agency::AdobeStock,
     "Adobe Stock",
     "adobe_stock",
     70,
     "Title",
     true,
     50,
     0,
     30,
     {"Filename", "Title", "Keywords", "Category", "Releases"},
     5000,
     1000000},
    {Agency::Shutterstock,
     "Shutterstock",
     "shutterstock",
     200,
     "Description",
     false,
     50,
     7,
     0,
     {"Filename", "Description", "Keywords", "Categories", nullptr},
     0,
     0},
    {Agency::Custom, "Custom", "custom", 0, nullptr, false, 0, 0, 0, {}, 0, 0},
};

constexpr const AgencyRules &rules(Agency agency)
{
    for (const AgencyRules &rules : RULES) {
        if (rules.agency == agency)
            return rules;
    }
    return RULES[2];
}

/// "Adobe Stock", "Shutterstock", "Custom".
QString name(Agency agency);

/// The word the settings file keeps for the agency, and back; an unknown
/// word gives nothing.
QString key(Agency agency);
std::optional<Agency> from_key(const QString &key);

/// The limits with the agency's title and tag limits; the description limit
/// stays, since neither agency has a field for it of its own. Custom changes
/// nothing.
Limits with_preset(Agency agency, const Limits &limits);

/// Whether the limits hold the agency's title and tag limits (Custom: always).
bool matches(Agency agency, const Limits &limits);

/// The fewest tags the agency takes for a file: 7 for Shutterstock, and
/// none (0) otherwise.
int min_tags(Agency agency);

} // namespace Agencies
