#pragma once

#include "metadata/readfacts.h"

#include <QString>

class QCheckBox;
class CounterPlainTextEdit;

/// One table row: the file it writes to and the widgets that hold its values.
/// The table owns the widgets; the record only refers to them.
struct RowEditors {
    QString path; ///< absolute, links followed, letter case as on disk
    QCheckBox *selected = nullptr;
    CounterPlainTextEdit *title = nullptr;
    CounterPlainTextEdit *description = nullptr;
    CounterPlainTextEdit *tags = nullptr;
    ReadFacts facts; ///< what reading the file learned; saving respects it
};
