#pragma once

#include "zendra_mds/business/basic_biz_handler.h"

// The dispatcher for MT gateway servers: the same routing, with the gateway's
// error information, account reply, symbol list, execution records, rejects
// and its own message types (bar history, trade records).
class MTBasicBizHandler : public BasicBizHandler
{
    Q_OBJECT
public:
    MTBasicBizHandler(AmsFeed *ams, std::shared_ptr<BizMsgHandler> bizMsgHandler, bool execModeKnown,
                      MarketDataService *mds, int ackDelay, std::shared_ptr<Statistics> statistics,
                      SymbolDict *symDict, int mtVer, QObject *parent = nullptr);

    bool isMt() const override { return true; }

    void dealWithErrInfo(const std::optional<KorrinErrInfo> &errInfo, const QVariantMap &messageMap,
                         std::optional<bool> importCertFromKorrin = std::nullopt,
                         const QString &msgType = QStringLiteral("wsData")) override;
    KorrinErrInfo readErrInfo(const std::optional<JsonObject> &object) const override;

protected:
    void onWsGetAcctInfoRead(const JsonObject &reply, AccountInfoPtr &account) override;
    SymbolListReader symbolListReader() const override;
    void onWsExecRp(const JsonObject &envelope) override;
    void onReject(const JsonObject &message, const std::optional<KorrinErrInfo> &errInfo) override;
    void unhandledWsMsg(const QString &type, const JsonObject &message) override;
    void onTradeRecord(const JsonObject &envelope);
};
