#pragma once

/// The three limits: characters in a title, characters in a description, and
/// tags in a tags text. Each is a whole number greater than zero.
struct Limits {
    int title = 200;
    int description = 250;
    int tags = 50;

    bool operator==(const Limits &o) const
    {
        return title == o.title && description == o.description && tags == o.tags;
    }
    bool operator!=(const Limits &o) const { return !(*this == o); }
};

inline constexpr Limits DEFAULT_LIMITS{200, 250, 50};
