#pragma once

#include "business/common/trade_message/trade_message_interface.h"

#include <utility>

// A deposit or withdrawal: "USD 1,234.50" under the title "Deposit".
class TransactMessageModel final : public TradeMessageInterface
{
public:
    TransactMessageModel(QString text, QString time, QString title)
        : m_text(std::move(text))
        , m_time(std::move(time))
        , m_title(std::move(title))
    {}

    TradeMsgType type() const override { return TradeMsgType::transact; }
    // The event named by the title ("Deposit" -> deposit).
    TradeEventType tradeEventType() const override { return tradeEventTypeFrom(m_title); }
    QString message(const SettingsDataManager &) const override { return m_text; }
    QString time() const override { return m_time; }
    QString fullId() const override { return QString(); }
    QString title() const { return m_title; }

private:
    QString m_text;
    QString m_time;
    QString m_title;
};
