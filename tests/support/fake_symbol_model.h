#pragma once

#include "business/shell/data/symbol_model_api.h"

#include <QString>

#include <utility>

// A symbol model that keeps the prices it is given and counts the refreshes
// of its buy and sell views, for tests of the chart's data without the
// market watch.
class FakeSymbolModel final : public SymbolModelApi
{
public:
    explicit FakeSymbolModel(QString name)
        : m_name(std::move(name))
    {}
    QString name() const override { return m_name; }
    double ask() const override { return m_ask; }
    double bid() const override { return m_bid; }
    void setAsk(double price) override { m_ask = price; }
    void setBid(double price) override { m_bid = price; }
    void updateBSObs() override { ++refreshes; }

    int refreshes = 0;

private:
    QString m_name;
    double m_ask = 0;
    double m_bid = 0;
};
