/*
 * Keeps one process-wide table from tab type to maker, where registering a type again replaces its
 * maker.
 */
#include "business/books/desktop/book_panel_page_makers.h"

#include <QHash>

namespace {

QHash<int, BookPanelPageMakers::Maker> &makers()
{
    // Created on first use, so registration works even during static initialisation.
    static QHash<int, BookPanelPageMakers::Maker> all;
    return all;
}

} // namespace

void BookPanelPageMakers::set(BookPanelTitleType type, Maker maker)
{
    makers().insert(static_cast<int>(type), std::move(maker));
}

QWidget *BookPanelPageMakers::make(BookPanelTitleType type, QWidget *parent)
{
    const Maker maker = makers().value(static_cast<int>(type));
    return maker ? maker(parent) : nullptr;
}

void BookPanelPageMakers::clear()
{
    makers().clear();
}
