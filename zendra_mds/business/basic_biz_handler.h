#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/korrin_client_helper.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/quote_frame_reader.h"
#include "zendra_mds/business/server_info.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/util/json_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class AmsFeed;
class EssentialSymbolSubscribe;
class GzipInflater;
class KorrinClientAPI;
class MarketDataService;
class SymbolDict;
struct AcctValue;
struct MarketData;

// The inbound dispatcher of the maker's own trading server: every frame the
// server pushes is parsed once, routed by its "MT" type to the record parsers,
// handed to the account-management facade and then to the application's
// callbacks, its "ErrInfo" evaluated, and the frame acknowledged. It also
// holds the login state of the session. MTBasicBizHandler is the same for MT
// gateway servers.
class BasicBizHandler : public KorrinClientHelper
{
    Q_OBJECT
public:
    BasicBizHandler(AmsFeed *ams, std::shared_ptr<BizMsgHandler> bizMsgHandler, bool execModeKnown,
                    MarketDataService *mds, int ackDelay, std::shared_ptr<Statistics> statistics,
                    SymbolDict *symDict, QObject *parent = nullptr);
    ~BasicBizHandler() override;

    void setApi(KorrinClientAPI *api) { m_api = api; }
    KorrinClientAPI *api() const { return m_api; }
    void setSymbolSubscribe(EssentialSymbolSubscribe *subscribe) { m_symbolSubscribe = subscribe; }
    SymbolDict *symbolDict() const { return m_symDict; }
    MarketDataService *marketDataService() const { return m_mds; }

    virtual bool isMt() const { return false; }

    // Compressed messages and batches inside one frame may nest this deep;
    // anything deeper is refused (logged) and the rest of the frame goes on.
    static constexpr int kMaxNesting = 8;
    // What the compressed messages of one frame may inflate to, all levels
    // together (a binary frame's own gzip comes on top, bounded by the
    // transport), and how many there may be. A frame that passes either has
    // the rest of it dropped, with one log line.
    static constexpr qsizetype kMaxFrameInflation = 32 * 1024 * 1024;
    static constexpr int kMaxCompressedPerFrame = 4096;

    // ---- inbound ---------------------------------------------------------
    // A frame at least this long that may be the symbol list is read on a
    // worker thread: a list of thousands of symbols takes tens of
    // milliseconds to parse and build. Frames that come meanwhile wait, so
    // every frame is still handled in order.
    static constexpr qsizetype kBackgroundReadLength = 256 * 1024;
    // True while such a read runs (the frames after it are held).
    bool readingInBackground() const { return m_background != nullptr; }

    // One frame's JSON text (UTF-8). sbAck false is for the contents of
    // batches and compressed messages, which the frame's own Ack covers.
    // receivedMs below 0: the clock is read when a quote first asks for it.
    void onWebsocketData(QByteArrayView text, bool sbAck = true, qint64 receivedMs = -1);
    // A frame that could not even be decoded to text: acknowledged all the same.
    void onUndecodableFrame() override;
    void onFrameText(QByteArrayView text, qint64 receivedMs) override
    {
        onWebsocketData(text, true, receivedMs);
    }
    void onDecodedFrame(QByteArray text, qint64 receivedMs) override;
    bool isLoggedOut() const override { return loggedOut; }
    // This application's kind (zendra7Win) and zendra7Web: positions 8 to 10 of ClientAppType.
    bool reconnectsInBackground() const override;

    // ---- login state -------------------------------------------------------
    void onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason) override;
    void updateInitSeq(LoginInitSequences step);
    void onWsLogout();
    // Forgets the accounts and the credentials; turns LessAck off.
    void clear();

    const LoginInfo *loginInfo() const override;

    AccountInfoPtr findAccountInfo(const QString &login) const;
    QStringList getAvailableDomainsForAccount(const QString &login) const;

    // The reactions to a server error (re-login, back-office login, forced
    // log-out, certificate path). messageMap is what the log line shows.
    virtual void dealWithErrInfo(const std::optional<KorrinErrInfo> &errInfo, const QVariantMap &messageMap,
                                 std::optional<bool> importCertFromKorrin = std::nullopt,
                                 const QString &msgType = QStringLiteral("wsData"));
    // The error information of a message in this dialect.
    virtual KorrinErrInfo readErrInfo(const std::optional<JsonObject> &object) const;

    // ---- state (read and written by the login steps and the request side) ---
    int mtVer = 0;
    bool initDone = false;
    QString currentAccount;
    bool execModeKnown = false;
    int ackDelay = 0;
    ServerInfo serverInfo;
    QHash<QString, AccountInfoPtr> accounts;
    ConnectionStatus loginStatus = ConnectionStatus::disconnected;
    bool needSymbolList = true;
    bool accountInfoQueried = false;
    std::optional<QDateTime> tokErrorTime;
    bool boLoginInProgress = false;
    bool loggedOut = false;
    ClientAppType clientAppType = ClientAppType::na;
    bool lessAck = false;
    bool enableL2 = true;

