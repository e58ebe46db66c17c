#pragma once

#include "core/network/http_request.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/login_info.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/order_request_args.h"
#include "zendra_mds/business/order_request_result.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string_view>

class AmsFeed;
class AppTimer;
class GzipInflater;
class JsonWriter;
class MarketDataService;
class MsgEncryptor;
struct ChartRequest;
struct TradeHistoryRequest;

// The request side of the trading-server client: the two login steps and the
// re-login, every order request, query and subscription, the signed
// "SignedReq" wrapper, and the evaluation of every REST reply into the result
// triple. MtClientApi overrides the requests whose form differs on MT gateways.
class KorrinClientAPI : public QObject
{
    Q_OBJECT
public:
    KorrinClientAPI(AmsFeed *ams, BasicBizHandler *basicBiz, KorrinClientComm *clientComm, bool devMode,
                    MarketDataService *mds, std::shared_ptr<MsgEncryptor> encryptor,
                    QObject *parent = nullptr);
    ~KorrinClientAPI() override;

    LoginInfo loginInfo;
    bool devMode = false;
    bool reLoginInProgress = false;

    MsgEncryptor *encryptor() const { return m_encryptor.get(); }
    // A certificate imported after sign-in, or the server's word that it no
    // longer wants signatures (none): the requests that follow use it.
    void setEncryptor(std::shared_ptr<MsgEncryptor> encryptor) { m_encryptor = std::move(encryptor); }
    KorrinClientComm *clientComm() const { return m_clientComm; }

    // ---- login ------------------------------------------------------------------
    QCoro::Task<BizApiRet3> login(QString account, QString password, int wlInfoVer = 0, QString frm = {});
    QCoro::Task<BizApiRet3> loginSuccessAndInitWS(BizApiRet3 loginResult);
    CommResult loginToWebsocket();
    QCoro::Task<BizApiRet3> reLogin();
    // Drops the session and logs in again in the background; one at a time.
    QCoro::Task<> resetDataAndReLogin();
    void changeSessToken(const QString &token) { loginInfo.tok = token; }
    // Developer action: makes the next requests carry a wrong login.
    void changeLoginUser() { loginInfo.account = QStringLiteral("123"); }
    QString getCurrentUser() const;
    void setSupportsGZip(bool supportsGZip);
    bool reLoginTimerRunning() const;

    // ---- envelope ---------------------------------------------------------------
    // Base64 (standard or URL-safe) of gzip of UTF-8 JSON; fails (WireFormatError)
    // on anything else. The gzip header is checked before anything is inflated;
    // `inflater` is the connection's reused zlib stream (a fresh one without it);
    // the text may inflate to at most `limit` bytes (KorrinClientComm::kMaxInflatedFrame
    // when not given).
    static QByteArray gzipBase64Decode(std::string_view text, GzipInflater *inflater = nullptr,
                                       qsizetype limit = -1);
    void ackWebsocketMsg(int delayMs);
    void wsCallbackHaveReceivePongMsg();

    // ---- posting ----------------------------------------------------------------
    QCoro::Task<BizApiRet3> signAndPostRequest(QByteArray raw, QString frm = {},
                                               std::optional<QString> password = std::nullopt,
                                               bool requiresLoginFirst = true,
                                               HttpResponseType responseType = HttpResponseType::json);
    QCoro::Task<BizApiRet3> postRequest(QByteArray body, QString frm = {}, bool requiresLoginFirst = true,
                                        HttpResponseType responseType = HttpResponseType::json);
    static BizApiRet3 customErrorBizApiRet3(const QString &error = {});
    static BizApiRet3 customSuccessBizApiRet3();

    // ---- orders -------------------------------------------------------------------
    // A new order of any type, written in the dialect's form: the one place
    // where a draft's type picks the members of the request.
    virtual QCoro::Task<OrderRequestResult> placeOrder(OrderDraft draft);
    virtual QCoro::Task<OrderRequestResult> cancelOrder(CancelOrderRequest request);
    // The order is changed in place into the cancel-replace request.
    virtual QCoro::Task<OrderRequestResult> replaceOrder(QString acct, Order *order);
    QCoro::Task<OrderRequestResult> mergeTickets(QString acct, SymbolPtr symbol, QStringList tktIds);

    // ---- queries and subscriptions ------------------------------------------------
    virtual QCoro::Task<BizApiRet3> querySymbolList();
    virtual QCoro::Task<BizApiRet3> queryOpenOrders(QString login);
    virtual QCoro::Task<BizApiRet3> queryNetPosition(QString login);
    virtual QCoro::Task<BizApiRet3> queryAccountInfo(QString login);
    // closedUntil: "yyyy/MM/dd".
    virtual QCoro::Task<BizApiRet3> queryTickets(QString login, QString closedUntil);
    virtual QCoro::Task<BizApiRet3> queryTradeHistory(TradeHistoryRequest request);
    virtual QCoro::Task<BizApiRet3> queryChart(ChartRequest request, QString orgTag, bool paging = false);
    QCoro::Task<BizApiRet3> subscribeNews();
    QCoro::Task<BizApiRet3> subscribeEconomicCalendar();
    QCoro::Task<BizApiRet3> changePricingDomain(QString domain);
    QCoro::Task<BizApiRet3> transferCertificate(QString certificate, QString transferPassword);
    QCoro::Task<BizApiRet3> importCertificate(QString transferPassword);
    QCoro::Task<BizApiRet3> changePassword(QString current, QString newPassword, bool investor);
    // Level 2, reference-counted per symbol.
    QCoro::Task<BizApiRet3> subscribeMarketData(SymbolPtr symbol, bool toUnsubscribe = false);
    // Level 1, one batch of names.
    QCoro::Task<BizApiRet3> subscribeMarketDataBatchRequest(QStringList names, bool toUnsubscribe = false);
    void reSubscribeSym();

protected:
    // The dialect's reading of a REST reply's "ErrInfo".
    virtual bool readsMtErrors() const { return false; }
    // How the WebSocket login writes the login name.
    virtual void writeLogin(JsonWriter &writer, const QString &login) const;
    static BizApiRet3 refused(const QString &reason);
    QCoro::Task<BizApiRet3> postBody(const JsonWriter &writer, QString frm = {});
    QCoro::Task<BizApiRet3> signAndPostBody(const JsonWriter &writer);
    // An order request, signed when the session signs, with its typed result.
    QCoro::Task<OrderRequestResult> postOrderRequest(const JsonWriter &writer);
    QCoro::Task<OrderRequestResult> placeNative(Order order, ExactOrderNumbers exact = {});
    QCoro::Task<BizApiRet3> postReLoginResult(BizApiRet3 result);

    QPointer<KorrinClientComm> m_clientComm;
    QPointer<BasicBizHandler> m_basicBiz;
    MarketDataService *m_mds;
    AmsFeed *m_ams;
    std::shared_ptr<MsgEncryptor> m_encryptor;
    std::unique_ptr<AppTimer> m_reLoginTimer;
};
