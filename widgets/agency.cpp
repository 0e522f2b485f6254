/*
 * Answers questions about an agency from fixed values in switches. The limit checks build on each
 * other: preset_of feeds with_preset, and matches compares its result with the input.
 */
#include "widgets/agency.h"

namespace {

struct Preset {
    int title;
    int tags;
};

// What the agencies' contributor help gives: Adobe Stock takes titles of up
// to 70 characters, Shutterstock descriptions (its title) of up to 200, and
// both at most 50 keywords.
std::optional<Preset> preset_of(Agency agency)
{
    switch (agency) {
    case Agency::AdobeStock:
        return Preset{70, 50};
    case Agency::Shutterstock:
        return Preset{200, 50};
    case Agency::Custom:
        // No preset, so with_preset hands the limits back unchanged.
        break;
    }
    return std::nullopt;
}

} // namespace

namespace Agencies {

QString name(Agency agency)
{
    switch (agency) {
    case Agency::AdobeStock:
        return QStringLiteral("Adobe Stock");
    case Agency::Shutterstock:
        return QStringLiteral("Shutterstock");
    case Agency::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

// Changing a word here stops from_key from recognising settings saved with the old one.
QString key(Agency agency)
{
    switch (agency) {
    case Agency::AdobeStock:
        return QStringLiteral("adobe_stock");
    case Agency::Shutterstock:
        return QStringLiteral("shutterstock");
    case Agency::Custom:
        break;
    }
    return QStringLiteral("custom");
}

// Compares exactly, letter case included, and finds only agencies listed in ALL.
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
    if (const std::optional<Preset> p = preset_of(agency)) {
        preset.title = p->title;
        preset.tags = p->tags;
    }
    return preset;
}

bool matches(Agency agency, const Limits &limits)
{
    // Fields the preset leaves alone equal themselves, so only title and tags decide: 70 and 50
    // match AdobeStock, 200 and 50 do not.
    return with_preset(agency, limits) == limits;
}

int min_tags(Agency agency)
{
    return agency == Agency::Shutterstock ? 7 : 0;
}

} // namespace Agencies
