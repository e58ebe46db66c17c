#pragma once

struct SessionContext;

// Installs the History and Messages pages of the book panel, the factory of
// the trade-history request model and the record adapters of the history.
class HistoryRegistration
{
public:
    static void install(SessionContext &context);
};
