#pragma once

#include "widgets/limits.h"

#include <QDialog>

class CounterPlainTextEdit;

/// Asks for one title, description and tags text to set on every checked row.
class MultiEditDialog final : public QDialog
{
    Q_OBJECT

public:
    struct Values {
        QString title;
        QString description;
        QString tags;
    };

    MultiEditDialog(const Limits &limits, QWidget *parent = nullptr);

    /// The three texts exactly as typed: nothing is trimmed or reformatted.
    Values values() const;

    CounterPlainTextEdit *const title_edit;
    CounterPlainTextEdit *const description_edit;
    CounterPlainTextEdit *const tags_edit;
};
