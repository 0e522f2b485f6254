#pragma once

#include <QColor>
#include <QFlags>
#include <QString>
#include <QTextCharFormat>

class QLabel;

/// What a field is marked for. Each mark means one thing and looks like no
/// other: its own colour and, beyond colour, its own symbol, border or
/// underline, so that it is told apart without telling colours apart. The
/// counter warns only of what Save does something about; what Save leaves as
/// it is shows in the words themselves, or quietly.
enum class FieldMark : unsigned {
    /// Save skips the photo: a temporary file of an earlier save is beside it.
    NotSaved = 1u << 0,
    /// Another program changed the field in the file while the user edited it.
    Conflict = 1u << 1,
    /// Longer than the limit: Save writes the part within it.
    OverLimit = 1u << 2,
    /// The file's places hold different values: Save makes them agree.
    PlacesDisagree = 1u << 3,
    /// Fewer tags than the chosen agency takes; Save writes them as they are.
    TooFewTags = 1u << 4,
    /// Exactly at the limit: nothing more can be typed.
    Full = 1u << 5,
    /// A tag that stands more than once: underlined where it repeats.
    DuplicateTag = 1u << 6,
    /// A word no spelling dictionary in use knows: underlined, never counted.
    Spelling = 1u << 7,
};
Q_DECLARE_FLAGS(FieldMarkSet, FieldMark)
Q_DECLARE_OPERATORS_FOR_FLAGS(FieldMarkSet)

/// Where a mark shows.
enum class MarkPlace {
    /// On the counter, as a warning: Save will do something about it.
    CounterWarning,
    /// On the counter, quietly: Save leaves it as it is.
    CounterNote,
    /// Under the words it is about.
    Underline,
};

/// How a mark looks and what it is called.
struct MarkLook {
    FieldMark mark;
    MarkPlace place;
    /// The counter's "mark" property while it shows this mark: the style
    /// sheet picks the counter's colour and border by it.
    const char *key;
    /// Shown before the counter; empty for the marks that show elsewhere.
    const char *symbol;
    QRgb colour;
    /// Its name in plain words, as tooltips and the legend give it.
    const char *name;
    /// What it means and what Save does about it, for the legend.
    const char *meaning;
};

namespace FieldMarks {

/// Every mark, the strongest first: a counter with several takes the look
/// of the first of them and shows all their symbols in this order.
const MarkLook *all();
int count();
const MarkLook &look(FieldMark mark);

/// The marks of the set that show on the counter, warnings and notes.
FieldMarkSet on_counter(FieldMarkSet marks);
/// The marks of the set that the counter warns of.
FieldMarkSet warnings(FieldMarkSet marks);
/// The symbols of the counter's marks, strongest first, without spaces
/// between them ("!✂"); empty when it has none with a symbol.
QString symbols(FieldMarkSet marks);
/// The key of the strongest counter mark; empty for none.
QString counter_key(FieldMarkSet marks);
/// A tooltip's line for the mark: its symbol, its name and what the field
/// holds ("✂ Over the limit: 61 of 50 tags: Save writes the first 50").
QString note(FieldMark mark, const QString &details);

/// The underline of the words of an underline mark.
QTextCharFormat underline(FieldMark mark);

/// Gives a counter label and the badge beside it the look of the marks:
/// the counter its colour and border by the style sheet, the badge the
/// symbols; a badge with none hides.
void show_on(QLabel *counter, QLabel *badge, FieldMarkSet marks);

} // namespace FieldMarks
