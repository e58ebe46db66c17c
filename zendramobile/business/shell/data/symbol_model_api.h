#pragma once

#include <QString>

// What the main chart needs of the market watch's SymbolModel: the symbol on
// the chart with its live bid and ask. The market watch's class implements
// it and installs its factory in MainChartHooks.
class SymbolModelApi
{
public:
    virtual ~SymbolModelApi() = default;

    // "" for the empty model.
    virtual QString name() const = 0;
    virtual double ask() const = 0;
    virtual double bid() const = 0;
    // The ask (bid) display text at the symbol's digits with its arrow, and the value.
    virtual void setAsk(double price) = 0;
    virtual void setBid(double price) = 0;
    // Refreshes the observable bid, ask and spread texts.
    virtual void updateBSObs() = 0;
};
