#pragma once

#include <functional>

class QWidget;

// The main window's panels that features beside the shell build. Each
// feature sets its maker at start-up; a maker left empty leaves the panel's
// place to a view with the panel's title.
struct PanelMakers
{
    using Maker = std::function<QWidget *(QWidget *parent)>;

    // The book panel (the books).
    Maker books;
    // The market-watch panel (the market watch).
    Maker marketWatch;
};
