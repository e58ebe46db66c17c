#pragma once

#include "business/main/global_data_manager.h"

#include <functional>

class QWidget;

// Makers of the book panel's pages that other features own (messages,
// account, history, price alerts, news, economic calendar). A feature
// registers its maker at start-up; the panel builds the page the first time
// its tab shows and keeps it. A tab without a maker shows a placeholder.
namespace BookPanelPageMakers {

using Maker = std::function<QWidget *(QWidget *parent)>;

void set(BookPanelTitleType type, Maker maker);
// The page of a tab, or nullptr when no feature has registered one.
QWidget *make(BookPanelTitleType type, QWidget *parent);
// Forgets every maker (tests).
void clear();

} // namespace BookPanelPageMakers
