#pragma once

#include "business/common/trade_message/trade_message_interface.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

// A dividend booked on a ticket. Its amounts stay the texts the server sent.
class DividendMessageModel final : public TradeMessageInterface
{
public:
    QString amount;
    QString amount2;
    QString exchangeRate;
    QString dividendType;
    QString ccy;
    QString ccy2;
    QString side;
    QString amountPerUnit;
    QString qty;
    QString symbolNameText;
    QString timeText;
    QString ticketNumber;
    SymbolPtr symbol;

    TradeMsgType type() const override { return TradeMsgType::dividend; }
    TradeEventType tradeEventType() const override { return TradeEventType::dividend; }
    // "type amount ccy rate amount2 ccy2 [symbol side qty perUnit ccy]", the
    // quantity in lots when trading by lots.
    QString message(const SettingsDataManager &accountSettings) const override;
    // The time text with "/" written as ".".
    QString time() const override;
    QString fullId() const override { return QStringLiteral("Ticket#") + ticketNumber; }
    std::optional<QString> symbolName() const override { return symbolNameText; }
    // The quantity text as a number; none when it is not one.
    std::optional<double> tradeQty() const override;

    QString message(bool tradeByLots) const;
};
