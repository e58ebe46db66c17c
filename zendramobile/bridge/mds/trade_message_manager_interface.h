#pragma once

#include <QString>

// What the business message handler asks of the trade-message manager of the
// books: reload the history after a login, take a deposit or withdrawal, and
// drop the texts held back while the connection was down. The manager
// implements it; the books' registration keeps it in the session context,
// where the handlers find it (BusinessMsgLinks). A handler that finds none
// skips these steps.
class TradeMessageManagerInterface
{
public:
    virtual ~TradeMessageManagerInterface() = default;

    // Reloads the current account's trade messages: the first page, or the
    // next one with isLoadMore.
    virtual void refreshData(bool isLoadMore) = 0;
    // A deposit or withdrawal pushed by the server (only type 1 is handled).
    virtual void dealDepositedWithdrawn(const QString &currency, const QString &txTime,
                                        const QString &account, int type, double value) = 0;
    // Empties the list of held-back message texts (the WebSocket logged in).
    virtual void clearHeldBackTexts() = 0;
};
