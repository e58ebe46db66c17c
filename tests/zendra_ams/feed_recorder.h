/*
 * Writes a readable log of callbacks, so that a test can compare their order and flags as plain
 * strings. Each override first passes the call to the base recorder and then appends one entry to
 * the trail. Entries for open orders and tickets also carry the sizes of the facade's pools, read
 * while the callback runs, which shows whether the pools were updated before the application was
 * told.
 */
#pragma once

#include "recording_biz_msg_handler.h"

#include "zendra_ams/zendra_ams.h"

// Records the callbacks of the pools' concern in order, each with its flags
// and with what the facade's pools held at that moment: the facade must have
// taken every change before the application hears of it.
class FeedRecorder : public RecordingBizMsgHandler
{
    static QString word(bool flag, const char *yes, const char *no)
    {
        return QString::fromLatin1(flag ? yes : no);
    }

public:
    // Has to be set by the test before entries can show pool sizes. While it is null, the entries
    // are still written but without that part.
    ZendraAMS *ams = nullptr;
    QStringList trail;

    // Gives, for instance, " [orders 1 tickets 2]" when the pools hold one open order and two
    // tickets. The leading space lets it be appended directly to an entry.
    QString pools() const
    {
        if (!ams) {
            return QString();
        }
        return QStringLiteral(" [orders %1 tickets %2]")
            .arg(ams->orderPool().openOrders.size())
            .arg(ams->positionPool().getAllTickets()->size());
    }

    void onExecutionData(const ExecutionAllData &data) override
    {
        RecordingBizMsgHandler::onExecutionData(data);
        trail << QStringLiteral("onExecutionData");
    }
    void onOpenOrder(const QList<Order> &orders, bool isRequest, bool ordChange, bool ticketModify) override
    {
        RecordingBizMsgHandler::onOpenOrder(orders, isRequest, ordChange, ticketModify);
        trail << QStringLiteral("onOpenOrder ") + word(isRequest, "request", "push") +
                     word(ordChange, " changed", " unchanged") + word(ticketModify, " ticketModified", "") +
                     pools();
    }
    void onTicket(const QList<Ticket> &tickets, bool isRequest) override
    {
        RecordingBizMsgHandler::onTicket(tickets, isRequest);
        trail << QStringLiteral("onTicket ") + word(isRequest, "request ", "push ") +
                     QString::number(tickets.size()) + pools();
    }
    void onNetPosition(const QList<NetPosition> &positions, std::optional<bool> isRequest) override
    {
        RecordingBizMsgHandler::onNetPosition(positions, isRequest);
        // The word depends on whether the flag is present, not on its value: an empty optional is
        // logged as a request.
        trail << QStringLiteral("onNetPosition ") + word(isRequest.has_value(), "push", "request");
    }
    void onAccountInfo(const AccountInfoPtr &info, bool isRequest) override
    {
        RecordingBizMsgHandler::onAccountInfo(info, isRequest);
        trail << QStringLiteral("onAccountInfo ") + word(isRequest, "request", "push");
    }
    void onMtTradeHistory(const MtTradeHistory &history, bool isRequest) override
    {
        RecordingBizMsgHandler::onMtTradeHistory(history, isRequest);
        trail << QStringLiteral("onMtTradeHistory ") + word(isRequest, "request ", "push ") +
                     QString::number(history.deals.size());
    }
    void onMarketData(const MarketData &data) override
    {
        RecordingBizMsgHandler::onMarketData(data);
        trail << QStringLiteral("onMarketData");
    }
};
