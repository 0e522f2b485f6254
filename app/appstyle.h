#pragma once

/// The program's one style sheet, applied to the whole application before any
/// window exists: a dark theme with #8627FF as the accent for selections.
extern const char APP_STYLE[];
