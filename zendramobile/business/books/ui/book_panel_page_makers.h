#pragma once

#include "business/shell/global_data_manager.h"

#include <functional>

class BookPanelViewModel;
class QWidget;

// Makers of the book panel's pages that other features own (messages,
// account, history, price alerts, news, economic calendar). A feature
// registers its maker at start-up; the panel builds the page the first time
// its tab shows and keeps it. A tab without a maker shows a placeholder.
//
// A page that wants to know when it is shown or hidden registers with the
// second form: its maker also gets the panel's view model, on which it adds
// a page-changed observer (see BookPanelViewModel).
namespace BookPanelPageMakers {

using Maker = std::function<QWidget *(QWidget *parent)>;
using PanelMaker = std::function<QWidget *(QWidget *parent, BookPanelViewModel *panel)>;

void set(BookPanelTitleType type, Maker maker);
void set(BookPanelTitleType type, PanelMaker maker);
// The page of a tab, or nullptr when no feature has registered one.
QWidget *make(BookPanelTitleType type, QWidget *parent, BookPanelViewModel *panel = nullptr);
// The account strip under the tickets table on MT4/MT5 servers, made by the
// feature that owns the account values; none while no maker is set.
void setTicketAccountStrip(Maker maker);
QWidget *makeTicketAccountStrip(QWidget *parent);
// Forgets every maker (tests).
void clear();

} // namespace BookPanelPageMakers
