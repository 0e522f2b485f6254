#pragma once

#include "core/rowdata.h"

#include <QChar>
#include <QString>

#include <array>
#include <vector>

/// One keystroke: a letter typed at the end of a row's field.
struct Keystroke {
    int row = 0;
    RowField field = RowField::Title;
    QChar key;
};

/// The texts of each row's three fields (RowField order).
using TypedRows = std::vector<std::array<QString, 3>>;

/// The keystrokes a seed gives over `rows` rows, in runs of a few in one
/// field before moving to another, as a person types: the same for the
/// same seed, in whatever process it is asked.
std::vector<Keystroke> typing_plan(quint32 seed, int rows, int count);

/// What each field shows after the first `typed` keystrokes of the plan,
/// every field having started empty.
TypedRows typed_after(const std::vector<Keystroke> &plan, int rows, int typed);
