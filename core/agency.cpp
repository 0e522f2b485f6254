/*
 * Answers questions about an agency from the rules table in the header, so a changed rule needs no
 * change here. matches asks with_preset what the preset would be, which keeps the two in step.
 */
#include "core/agency.h"

namespace Agencies {

QString name(Agency agency)
{
    return QString::fromLatin1(rules(agency).name);
}

QString key(Agency agency)
{
    return QString::fromLatin1(rules(agency).key);
}

std::optional<Agency> from_key(const QString &text)
{
    for (const Agency agency : ALL) {
        if (key(agency) == text)
            return agency;
    }
    return std::nullopt;
}

Limits with_preset(Agency agency, const Limits &limits)
{
    Limits preset = limits;
    // A title_max of 0 marks an agency without a preset; its keyword limit is then ignored too.
    if (const AgencyRules &agency_rules = rules(agency); agency_rules.title_max > 0) {
        preset.title = agency_rules.title_max;
        preset.tags = agency_rules.keywords_max;
    }
    return preset;
}

bool matches(Agency agency, const Limits &limits)
{
    return with_preset(agency, limits) == limits;
}

int min_tags(Agency agency)
{
    return rules(agency).keywords_min;
}

} // namespace Agencies
