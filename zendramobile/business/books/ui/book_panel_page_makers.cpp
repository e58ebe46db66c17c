/*
 * Keeps one process-wide table of page makers, keyed by tab type, and a separate slot for the
 * strip under the tickets table. Both forms of set() write to the same table, so a later
 * registration of a type replaces the earlier one, whichever form either used, and an empty maker
 * removes it.
 */
#include "business/books/ui/book_panel_page_makers.h"

#include <QHash>

namespace {

QHash<int, BookPanelPageMakers::PanelMaker> &makers()
{
    static QHash<int, BookPanelPageMakers::PanelMaker> all;
    return all;
}

BookPanelPageMakers::Maker &ticketAccountStrip()
{
    static BookPanelPageMakers::Maker maker;
    return maker;
}

} // namespace

void BookPanelPageMakers::set(BookPanelTitleType type, Maker maker)
{
    if (!maker) {
        makers().remove(static_cast<int>(type));
        return;
    }
    // Wrapped to the two-argument form, dropping the panel, so that make() has one kind of maker
    // to call.
    makers().insert(
        static_cast<int>(type),
        [maker = std::move(maker)](QWidget *parent, BookPanelViewModel *) { return maker(parent); });
}

void BookPanelPageMakers::set(BookPanelTitleType type, PanelMaker maker)
{
    if (!maker) {
        makers().remove(static_cast<int>(type));
        return;
    }
    makers().insert(static_cast<int>(type), std::move(maker));
}

QWidget *BookPanelPageMakers::make(BookPanelTitleType type, QWidget *parent, BookPanelViewModel *panel)
{
    // A copy, so a maker that changes the table while it runs does not destroy itself; a type
    // without an entry gives an empty function.
    const PanelMaker maker = makers().value(static_cast<int>(type));
    return maker ? maker(parent, panel) : nullptr;
}

void BookPanelPageMakers::setTicketAccountStrip(Maker maker)
{
    ticketAccountStrip() = std::move(maker);
}

QWidget *BookPanelPageMakers::makeTicketAccountStrip(QWidget *parent)
{
    const Maker maker = ticketAccountStrip();
    return maker ? maker(parent) : nullptr;
}

void BookPanelPageMakers::clear()
{
    makers().clear();
    ticketAccountStrip() = nullptr;
}
