/*
 * Keeps one page maker per tab, stored under the tab type's integer value, and calls it each time
 * makePage is asked; nothing built is cached here.
 */
#include "business/shell/book_panel_page_makers.h"

void BookPanelPageMakers::setPageMaker(BookPanelTitleType type, Maker maker)
{
    // An empty maker must be caught before the wrapping: the lambda around it would count as set
    // and throw when called.
    if (!maker) {
        m_pages.remove(static_cast<int>(type));
        return;
    }
    m_pages.insert(static_cast<int>(type), [maker = std::move(maker)](QWidget *parent, BookPanelViewModel *) {
        return maker(parent);
    });
}

void BookPanelPageMakers::setPageMaker(BookPanelTitleType type, PanelMaker maker)
{
    if (!maker) {
        m_pages.remove(static_cast<int>(type));
        return;
    }
    m_pages.insert(static_cast<int>(type), std::move(maker));
}

QWidget *BookPanelPageMakers::makePage(BookPanelTitleType type, QWidget *parent,
                                       BookPanelViewModel *panel) const
{
    // A tab without an entry yields an empty function, hence the nullptr.
    const PanelMaker maker = m_pages.value(static_cast<int>(type));
    return maker ? maker(parent, panel) : nullptr;
}

void BookPanelPageMakers::setTicketAccountStripMaker(Maker maker)
{
    m_ticketAccountStrip = std::move(maker);
}

QWidget *BookPanelPageMakers::makeTicketAccountStrip(QWidget *parent) const
{
    const Maker maker = m_ticketAccountStrip;
    return maker ? maker(parent) : nullptr;
}
