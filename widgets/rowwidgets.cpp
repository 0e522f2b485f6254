#include "widgets/rowwidgets.h"

#include "core/iptcnote.h"
#include "core/rowdata.h"
#include "core/rowlist.h"
#include "metadata/fieldtable.h"
#include "metadata/paths.h"
#include "metadata/placevalues.h"
#include "metadata/writefailure.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/thumbnailcell.h"

#include <QCheckBox>
#include <QStyle>

#include <utility>

namespace {

const QString NOT_READ = QStringLiteral("Not read: left unchanged");
const QString NOT_FOUND = QStringLiteral("File not found");
const QString TAGS_PLACEHOLDER = QStringLiteral("tag1, tag2, tag3");

void bring_up_to_date(CounterPlainTextEdit *edit, const QString &text, int limit)
{
    // A new limit cuts nothing: a value past it stays whole and is marked.
    if (edit->limit() != limit)
        edit->set_max_value(limit);
    if (edit->text() != text)
        edit->show_text(text, limit);
}

bool shows_thumbnail(const ThumbnailCell *cell, const RowData &data)
{
    const QPixmap shown = cell->picture();
    if (data.thumbnail.isNull())
        return shown.isNull() && cell->text().isEmpty() == data.thumbnail_pending;
    return shown.cacheKey() == data.thumbnail.cacheKey();
}

} // namespace

// The widgets are made inside the viewport that shows them: a widget moved
// there from outside would be polished for its new style once more.
RowWidgets::RowWidgets(QWidget *viewport)
    : selected(new QCheckBox(viewport))
    , thumbnail(new ThumbnailCell(viewport))
    , title(new CounterPlainTextEdit(QStringLiteral("chars"), DEFAULT_LIMITS.title, QString(),
                                     viewport))
    , description(new CounterPlainTextEdit(QStringLiteral("chars"), DEFAULT_LIMITS.description,
                                           QString(), viewport))
    , tags(new CounterPlainTextEdit(QStringLiteral("tags"), DEFAULT_LIMITS.tags, QString(),
                                    viewport))
{
    // The check boxes and thumbnails are picked out by name in one sheet on
    // the table rather than given sheets of their own, which would give each
    // a style object of its own.
    selected->setObjectName(QStringLiteral("rowCheckBox"));
    thumbnail->setObjectName(QStringLiteral("rowThumbnail"));
    for (QWidget *widget : {cell(0), cell(1), cell(2), cell(3), cell(4)})
        widget->hide();
}

QWidget *RowWidgets::cell(int column) const
{
    switch (column) {
    case 0:
        return selected;
    case 1:
        return thumbnail;
    case 2:
        return title;
    case 3:
        return description;
    default:
        return tags;
    }
}

void RowWidgets::bind(int row, const RowData &data, const Limits &limits, bool read_only)
{
    m_row = row;
    m_read_only = read_only;
    m_limits = limits;
    selected->setChecked(data.checked);
    thumbnail->show_path(data.path);
    thumbnail->show_picture(data.thumbnail, data.thumbnail_pending);
    title->show_text(data.title, limits.title);
    description->show_text(data.description, limits.description);
    tags->show_text(data.tags, limits.tags);
    _show_read_state(data);
}

void RowWidgets::refresh(const RowData &data, const Limits &limits)
{
    m_limits = limits;
    selected->setChecked(data.checked);
    // A picture already shown is not set again: that would repaint the cell
    // for nothing.
    if (!shows_thumbnail(thumbnail, data))
        thumbnail->show_picture(data.thumbnail, data.thumbnail_pending);
    bring_up_to_date(title, data.title, limits.title);
    bring_up_to_date(description, data.description, limits.description);
    bring_up_to_date(tags, data.tags, limits.tags);
    if (data.facts.unread != m_unread || data.facts.gone != m_gone)
        _show_read_state(data);
    else
        _show_marks(data);
}

void RowWidgets::take_limits(const Limits &limits)
{
    m_limits = limits;
    const std::pair<CounterPlainTextEdit *, int> limited[] = {
        {title, limits.title}, {description, limits.description}, {tags, limits.tags}};
    for (const auto &[edit, limit] : limited) {
        if (edit->limit() != limit)
            edit->set_max_value(limit);
    }
}

