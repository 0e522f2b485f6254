#pragma once

#include "core/limits.h"

#include <QString>

#include <optional>

/// The stock agencies whose limits the limits dialog offers as presets.
/// Custom: limits of the user's own.
enum class Agency { Custom, AdobeStock, Shutterstock };

namespace Agencies {

/// Every agency in the order the presets are offered, Custom last.
inline constexpr Agency ALL[] = {Agency::AdobeStock, Agency::Shutterstock, Agency::Custom};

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
