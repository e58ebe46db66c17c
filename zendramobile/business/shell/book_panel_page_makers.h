#pragma once

#include "business/shell/global_data_manager.h"

#include <QHash>

#include <functional>

class BookPanelViewModel;
class QWidget;

// Makers of the book panel's pages that other features own (messages,
// account, history, price alerts, news, economic calendar). Start-up keeps
// them in the session context (SessionContext::bookPages); each feature's
// registration sets its maker there, and the panel builds the page the first
// time its tab shows and keeps it. A tab without a maker shows a placeholder.
//
// A page that wants to know when it is shown or hidden registers with the
// second form: its maker also gets the panel's view model, on which it adds
// a page-changed observer (see BookPanelViewModel).
class BookPanelPageMakers
{
public:
    using Maker = std::function<QWidget *(QWidget *parent)>;
    using PanelMaker = std::function<QWidget *(QWidget *parent, BookPanelViewModel *panel)>;

    // Sets the maker of a tab's page (an empty one removes it).
    void setPageMaker(BookPanelTitleType type, Maker maker);
    void setPageMaker(BookPanelTitleType type, PanelMaker maker);
    // The page of a tab, or nullptr when no feature has set a maker for it.
    QWidget *makePage(BookPanelTitleType type, QWidget *parent, BookPanelViewModel *panel = nullptr) const;
    // The account strip under the tickets table on MT4/MT5 servers, made by
    // the feature that owns the account values; none while no maker is set.
    void setTicketAccountStripMaker(Maker maker);
    QWidget *makeTicketAccountStrip(QWidget *parent) const;

private:
    QHash<int, PanelMaker> m_pages;
    Maker m_ticketAccountStrip;
};