void RowWidgets::set_read_only(bool read_only)
{
    m_read_only = read_only;
    _apply_read_only();
}

void RowWidgets::_show_read_state(const RowData &data)
{
    // Saving never writes a file whose metadata it has not seen, so such a
    // row takes no edits and says why.
    m_unread = data.facts.unread;
    m_gone = data.facts.gone;
    thumbnail->show_gone(m_gone);
    for (CounterPlainTextEdit *edit : {title, description, tags})
        edit->setPlaceholderText(m_gone ? NOT_FOUND : m_unread ? NOT_READ : QString());
    if (!m_unread)
        tags->setPlaceholderText(TAGS_PLACEHOLDER);
    _apply_read_only();
    _show_marks(data);
}

void RowWidgets::_show_marks(const RowData &data)
{
    // What Save will do something about shows where the user looks: on the
    // field's counter, each reason with its own look, named in its tooltip.
    // A value past its limit the editor sees itself.
    const std::array<CounterPlainTextEdit *, 3> editors{title, description, tags};
    for (const RowField field : ROW_FIELDS) {
        CounterPlainTextEdit *edit = editors[std::size_t(field)];
        std::vector<CounterPlainTextEdit::RowMark> marks;
        QString lead;
        if (field == RowField::Title) {
            lead = m_unread ? data.path + QLatin1Char('\n') + (m_gone ? GONE_REASON : UNREAD_REASON)
                            : data.path;
            if (!data.facts.leftover.isEmpty())
                marks.emplace_back(FieldMark::NotSaved,
                                   data.facts.leftover_in_use
                                       ? written_elsewhere_when_read_reason(data.facts.leftover)
                                       : leftover_reason(data.facts.leftover));
        }
        // Not a warning: Save writes what the row shows, and IPTC can only
        // take the beginning of a long value.
        if (!m_unread) {
            if (const QString cut = IptcNote::note(data, field, m_limits); !cut.isEmpty())
                lead = lead.isEmpty() ? cut : lead + QStringLiteral("\n\n") + cut;
        }
        const auto places =
            data.facts.disagreeing_places.find(FieldTable::VALUES[std::size_t(field)]);
        if (places != data.facts.disagreeing_places.end())
            marks.emplace_back(FieldMark::PlacesDisagree,
                               PlaceValues::tooltip(places->first, places->second));
        const std::optional<QString> &conflict = data.conflicts[std::size_t(field)];
        if (conflict) {
            marks.emplace_back(
                FieldMark::Conflict,
                QStringLiteral("Another program changed this in the file since it was read. The "
                               "file now holds:\n%1\nYour text is kept: the next Save writes it "
                               "over that.")
                    .arg(conflict->isEmpty() ? QStringLiteral("(nothing)") : *conflict));
        }
        // Save never writes a file it has not read: its length is no warning.
        edit->set_written(!m_unread);
        edit->set_row_marks(lead, marks);
    }
    // A row whose texts differ from its file says so at its check box.
    const bool unsaved = data.unsaved();
    if (selected->property("unsaved").toBool() != unsaved) {
        selected->setProperty("unsaved", unsaved);
        selected->setToolTip(unsaved ? QStringLiteral("Unsaved changes") : QString());
        selected->style()->unpolish(selected);
        selected->style()->polish(selected);
    }
}

void RowWidgets::_apply_read_only()
{
    for (CounterPlainTextEdit *edit : {title, description, tags})
        edit->setReadOnly(m_read_only || m_unread);
}

void RowWidgets::release()
{
    m_row = -1;
    m_placed.fill(QRect());
    for (int column = 0; column < COLUMNS; ++column)
        cell(column)->hide();
}

bool RowWidgets::holds_focus() const
{
    const QWidget *focus = selected->window()->focusWidget();
    if (!focus)
        return false;
    for (int column = 0; column < COLUMNS; ++column) {
        const QWidget *widget = cell(column);
        if (widget == focus || widget->isAncestorOf(focus))
            return true;
    }
    return false;
}

void RowWidgets::moved_by(int dx, int dy)
{
    for (QRect &cell : m_placed) {
        if (!cell.isNull())
            cell.translate(dx, dy);
    }
}
