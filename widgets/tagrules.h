#pragma once

#include <QString>

/// Number of tags in a tags text: the pieces between line feeds, commas and
/// semicolons that are not empty after trimming.
int count_tags(const QString &text);

/// The text cut after its last permitted tag. Line breaks are normalized to
/// line feeds first; a text that reaches or passes the limit also loses the
/// separators and spaces that trail its last kept tag.
QString enforce_tags_limit(const QString &text, int max_tags);
