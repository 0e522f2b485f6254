/*
 * Decides whether a row passes the list's search and its quick filter. The searched text and the
 * query must both have gone through fold, because found compares them literally.
 */
#include "core/rowfilter.h"

#include "core/fieldlimits.h"
#include "core/fieldtext.h"
#include "core/rowdata.h"

#include <QStringList>

namespace RowFilter {

QString fold(const QString &text)
{
    // Plain ASCII, most of what is searched, needs no decomposition.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toCaseFolded();
    // Decomposition parts a letter from its accent, so dropping the marks leaves the bare letter:
    // "Café" becomes "Cafe", then "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            folded.append(c);
    }
    return folded.toCaseFolded();
}

QString search_text(const RowData &row)
{
    // The newline keeps a query word from matching across the end of one text and the start of the
    // next.
    const QChar separator(u'\n');
    return fold(file_name(row.path) + separator + row.title + separator + row.description +
                separator + row.tags);
}

bool found(const QString &haystack, const QString &folded_query)
{
    // Words, so that "beach sunset" finds a row naming both anywhere.
    for (const QStringView word : QStringView(folded_query).split(u' ', Qt::SkipEmptyParts)) {
        if (!haystack.contains(word))
            return false;
    }
    // A query without words gets here at once, so an empty search finds every row.
    return true;
}

bool passes(const RowData &row, QuickFilter filter, int fewer_than, const Limits &limits)
{
    // The texts of an unread row say nothing about its file, so the filters that judge texts leave
    // it out; NotRead is the one that shows it.
    switch (filter) {
    case QuickFilter::None:
        return true;
    case QuickFilter::MissingTitle:
        return !row.facts.unread && row.title.trimmed().isEmpty();
    case QuickFilter::MissingDescription:
        return !row.facts.unread && row.description.trimmed().isEmpty();
    // With `fewer_than` at 5, a row with 4 tags passes and one with 5 does not.
    case QuickFilter::FewTags:
        return !row.facts.unread && FieldText::count(row.tags, FieldText::Count::Tags) < fewer_than;
    case QuickFilter::OverLimit:
        return !row.facts.unread && FieldLimits::any_over(row, limits);
    case QuickFilter::Unsaved:
        return row.unsaved();
    case QuickFilter::NotRead:
        return row.facts.unread;
    case QuickFilter::PlacesDisagree:
        return !row.facts.disagreeing_places.empty();
    }
    return true;
}

QString file_name(const QString &path)
{
    // Without a slash lastIndexOf gives -1, and the whole path is the name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString folder_of(const QString &path)
{
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace RowFilter
