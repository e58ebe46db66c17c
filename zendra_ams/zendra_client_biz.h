#pragma once

#include "zendra_mds/business/ams_feed.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/essential_symbol_dict.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/business/symbol_dict.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BasicBizHandler;
class BizMsgHandler;
class EssentialSymbolSubscribe;
class HttpUtilsMds;
class KorrinClientAPI;
class KorrinClientComm;
class MsgEncryptor;
class Statistics;

// The trading-server client of one login: it builds and wires the quote
// bookkeeping, the symbol dictionary, the account-management facade, the
// inbound dispatcher, the transport, the request side and the quote
// subscriptions, in the dialect of the server, and tears them down again.
//
// The account-management facade comes from `amsFactory`: it is made with the
// server version and wired to the dictionary, the request side and the quote
// bookkeeping. The default factory makes a ZendraAMS; a factory that answers
// nullptr leaves the client without a facade, reporting to the callbacks only.
//
// Destroy a client with deleteLater() (or outside any of its callbacks): a
// callback may run inside the client's own handling of a message.
class ZendraClientBiz : public QObject
{
    Q_OBJECT
public:
    using AmsFactory = std::function<std::unique_ptr<AmsFeed>(int mtVer)>;

    struct Options
    {
        std::shared_ptr<BizMsgHandler> bizMsgHandler;
        ClientAppType clientAppType = ClientAppType::zendra7Win;
        bool devMode = false;
        bool enableL2 = true;
        std::shared_ptr<MsgEncryptor> encryptor;
        // The poster of the REST calls (the login); every client has one.
        std::shared_ptr<HttpUtilsMds> httpPoster;
        bool execModeKnown = false;
        // 0 the own server, 4 or 5 an MT gateway.
        int serverVersion = 0;
        // Delay of the acknowledgement of quotes and depth (the quote throttle).
        int ackDelayMs = 0;
        std::shared_ptr<Statistics> statistics;
        // Host (and port) without scheme: "https://" + host + "/rest".
        QString host;
        QString account;
        AmsFactory amsFactory = defaultAmsFactory();
    };

    // Makes a ZendraAMS of the server version.
    static AmsFactory defaultAmsFactory();

    explicit ZendraClientBiz(Options options, QObject *parent = nullptr);
    ~ZendraClientBiz() override;

    MarketDataService *mds() { return &m_mds; }
    KorrinClientAPI *api() const { return m_api; }
    AmsFeed *ams() const { return m_ams.get(); }
    BasicBizHandler *basicBiz() const { return m_basicBiz; }
    SymbolDict *symDict() { return &m_symDict; }
    EssentialSymbolSubscribe *symbolSubscribe() const { return m_symbolSubscribe; }
    KorrinClientComm *comm() const { return m_comm; }

    // Logs out: nothing is sent, acknowledged or retried any more, the
    // outstanding posts are cancelled, the WebSocket closes, and everything
    // is cleared.
    void stop();
    // Empties the subscriptions, the dictionary, the facade, the quote
    // bookkeeping and the dispatcher's accounts and credentials.
    void clear();

private:
    MarketDataService m_mds;
    SymbolDict m_symDict;
    EssentialSymbolDict m_essentialSymbolDict;
    std::unique_ptr<AmsFeed> m_ams;
    BasicBizHandler *m_basicBiz = nullptr;
    KorrinClientComm *m_comm = nullptr;
    KorrinClientAPI *m_api = nullptr;
    EssentialSymbolSubscribe *m_symbolSubscribe = nullptr;
};