protected:
    // Per message: the handling of one parsed object.
    struct Handling
    {
        int ackDelay = 0;
        bool ackWanted = false;
        bool textFrame = false;
        qsizetype frameLength = 0;
        // The message's "Q" or "MD" member (the first of its name), found in
        // the one pass over the message's top level.
        JsonValue body;
    };

    // Work that waits until the parser is free again: the inner text of a
    // compressed message or a batch element given as text, every message
    // after it in the same frame, and the error evaluation of a container
    // whose contents wait. They run in frame order once the current tree is done.
    struct FollowUp
    {
        QByteArray text;
        int depth = 0;
        std::optional<KorrinErrInfo> errInfo;
        QVariantMap messageMap;
    };

    // A frame that arrived while a background read ran.
    struct HeldFrame
    {
        QByteArray text;
        bool sbAck = true;
        qint64 receivedMs = -1;
        bool undecodable = false;
    };
    struct BackgroundRead;

    void handleFrame(QByteArrayView text, bool sbAck, qint64 receivedMs);
    // A long frame that may be the symbol list, to be read in the background.
    bool wantsBackgroundRead(QByteArrayView text) const;
    // A frame that waits behind a background read, or starts one.
    void takeFrame(QByteArray text, bool sbAck, qint64 receivedMs);
    void startBackgroundRead(QByteArray text, bool sbAck, qint64 receivedMs);
    void finishBackgroundRead();
    // Hands on the held frames until none is left or one starts a background read.
    void releaseHeldFrames();
    void handleParsed(QByteArrayView text, Handling &handling, int depth);
    // A frame of quotes only, read without the parser; false when it is not one.
    bool handleQuotes(QByteArrayView text, Handling &handling, int depth);
    void onQuoteMessage(QuoteFrameReader::Message &message, Handling &handling);
    // Handles what the frame's batches and compressed messages left for the parser.
    void runFollowUps();
    void handleObject(const JsonObject &message, Handling &handling, int depth);
    void handleBatch(const JsonArray &items, int depth);
    void route(std::string_view type, const JsonObject &message, const std::optional<KorrinErrInfo> &errInfo,
               Handling &handling, int depth, bool lastMsg);
    void reportFailure(const QString &error, QByteArrayView text);
    // The wall-clock time the current frame was received.
    qint64 frameTimeMs();
    void acknowledge(int delay);

    // Builds the symbols of a symbol-list message; safe on any thread (it
    // holds copies of what it needs of this object).
    using SymbolListReader = std::function<QList<SymbolPtr>(const JsonObject &message)>;

    // Handlers the MT dialect replaces.
    virtual void onWsGetAcctInfoRead(const JsonObject &reply, AccountInfoPtr &account);
    virtual SymbolListReader symbolListReader() const;
    virtual void onWsExecRp(const JsonObject &envelope);
    virtual void onReject(const JsonObject &message, const std::optional<KorrinErrInfo> &errInfo);
    virtual void unhandledWsMsg(const QString &type, const JsonObject &message);

    void onWsSymListReq(const JsonObject &message);
    // Adds the symbols to the session's dictionary (a later one of a name replaces the earlier).
    void enterSymbols(const QList<SymbolPtr> &symbols);
    // After the symbols are in the dictionary: the quote bookkeeping starts
    // again from the new list and the login completes.
    void onSymbolList(const QList<SymbolPtr> &symbols);
    void onWsLogin(const JsonObject &reply);
    void onWsGetAcctInfo(const JsonObject &reply);
    void onWsQ(const JsonValue &quote);
    void onWsMD(const JsonValue &depth);
    void onQuote(const MarketData &data);
    // Built where the quote bookkeeping keeps it: every depth update is kept.
    void onDepth(const std::shared_ptr<MarketData> &data);
    void onMarketData(const std::shared_ptr<MarketData> &data);
    KorrinErrInfo onWsOrdCxlRej(const JsonObject &message);
    void onWsTradeHisReq(const JsonObject &envelope);
    void onWsDepoWthd(const JsonObject &envelope);
    void onWsUpdateAcctInfo(const JsonObject &message);
    void applyAccountValues(const AcctValue &value);

    // Token errors twice within 15 s sign in to the back office instead.
    bool checkWhetherToLoginBO();
    void reLogin();
    void forceLogout(const KorrinErrInfo &errInfo);
    void logErrInfo(const KorrinErrInfo &errInfo, const QVariantMap &messageMap, const QString &msgType);

    AmsFeed *m_ams;
    MarketDataService *m_mds;
    SymbolDict *m_symDict;
    // Siblings made and dropped together with this dispatcher by the client object.
    KorrinClientAPI *m_api = nullptr;
    EssentialSymbolSubscribe *m_symbolSubscribe = nullptr;
    // One parser for every message of the connection; nested texts wait in
    // m_followUps until the tree that holds them is done.
    JsonParser m_parser;
    QuoteFrameReader m_quoteReader;
    std::vector<FollowUp> m_followUps;
    std::unique_ptr<GzipInflater> m_inflater;
    qint64 m_frameTimeMs = -1;
    // The current frame's inflation budget: bytes inflated and compressed
    // messages met so far, and whether the rest of the frame is dropped.
    qsizetype m_frameInflated = 0;
    int m_frameCompressed = 0;
    bool m_frameRefused = false;
    std::unique_ptr<BackgroundRead> m_background;
    std::deque<HeldFrame> m_heldFrames;
};
