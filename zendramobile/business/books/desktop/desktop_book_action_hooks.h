#pragma once

#include "business/books/modules/book_action_hooks.h"

// The books' questions as the movable alert box of the window, and the ticket
// panel's close: the close question, then the ticket closed in full.
class DesktopBookActionHooks : public BookActionHooks
{
public:
    void ask(QWidget *context, const QString &question, std::function<void()> onYes) override;
    void openTicketPanel(QWidget *context, const Ticket &ticket, int tab) override;

    // Installs these hooks unless others (a test's) are installed.
    static void installOnce();
};
