#pragma once

#include "zendra_mds/business/korrin_client_api.h"

// The request side for MT gateway servers: order requests in the gateway's
// "RequestInfo" form, logins written as numbers, and the queries whose form
// differs. The threshold order and the ticket merge keep the native form.
class MtClientApi : public KorrinClientAPI
{
    Q_OBJECT
public:
    using KorrinClientAPI::KorrinClientAPI;

    // Market, limit and stop orders in the gateway's form; a threshold order
    // keeps the native form.
    QCoro::Task<OrderRequestResult> placeOrder(OrderDraft draft) override;
    QCoro::Task<OrderRequestResult> cancelOrder(CancelOrderRequest request) override;
    QCoro::Task<OrderRequestResult> replaceOrder(QString acct, Order *order) override;

    QCoro::Task<BizApiRet3> querySymbolList() override;
    QCoro::Task<BizApiRet3> queryOpenOrders(QString login) override;
    QCoro::Task<BizApiRet3> queryNetPosition(QString login) override;
    QCoro::Task<BizApiRet3> queryAccountInfo(QString login) override;
    QCoro::Task<BizApiRet3> queryTickets(QString login, QString closedUntil) override;
    QCoro::Task<BizApiRet3> queryTradeHistory(TradeHistoryRequest request) override;
    QCoro::Task<BizApiRet3> queryChart(ChartRequest request, QString orgTag, bool paging = false) override;

protected:
    bool readsMtErrors() const override { return true; }
    void writeLogin(JsonWriter &writer, const QString &login) const override;

private:
    // {"MT":"OrdReq","Tok":..,"RequestInfo":{"login":L,"trade":{...}}}; fill writes the trade's members.
    QCoro::Task<OrderRequestResult> postTrade(const QString &acct,
                                              const std::function<void(JsonWriter &)> &fill);
    static void putPrice(JsonWriter &w, const char *key, double value);
    // A price of a new order: the decimal's own digits, as a JSON number.
    static void putPrice(JsonWriter &w, const char *key, const Decimal &value);
};
