// The trading-server client without a server: envelope decoding and
// acknowledgements, routing of every message type in both dialects, the
// reactions to server errors, the transport's own guards and the masking of
// credentials. Acknowledgements are counted by the traffic counters, over a
// plain loopback WebSocket that nobody answers on.
#include "fake_ams_feed.h"
#include "mds_fixtures.h"
#include "recording_biz_msg_handler.h"
#include "support/gzip_test_data.h"

#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "core/utils/app_clock.h"
#include "support/cpu_growth.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/statistics.h"
#include "zendra_mds/util/util.h"

#include <QWebSocket>
#include <QWebSocketServer>

#include <QtTest>

#include <zlib.h>

namespace {

QByteArray gzip(const QByteArray &data)
{
    return gzipForTest(data, Z_DEFAULT_COMPRESSION, 8);
}

// A symbol list long enough to be read off the UI thread: S00000 to S0nnnn
// (with "/USD" in the own server's dialect).
QByteArray longSymbolList(bool mt, int count)
{
    QByteArray entries;
    QByteArray quotes;
    for (int i = 0; i < count; ++i) {
        // Padding to five digits gives names of equal length: 42 becomes "S00042", and a list of
        // 3000 ends with "S02999".
        const QByteArray name = "S" + QByteArray::number(i).rightJustified(5, '0');
        if (i > 0) {
            entries += ',';
            quotes += ',';
        }
        // The two dialects differ in where prices go: an MT entry has none and its quote sits in a
        // second object under the symbol's name, while a native entry carries bodBid and bodAsk
        // itself. That is why the loop fills two texts and the native result ignores the second.
        if (mt) {
            entries += "{\"sym\":\"" + name +
                       "\",\"digits\":5,\"lot_min\":1,\"lot_max\":10000,\"contract_size\":100000,"
                       "\"type\":0,\"path\":\"Forex\"}";
            quotes += "\"" + name + "\":{\"bid\":1.1,\"ask\":1.2}";
        } else {
            entries += "{\"sym\":\"" + name +
                       "/USD\",\"secType\":3,\"bodBid\":1.1,\"bodAsk\":1.1002,\"contractSz\":\"100000\","
                       "\"dec\":5,\"pip\":4}";
        }
    }
    return mt ? "{\"MT\":\"SymList\",\"ConSymbolAry\":[" + entries + "],\"SymbolsQuote\":{" + quotes + "}}"
              : "{\"MT\":\"SymListReq\",\"CfgSymAry\":[" + entries + "]}";
}

// A WebSocket peer on loopback that accepts and keeps connections and says nothing.
class SilentPeer
{
public:
    SilentPeer()
    {
        // The loop drains the queue because one signal may find several connections waiting. The
        // sockets are children of the server and go away with it, so the list holds plain pointers
        // that are good as long as the peer lives.
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                m_sockets << socket;
            }
        });
        // No port is named, so the system picks a free one and tests running side by side do not
        // collide; url() reads it back and is useful only after this call.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Sends a text message on every connection it holds.
    void send(const QByteArray &text)
    {
        for (QWebSocket *socket : std::as_const(m_sockets)) {
            socket->sendTextMessage(QString::fromUtf8(text));
            socket->flush();
        }
    }

private:
    QWebSocketServer m_server{QStringLiteral("silent"), QWebSocketServer::NonSecureMode};
    QList<QWebSocket *> m_sockets;
};

// A client that talks to nobody: its REST posts fail fast and its WebSocket
// never opens, unless openChannel() connects it to a silent peer.
struct Offline
{
    // Declared first and therefore destroyed last: the client closes its socket while the peer at
    // the other end still exists.
    std::unique_ptr<SilentPeer> peer;
    std::shared_ptr<RecordingBizMsgHandler> handler = std::make_shared<RecordingBizMsgHandler>();
    std::shared_ptr<Statistics> statistics = std::make_shared<Statistics>();
    // Not owned. The factory below hands the feed over as a unique_ptr and keeps only this
    // address, so it is good for as long as the client keeps its feed.
    FakeAmsFeed *ams = nullptr;
    // The client's REST posts go through it; it outlives the client.
    HttpUtils http;
    std::unique_ptr<ZendraClientBiz> client;

    // An acknowledgement delay of 0 is the default, so tests that count acknowledgements see them
    // at once; the throttle tests pass 300.
    explicit Offline(int serverVersion, int ackDelay = 0)
    {
        ZendraClientBiz::Options options;
        options.bizMsgHandler = handler;
        options.statistics = statistics;
        options.serverVersion = serverVersion;
        options.ackDelayMs = ackDelay;
        options.host = QStringLiteral("127.0.0.1:9");
        options.account = QStringLiteral("70012");
        options.httpPoster = std::make_shared<HttpUtilsMds>(http);
        // The lambda holds the address of this object in order to fill in ams. Copying is deleted,
        // so that address cannot go stale through a copy.
        options.amsFactory = [this](int) {
            auto feed = std::make_unique<FakeAmsFeed>();
            ams = feed.get();
            return feed;
        };
        client = std::make_unique<ZendraClientBiz>(std::move(options));
    }
    // A REST post still out ends, cancelled, while the client and the HTTP
    // client its poster goes through are still there.
    ~Offline() { HttpClient::cancelAll(); }
    Offline(const Offline &) = delete;
    Offline &operator=(const Offline &) = delete;

    // Frames sent to the peer count as traffic; acknowledgements are read from that count.
    bool openChannel()
    {
        // The peer must listen before its address is read. waitFor() runs the event loop until the
        // connection attempt ends, so after a true result the channel is open and frames are
        // counted.
        peer = std::make_unique<SilentPeer>();
        client->comm()->wsUrl = peer->url();
        return QCoro::waitFor(client->comm()->connect()).success;
    }
    BasicBizHandler *biz() const { return client->basicBiz(); }
    // Enters behind the transport: no socket, frame decoding or connection id is involved. Tests
    // that need those call onFrame() or send from the peer.
    void feed(const QByteArray &text) { biz()->onWebsocketData(text); }
    // Counts whatever the client sends, not only acknowledgements, so tests take a reading first
    // and compare the difference.
    qint64 acks() const { return statistics->wsSent; }
    void loadSymbols()
    {
        // Quotes and orders refer to symbols by name, so most routes need a filled dictionary. On
        // an open channel this message is acknowledged as well; take the reading of acks() after
        // this call, not before.
        feed(MdsFixtures::read(client->basicBiz()->isMt() ? "symbol_list_mt.json"
                                                          : "symbol_list_native.json"));
        handler->calls.clear();
    }
};

} // namespace

// Tests that need a client build their own Offline, so no connection or recorded call passes from
// one to the next. The manual clock is shared and is not set back between tests: rely on how far
// it is advanced, not on its absolute time.
class TestClientDispatcher : public QObject
{
    Q_OBJECT

    ManualClock m_clock;

private Q_SLOTS:
    // From here on time stands still unless a test advances m_clock, so timeouts and throttles run
    // out at exact points without waiting.
    void initTestCase() { AppClock::install(&m_clock); }
    // The clock is a member of this object, so it has to be taken out before the object goes.
    void cleanupTestCase() { AppClock::install(nullptr); }

    void routing_data();
    void routing();
    void facadeBeforeCallbacks();
    void envelopeAcknowledgements();
    void lessAckWithThrottle();
    void oneAcknowledgementTimer();
    void binaryFrames();
    void failuresAreLoggedAndAcknowledged();
    void failingMessageIsLoggedShort_data();
    void failingMessageIsLoggedShort();
    void nestingIsBoundedAndKeepsFrameOrder();
    void inflationIsBoundedPerFrame();
    void compressedMessagesShareTheConnectionsBudget();
    void nothingAfterStop();
    void longSymbolListIsReadOffTheUiThread_data();
    void longSymbolListIsReadOffTheUiThread();
    void errorReactions_data();
    void errorReactions();
    void tokenErrorTwiceSignsInToBackOffice();
    void transportGuards();
    void loginInfoMasking();
};

// A row gives the server version, one message and the callbacks it must cause, in order. Version 0
// selects the native dialect and 5 the MT one. The onLoginInitSequence callback is filtered out by
// routing(), so rows leave it out even where a message triggers it. An empty list means that
// nobody is told, yet the message must still be acknowledged.
void TestClientDispatcher::routing_data()
{
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("expected");

    const QByteArray quote =
        "{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":1.1,\"a\":1.2,\"t\":\"20240102-03:04:05\"}}";
    // The same quote packed as gzip and then Base64; the GZip row below must end in the same
    // callback as the plain quote.
    const QString gzipped = QString::fromLatin1(gzip(quote).toBase64());
    QTest::addRow("native Login") << 0
                                  << QByteArray("{\"MT\":\"Login\",\"server_transfer_encoding\":\"gzip\"}")
                                  << QStringList{"onWebsocketLogin"};
    QTest::addRow("native ServerStatus")
        << 0 << QByteArray("{\"MT\":\"ServerStatus\"}") << QStringList{"onServerStatus"};
    QTest::addRow("native Logout") << 0 << QByteArray("{\"MT\":\"Logout\"}")
                                   << QStringList{"onWebsocketLogout"};
    QTest::addRow("native GetAcctInfo")
        << 0 << MdsFixtures::read("acct_info_native.json") << QStringList{"onServerInfo", "onAccountInfo"};
    QTest::addRow("native SymListReq")
        << 0 << MdsFixtures::read("symbol_list_native.json") << QStringList{"onSymbolInfo"};
    QTest::addRow("native Q") << 0 << quote << QStringList{"onMarketData"};
    QTest::addRow("native MD") << 0
                               << QByteArray(
                                      "{\"MT\":\"MD\",\"MD\":{\"s\":\"EUR/USD\",\"b\":[{\"p\":1.1,\"s\":5}],"
                                      "\"a\":[{\"p\":1.2,\"s\":5}],\"t\":\"20240102-03:04:05\"}}")
                               << QStringList{"onMarketData"};
    QTest::addRow("native NetPosReq")
        << 0 << QByteArray("{\"MT\":\"NetPosReq\",\"PositionAry\":[]}") << QStringList{"onNetPosition"};
    QTest::addRow("native OpenOrdReq")
        << 0 << MdsFixtures::read("open_orders_native.json") << QStringList{"onOpenOrder"};
    QTest::addRow("native GetTickets")
        << 0 << MdsFixtures::read("tickets_native.json") << QStringList{"onTicket"};
    QTest::addRow("native QueryEvents")
        << 0 << QByteArray("{\"MT\":\"QueryEvents\"}") << QStringList{"onEvent"};
    // In the fixed order: the bundle, its order, its tickets (and the account's
    // tickets, it being the current account), its positions, its account values.
    QTest::addRow("native ExecRp") << 0 << MdsFixtures::read("exec_rp_native.json")
                                   << QStringList{"onExecutionData", "onOpenOrder",   "onTicket",
                                                  "onTicket",        "onNetPosition", "onAccountInfo"};
    QTest::addRow("native OrdCxlRej")
        << 0 << QByteArray("{\"MT\":\"OrdCxlRej\"}") << QStringList{"onExecutionOrdRejectData"};
    QTest::addRow("native Reject code 3")
        << 0 << QByteArray("{\"MT\":\"Reject\",\"ErrInfo\":{\"code\":3}}") << QStringList{"onRejectData"};
    // Nobody is called for this code, unlike the row above, but routing() still expects its
    // acknowledgement.
    QTest::addRow("native Reject code 5 tells nobody")
        << 0 << QByteArray("{\"MT\":\"Reject\",\"ErrInfo\":{\"code\":5}}") << QStringList{};
    QTest::addRow("native ChartHisReq")
        << 0
        << QByteArray(
               "{\"MT\":\"ChartHisReq\",\"ChartHisReq\":{\"reqId\":1,\"sym\":\"EUR/USD\",\"type\":\"1\","
               "\"days\":\"1\",\"endTime\":\"20240102-03:04:05\",\"groupSize\":5},\"ChartDataAry\":[]}")
        << QStringList{"onMarketData(chart)"};
    QTest::addRow("native TradeHisReq")
        << 0
        << QByteArray("{\"MT\":\"TradeHisReq\",\"TradeHisReq\":{\"fetchOffset\":0,\"fetchCnt\":20,"
                      "\"sorting\":\"desc\"}}")
        << QStringList{"onTradeHistory"};
    // The account values in the message are reported first, so the account is up to date when the
    // deposit callback runs.
    QTest::addRow("native DepoWthd")
        << 0
        << QByteArray("{\"MT\":\"DepoWthd\",\"AcctVal\":{\"login\":\"70012\",\"bal\":10},"
                      "\"DepoWthd\":{\"val\":\"10.5\",\"type\":\"1\"}}")
        << QStringList{"onAccountInfo", "depositedWithdrawn"};
    QTest::addRow("native News") << 0 << QByteArray("{\"MT\":\"News\",\"News\":{}}") << QStringList{"onNews"};
    QTest::addRow("native ChgPwd") << 0 << QByteArray("{\"MT\":\"ChgPwd\",\"ErrInfo\":{\"code\":16}}")
                                   << QStringList{"onChangePassword"};
    QTest::addRow("native ReqConfirm")
        << 0 << QByteArray("{\"MT\":\"ReqConfirm\",\"RequestInfo\":{\"trade\":{}}}")
        << QStringList{"onMarketData(confirm)"};
    QTest::addRow("native Calendar is ignored") << 0 << QByteArray("{\"MT\":\"Calendar\"}") << QStringList{};
    QTest::addRow("native unknown type is ignored")
        << 0 << QByteArray("{\"MT\":\"Whatever\"}") << QStringList{};
    QTest::addRow("native GZip") << 0
                                 << QByteArray("{\"MT\":\"GZip\",\"GZip\":\"" + gzipped.toLatin1() + "\"}")
                                 << QStringList{"onMarketData"};
    // The second element is a JSON string that itself holds a message. Both kinds of element must
    // be routed, in list order.
    QTest::addRow("native MsgAry with a text element")
        << 0
        << QByteArray(
               "{\"MT\":\"MsgAry\",\"MsgAry\":[{\"MT\":\"ServerStatus\"},\"{\\\"MT\\\":\\\"Logout\\\"}\"]}")
        << QStringList{"onServerStatus", "onWebsocketLogout"};
    QTest::addRow("native pong with MsgAry")
        << 0 << QByteArray("{\"MT\":\"pong\",\"MsgAry\":[{\"MT\":\"ServerStatus\"}]}")
        << QStringList{"onServerStatus"};

    QTest::addRow("MT SymList") << 5 << MdsFixtures::read("symbol_list_mt.json")
                                << QStringList{"onSymbolInfo"};
    QTest::addRow("MT GetAcctInfo") << 5 << MdsFixtures::read("acct_info_mt.json")
                                    << QStringList{"onServerInfo", "onAccountInfo"};
    QTest::addRow("MT Q")
        << 5 << QByteArray("{\"MT\":\"Q\",\"Q\":{\"s\":\"EURUSD\",\"b\":1.1,\"a\":1.2,\"t\":1704164645}}")
        << QStringList{"onMarketData"};
    QTest::addRow("MT ExecRp") << 5
                               << QByteArray(
                                      "{\"MT\":\"ExecRp\",\"Method\":\"POST\",\"UserInfo\":{\"login\":5001}}")
                               << QStringList{"onExecutionData", "onAccountInfo"};
    // What a rejection belongs to decides its route: with a ReferenceMsg of type OrdReq it goes to
    // the order callback, and without a reference, as in the next row, to the general one.
    QTest::addRow("MT Reject of an order")
        << 5
        << QByteArray("{\"MT\":\"Reject\",\"ErrInfo\":{\"EC\":10019,\"Desc\":\"No money\"},\"ReferenceMsg\":"
                      "{\"MT\":\"OrdReq\",\"RequestInfo\":{\"login\":5001,\"trade\":{}}}}")
        << QStringList{"onExecutionOrdRejectData"};
    QTest::addRow("MT Reject without reference")
        << 5 << QByteArray("{\"MT\":\"Reject\",\"ErrInfo\":{\"EC\":3}}") << QStringList{"onRejectData"};
    // The rate list is empty, yet two chart callbacks are due: one for the data and one for the
    // mark that ends the history.
    QTest::addRow("MT ChartHisData ends with the mark")
        << 5
        << QByteArray("{\"MT\":\"ChartHisData\",\"ChartHisReq\":{\"reqId\":1,\"sym\":\"EURUSD\"},"
                      "\"RateInfoAry\":[]}")
        << QStringList{"onMarketData(chart)", "onMarketData(chart)"};
    QTest::addRow("MT TradeRecord") << 5 << MdsFixtures::read("trade_record_mt.json")
                                    << QStringList{"onOpenOrder", "onTicket", "onMtTradeHistory"};
    QTest::addRow("MT unknown type is ignored") << 5 << QByteArray("{\"MT\":\"UpdInf\"}") << QStringList{};
}

// Feeds one message to a fresh client and compares the recorded callbacks, then checks that no
// exception was logged and that exactly one acknowledgement went out. A failing row prints the
// list it got, because QVERIFY2 receives the joined names.
void TestClientDispatcher::routing()
{
    QFETCH(int, serverVersion);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, expected);

    Offline offline(serverVersion);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    const qint64 acksBefore = offline.acks();
    offline.feed(message);

    QStringList routed = offline.handler->calls;
    // Progress steps of the login may accompany a message; they are no part of its route and would
    // make the rows depend on the login stage.
    routed.removeAll(QStringLiteral("onLoginInitSequence"));
    QVERIFY2(routed == expected, qPrintable(routed.join(',')));
    for (const QString &line : std::as_const(offline.handler->debugLines)) {
        QVERIFY2(!line.startsWith(QStringLiteral("exception occurred")), qPrintable(line));
    }
    // A message whose error makes the client sign in again closes the channel
    // first, so its acknowledgement finds nothing to go out on.
    const bool closedBySignIn = offline.client->api()->reLoginInProgress;
    // Reads as "if it signs in again, then the channel is closed". The next line then expects 0
    // acknowledgements in that case and 1 in the others, including for ignored message types.
    QVERIFY(!closedBySignIn || !offline.client->comm()->isOpen());
    QCOMPARE(offline.acks() - acksBefore, closedBySignIn ? 0 : 1);
}

// No channel is opened here: handing data to the facade and to the callbacks does not depend on
// one. The test follows an account and a quote through both sides.
void TestClientDispatcher::facadeBeforeCallbacks()
{
    Offline offline(0);
    offline.loadSymbols();
    offline.feed(MdsFixtures::read("acct_info_native.json"));
    QCOMPARE(offline.ams->calls.last(), QStringLiteral("onAccountInfo"));
    QCOMPARE(offline.handler->accountInfos.size(), 1);
    QCOMPARE(offline.biz()->currentAccount, QStringLiteral("70012"));

    // An account update reaches the facade's record, then the callback, with the same object.
    offline.feed(
        "{\"MT\":\"UpdateAcctInfo\",\"Login\":\"70012\",\"AcctVal\":{\"login\":\"70012\",\"bal\":42}}");
    QCOMPARE(offline.handler->accountInfos.size(), 2);
    QCOMPARE(offline.handler->accountInfos.last()->value.bal, 42.0);
    QCOMPARE(offline.handler->accountInfos.last().get(), offline.ams->accounts.value("70012").get());

    // A quote moves the shared symbol and reaches the facade, then the callback.
    offline.ams->calls.clear();
    offline.feed("{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":1.2,\"a\":1.3,\"t\":\"20240102-03:04:05\"}}");
    // The whole list is compared, so the quote must reach the facade exactly once and cause no
    // other facade call.
    QCOMPARE(offline.ams->calls, QStringList{"onMarketData"});
    QCOMPARE(offline.client->symDict()->findSymByName("EUR/USD")->bid, 1.2);

    // With a depth subscription and depth enabled, the own server's quote moves only the symbol.
    const SymbolPtr eur = offline.client->symDict()->findSymByName("EUR/USD");
    offline.client->mds()->updateSubscriptionCnt(*eur, MarketDataType::L2, 1);
    offline.handler->calls.clear();
    offline.feed("{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":1.25,\"a\":1.3,\"t\":\"20240102-03:04:05\"}}");
    QVERIFY(offline.handler->calls.isEmpty());
    // The pointer was taken before the quote, so the new bid shows that the dictionary's object is
    // changed in place and not replaced by another one.
    QCOMPARE(eur->bid, 1.25);
}

// Acknowledgements belong to frames, not to the messages inside them. A batch of three quotes
// gives three callbacks and one acknowledgement; a frame without a message type gives no callback
// but is still acknowledged.
void TestClientDispatcher::envelopeAcknowledgements()
{
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    const QByteArray q =
        "{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":1.1,\"a\":1.2,\"t\":\"20240102-03:04:05\"}}";
    qint64 before = offline.acks();
    offline.feed("{\"MT\":\"MsgAry\",\"MsgAry\":[" + q + "," + q + "," + q + "]}");
    QCOMPARE(offline.handler->count("onMarketData"), 3);
    QCOMPARE(offline.acks() - before, 1);

    before = offline.acks();
    offline.feed("{\"Q\":{}}");
    // Still the three quotes from the batch above: the frame without a type added nothing.
    QVERIFY(offline.handler->calls.size() == 3);
    QCOMPARE(offline.acks() - before, 1);
}

// With lessAck on, a quote is acknowledged only if it is marked as the last message, and then only
// after the 300 ms delay. Both halves are checked: no acknowledgement for the first quote even
// after a full second, and one for the marked quote exactly at 300 ms.
void TestClientDispatcher::lessAckWithThrottle()
{
    Offline offline(0, 300);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    offline.biz()->lessAck = true;
    const qint64 start = offline.acks();
    offline.feed("{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":1.1,\"a\":1.2,\"t\":\"20240102-03:04:05\"}}");
    m_clock.advance(1000);
    QCOMPARE(offline.acks(), start);

    offline.feed("{\"MT\":\"Q\",\"lastMsg\":true,\"Q\":{\"s\":\"EUR/USD\",\"b\":1.1,\"a\":1.2,\"t\":\"x\"}}");
    // Stops one millisecond short: at 299 nothing may be sent, and at 300 the acknowledgement is
    // due.
    m_clock.advance(299);
    QCOMPARE(offline.acks(), start);
    m_clock.advance(1);
    QCOMPARE(offline.acks(), start + 1);

    // Anything but quotes and depth is acknowledged at once.
    offline.feed("{\"MT\":\"ServerStatus\"}");
    QCOMPARE(offline.acks(), start + 2);

    // Clearing the client turns LessAck off.
    offline.client->clear();
    QVERIFY(!offline.biz()->lessAck);
}

// However many quotes come, one timer carries their acknowledgements, each
// due the throttle after its quote; the ones due together go out together.
void TestClientDispatcher::oneAcknowledgementTimer()
{
    Offline offline(0, 300);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    KorrinClientComm *comm = offline.client->comm();
    const QByteArray q =
        "{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":1.1,\"a\":1.2,\"t\":\"20240102-03:04:05\"}}";
    // Other timers may already be running on the clock, so the test compares with this number and
    // does not assume zero.
    const int timers = m_clock.pendingTimers();
    const qint64 start = offline.acks();
    for (int i = 0; i < 1000; ++i) {
        offline.feed(q);
    }
    // Splits the quotes into two groups: 1000 arrive at 0 ms and are due at 300, and 500 arrive at
    // 100 ms and are due at 400. One timer has to serve both due times.
    m_clock.advance(100);
    for (int i = 0; i < 500; ++i) {
        offline.feed(q);
    }
    QCOMPARE(m_clock.pendingTimers(), timers + 1);
    QCOMPARE(comm->pendingAcks(), 1500);
    // A message other than a quote is acknowledged at once, beside the due ones.
    offline.feed("{\"MT\":\"ServerStatus\"}");
    QCOMPARE(offline.acks(), start + 1);

    // Now at 299 ms, with only the status message acknowledged. One more millisecond releases the
    // first group, giving 1 + 1000 = 1001. At 399 nothing has been added, and at 400 the second
    // group brings it to 1501.
    m_clock.advance(199);
    QCOMPARE(offline.acks(), start + 1);
    m_clock.advance(1);
    QCOMPARE(offline.acks(), start + 1001);
    // Still running for the 500 that are left; only once the queue is empty may the timer stop.
    QVERIFY(comm->ackTimerRunning());
    m_clock.advance(99);
    QCOMPARE(offline.acks(), start + 1001);
    m_clock.advance(1);
    QCOMPARE(offline.acks(), start + 1501);
    QCOMPARE(comm->pendingAcks(), 0);
    QVERIFY(!comm->ackTimerRunning());
    QCOMPARE(m_clock.pendingTimers(), timers);

    // Texts beyond ASCII (a password in the WebSocket login) count as sent in full.
    const CommResult sent = comm->sendToWebsocket(QStringLiteral("{\"p\":\"\u00e9\u4e2d\U0001F600\"}"));
    // The text has 12 UTF-16 units but takes 17 bytes as UTF-8, because the three characters need
    // 2, 3 and 4 bytes. Comparing the bytes sent with the length of the QString would report a
    // failure here.
    QVERIFY2(sent.success, qPrintable(sent.text));
}

// Goes through onFrame(), where the transport decides by connection id, binary flag and agreed
// compression what the handler gets to see.
void TestClientDispatcher::binaryFrames()
{
    Offline offline(0);
    offline.loadSymbols();
    KorrinClientComm *comm = offline.client->comm();
    const QByteArray status = gzip("{\"MT\":\"ServerStatus\"}");

    // Without the agreed compression a gzip frame is read as text and fails as JSON.
    comm->onFrame(comm->connectionId, status, true);
    QCOMPARE(offline.handler->count("onServerStatus"), 0);
    // The failed attempt is logged once and does not stop the same connection from reading the
    // next frame.
    QCOMPARE(offline.handler->debugLines.size(), 1);

    comm->supportsGZip = true;
    comm->onFrame(comm->connectionId, status, true);
    QCOMPARE(offline.handler->count("onServerStatus"), 1);

    // A one-byte body is never gzip; bad UTF-8 is replaced, not fatal.
    QCOMPARE(KorrinClientComm::decodeFrame(QByteArray(1, char(0x1f)), true, true).value(),
             QByteArray(1, char(0x1f)));
    // The byte 0xFF cannot occur in UTF-8, so it becomes U+FFFD, whose UTF-8 form is EF BF BD; the
    // text around it stays as it was.
    QCOMPARE(KorrinClientComm::decodeFrame(QByteArray("{\"a\":\"\xff\"}"), true, true).value(),
             QByteArray("{\"a\":\"\xef\xbf\xbd\"}"));

    // A frame of an older connection is dropped and does not count as traffic.
    comm->reconnectCount = 3;
    // Together with the reconnect count this is the reading to compare with: a frame that was
    // accepted would raise the received traffic, and the one below carries another connection's
    // id.
    const qint64 received = offline.statistics->wsReceived;
    comm->onFrame(QStringLiteral("older"), "{\"MT\":\"ServerStatus\"}", false);
    QCOMPARE(comm->reconnectCount, 3);
    QCOMPARE(offline.statistics->wsReceived, received);
    QCOMPARE(offline.handler->count("onServerStatus"), 1);
}

// A message that cannot be used must not stop the conversation: it is acknowledged like a good
// one, and the handler goes on to the next.
void TestClientDispatcher::failuresAreLoggedAndAcknowledged()
{
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    const qint64 before = offline.acks();
    offline.biz()->onUndecodableFrame();
    offline.feed("not json");
    offline.feed("{\"MT\":\"GZip\",\"GZip\":\"@@not base64@@\"}");
    offline.feed("{\"MT\":5}");
    offline.feed("{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR/USD\",\"b\":\"1.1\"}}");
    QCOMPARE(offline.acks() - before, 5);
    // Five bad inputs and five acknowledgements, but four lines, and these name onWebsocketData(),
    // the entry of the four fed texts. The frame reported through onUndecodableFrame() adds no
    // line here.
    QCOMPARE(offline.handler->debugLines.size(), 4);
    for (const QString &line : std::as_const(offline.handler->debugLines)) {
        QVERIFY2(line.startsWith(QStringLiteral("exception occurred in BasicBizHandler.onWebsocketData() ")),
                 qPrintable(line));
    }

    // A message that fails parses no further, but still counted as the pong.
    offline.client->comm()->pongReceived = false;
    // The text is valid JSON and an object, but sym is a number. The pong mark is set although
    // reading the tickets fails; the array fed below is no message object and leaves the mark
    // unset.
    offline.feed("{\"MT\":\"GetTickets\",\"TicketAry\":[{\"sym\":5}]}");
    QVERIFY(offline.client->comm()->pongReceived);
    offline.client->comm()->pongReceived = false;
    offline.feed("[]");
    QVERIFY(!offline.client->comm()->pongReceived);

    // "Echo" never triggers the error reactions.
    offline.biz()->loginStatus = ConnectionStatus::loginDone;
    // With the login done, code 13 ends in forceLogout() in errorReactions_data(), so the zero
    // below is due to the message type and not to the code.
    offline.feed("{\"MT\":\"Echo\",\"ErrInfo\":{\"code\":13}}");
    QCOMPARE(offline.handler->count("forceLogout"), 0);
}

// A row holds a message that fails to parse, the part of it that must still be in the log line,
// and a piece that must not be. An empty last column means there is nothing to look for.
void TestClientDispatcher::failingMessageIsLoggedShort_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("notLogged");
    // The start that must survive in the log. The text value it opens is left unclosed in the
    // rows, so parsing fails however much follows.
    const QByteArray head = "{\"MT\":\"News\",\"x\":\"";
    // Broken JSON of 4 MiB: no closing quote or brace.
    QTest::newRow("a huge message that does not parse")
        << head + QByteArray(4 * 1024 * 1024, 'a') << head << QByteArray(400, 'a');
    // A compressed member that inflates to a huge text that does not parse.
    QTest::newRow("a huge compressed message that does not parse")
        << "{\"MT\":\"GZip\",\"GZip\":\"" + gzip(head + QByteArray(8 * 1024 * 1024, 'b')).toBase64() + "\"}"
        << head << QByteArray(400, 'b');
    // The session token straddles the end of what is kept: it is masked whole.
    const QByteArray token = "SESSION-TOKEN-0123456789";
    // Filler up to 10 bytes before the end of the excerpt, then the token. A cut made before
    // masking would leave "SESSION-TO" in the log, no longer recognisable as the token; those 10
    // characters are what the row forbids.
    QByteArray straddling = head + QByteArray(Util::kLogExcerpt - head.size() - 10, 'c') + token;
    straddling += QByteArray(100000, 'd');
    QTest::newRow("a secret where the excerpt ends") << straddling << head << token.left(10);
    // Two-byte characters: the cut falls between characters.
    QTest::newRow("characters of two bytes")
        << head + QString(100000, QChar(0x00E9)).toUtf8() << head << QByteArray();
}

void TestClientDispatcher::failingMessageIsLoggedShort()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, notLogged);
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    // Masking works from the login info, so the token must be known to the client before the
    // failing message arrives.
    offline.client->api()->loginInfo.tok = QStringLiteral("SESSION-TOKEN-0123456789");
    const qint64 before = offline.acks();
    offline.feed(message);
    QCOMPARE(offline.acks() - before, 1);
    QCOMPARE(offline.handler->debugLines.size(), 1);
    const QString line = offline.handler->debugLines.first();
    const QByteArray bytes = line.toUtf8();
    // The start of the message, its length, and the error: a few hundred bytes, whatever the message's size.
    QVERIFY2(bytes.size() <= Util::kLogExcerpt + 400, qPrintable(QString::number(bytes.size())));
    QVERIFY2(line.contains(QString::fromUtf8(kept)), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(" bytes)")), qPrintable(line));
    // The check has to be skipped for an empty value, because any byte array contains the empty
    // one.
    if (!notLogged.isEmpty()) {
        QVERIFY2(!bytes.contains(notLogged), qPrintable(line));
    }
    // A cut through the middle of a two-byte character would turn up here as the replacement
    // character once the bytes are read as text.
    QVERIFY(!line.contains(QChar::ReplacementCharacter));
    offline.client->api()->loginInfo.tok.clear();
}

void TestClientDispatcher::nestingIsBoundedAndKeepsFrameOrder()
{
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    // Packs a message the given number of times, from the inside out, so one frame holds that many
    // compressed levels.
    const auto wrap = [](QByteArray message, int levels) {
        for (int i = 0; i < levels; ++i) {
            message = "{\"MT\":\"GZip\",\"GZip\":\"" + gzip(message).toBase64() + "\"}";
        }
        return message;
    };

    // Within the limit the innermost message arrives; the frame is acknowledged once.
    qint64 before = offline.acks();
    offline.feed(wrap("{\"MT\":\"ServerStatus\"}", BasicBizHandler::kMaxNesting));
    QCOMPARE(offline.handler->count("onServerStatus"), 1);
    QCOMPARE(offline.acks() - before, 1);
    QVERIFY(offline.handler->debugLines.isEmpty());

    // A hundred levels (each once held its own parser) are refused at the limit,
    // logged, acknowledged, and the connection goes on.
    before = offline.acks();
    offline.feed(wrap("{\"MT\":\"ServerStatus\"}", 100));
    QCOMPARE(offline.handler->count("onServerStatus"), 1);
    QCOMPARE(offline.acks() - before, 1);
    QCOMPARE(offline.handler->debugLines.size(), 1);
    QVERIFY2(offline.handler->debugLines.first().contains(QStringLiteral("nested deeper than")),
             qPrintable(offline.handler->debugLines.first()));
    QVERIFY(offline.client->comm()->isOpen());
    offline.feed("{\"MT\":\"ServerStatus\"}");
    QCOMPARE(offline.handler->count("onServerStatus"), 2);

    // Batches nested in batches are bounded the same way.
    offline.handler->debugLines.clear();
    QByteArray batch = "{\"MT\":\"ServerStatus\"}";
    for (int i = 0; i < 50; ++i) {
        batch = "{\"MT\":\"MsgAry\",\"MsgAry\":[" + batch + "]}";
    }
    // Fifty levels of plain batches, without any compression, so the limit counts nesting of both
    // kinds. The status count stays at 2 and one line is logged.
    offline.feed(batch);
    QCOMPARE(offline.handler->count("onServerStatus"), 2);
    QCOMPARE(offline.handler->debugLines.size(), 1);

    // Texts, compressed messages and objects of one batch are handled in list
    // order, and the batch's own error after all of them.
    offline.handler->calls.clear();
    // The reaction to an error code depends on the login state; without this the batch's code 13
    // might not lead to the forceLogout() expected at the end.
    offline.biz()->loginStatus = ConnectionStatus::loginDone;
    // After the C++ escapes this is a JSON string whose content is again a message, with its inner
    // quotes escaped.
    const QByteArray text = "\"{\\\"MT\\\":\\\"Logout\\\"}\"";
    // Five elements of four kinds: object, text, object, compressed message and inner batch. Their
    // callbacks must come in just this order, although the ErrInfo of the batch stands before the
    // list in the text.
    offline.feed("{\"MT\":\"MsgAry\",\"ErrInfo\":{\"code\":13},\"MsgAry\":[{\"MT\":\"ServerStatus\"}," +
                 text + ",{\"MT\":\"News\"}," + wrap("{\"MT\":\"ChgPwd\"}", 1) +
                 ",{\"MT\":\"MsgAry\",\"MsgAry\":[{\"MT\":\"ServerStatus\"}]}]}");
    QCOMPARE(offline.handler->calls, QStringList({"onServerStatus", "onWebsocketLogout", "onNews",
                                                  "onChangePassword", "onServerStatus", "forceLogout"}));

    // A compressed body without the gzip header is refused before inflating.
    offline.handler->debugLines.clear();
    // Valid Base64, so decoding succeeds and it is the missing gzip header that ends the message.
    offline.feed("{\"MT\":\"GZip\",\"GZip\":\"" + QByteArray("{\"MT\":\"News\"}").toBase64() + "\"}");
    QCOMPARE(offline.handler->debugLines.size(), 1);
    QVERIFY(offline.handler->debugLines.first().contains(QStringLiteral("no gzip header")));
}

// Limits what one frame may unpack, both in bytes and in the number of compressed messages, and
// shows that the limits apply to a frame and not to the whole connection.
void TestClientDispatcher::inflationIsBoundedPerFrame()
{
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    const auto compressed = [](const QByteArray &message) {
        return "{\"MT\":\"GZip\",\"GZip\":\"" + gzip(message).toBase64() + "\"}";
    };
    const auto batchOf = [](const QByteArray &element, int count) {
        QByteArrayList elements;
        for (int i = 0; i < count; ++i) {
            elements << element;
        }
        return "{\"MT\":\"MsgAry\",\"MsgAry\":[" + elements.join(',') + "]}";
    };

    // A frame of a few hundred kilobytes: two hundred compressed messages of
    // 1 MiB each in a batch, the batch compressed once more. The frame's
    // budget ends the inflating near its limit; the rest of it is dropped
    // with one line, and the frame is acknowledged once.
    const QByteArray mebibyte = "{\"MT\":\"ServerStatus\"}" + QByteArray(1024 * 1024, ' ');
    // Blanks after the closing brace keep each message valid JSON while they compress to almost
    // nothing. Two hundred of them unpack to about 200 MiB from a frame of less than 512 KiB,
    // which the next line makes sure of.
    const QByteArray bomb = compressed(batchOf(compressed(mebibyte), 200));
    QVERIFY(bomb.size() < 512 * 1024);
    qint64 before = offline.acks();
    offline.feed(bomb);
    const int inflated = offline.handler->count("onServerStatus");
    // The division rounds down, so it gives how many whole messages fit in the frame's budget. At
    // least one must get through, or the test would pass with inflation refused outright.
    QVERIFY2(inflated > 0 && inflated <= int(BasicBizHandler::kMaxFrameInflation / mebibyte.size()),
             qPrintable(QString::number(inflated)));
    QCOMPARE(offline.acks() - before, 1);
    QVERIFY2(offline.handler->debugLines.size() <= 2, qPrintable(offline.handler->debugLines.join('\n')));
    QVERIFY2(offline.handler->debugLines.last().contains(QStringLiteral("the rest of the frame is dropped")),
             qPrintable(offline.handler->debugLines.last()));

    // The count bounds what is handled; the work is bounded with it: a frame
    // of ten times the compressed messages costs about what this one did,
    // where unpacking each before the budget is checked costs ten times.
    const QByteArray largerBomb = compressed(batchOf(compressed(mebibyte), 2000));
    // The two sizes differ by a factor of ten. If the work followed the number of messages the
    // ratio would be near 10; a limit of 4 leaves room for noise and for the longer batch text.
    const CpuGrowth::Growth growth =
        CpuGrowth::measure([&](int count) { offline.feed(count == 200 ? bomb : largerBomb); }, 200, 2000);
    QVERIFY2(growth.ratio() < 4, qPrintable(growth.describe()));

    // Small compressed messages are counted: past the cap the rest of the frame is dropped.
    offline.handler->calls.clear();
    offline.handler->debugLines.clear();
    // A hundred more than the cap, and so small that the count decides and not the bytes. Exactly
    // the capped number is handled, and the dropped rest shares one log line.
    offline.feed(
        batchOf(compressed("{\"MT\":\"ServerStatus\"}"), BasicBizHandler::kMaxCompressedPerFrame + 100));
    QCOMPARE(offline.handler->count("onServerStatus"), BasicBizHandler::kMaxCompressedPerFrame);
    QCOMPARE(offline.handler->debugLines.size(), 1);

    // The next frame has a budget of its own.
    offline.handler->calls.clear();
    offline.feed(compressed(mebibyte));
    QCOMPARE(offline.handler->count("onServerStatus"), 1);
}

// What compressed messages inside a frame inflate counts towards the
// connection's budget of a read pass: once a frame has used it, the frames
// after it wait for the next pass, and all of them still arrive in order.
void TestClientDispatcher::compressedMessagesShareTheConnectionsBudget()
{
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    KorrinClientComm *comm = offline.client->comm();
    constexpr qsizetype kInner = 2 * 1024 * 1024;
    // The test only means something if a single message uses up more than one pass may inflate;
    // this stops it if the constant is ever raised above 2 MiB.
    QVERIFY(kInner > KorrinClientComm::kInflatePerPass);
    const QByteArray inner = "{\"MT\":\"ServerStatus\",\"pad\":\"" + QByteArray(kInner, ' ') + "\"}";
    const QByteArray frame = "{\"MT\":\"GZip\",\"GZip\":\"" + gzip(inner).toBase64() + "\"}";
    // Small on the wire, so it is the inflated size and not the received one that makes later
    // frames wait.
    QVERIFY(frame.size() < 64 * 1024);
    constexpr int kFrames = 4;
    for (int i = 0; i < kFrames; ++i) {
        // Sent over the real connection and not through feed(), because the budget belongs to the
        // transport's read pass.
        offline.peer->send(frame);
    }
    offline.peer->send("{\"MT\":\"News\",\"after\":1}");
    // Two kinds of progress are needed: processEvents() delivers what the socket received, and
    // advancing the manual clock lets timers on it fire. The limit of 2000 rounds, 10 seconds on
    // that clock, ends the loop if the last message does not come.
    for (int round = 0; round < 2000 && offline.handler->count("onNews") == 0; ++round) {
        QCoreApplication::processEvents();
        m_clock.advance(5);
    }
    QCOMPARE(offline.handler->count("onServerStatus"), kFrames);
    QCOMPARE(offline.handler->count("onNews"), 1);
    // The message sent last is also the last callback, so no waiting frame was overtaken.
    QCOMPARE(offline.handler->calls.indexOf(QStringLiteral("onNews")), offline.handler->calls.size() - 1);
    // Counted, and never more than one frame's worth in a pass.
    QVERIFY2(comm->mostInflatedInPass() >= inner.size() && comm->mostInflatedInPass() < 2 * inner.size(),
             qPrintable(QString::number(comm->mostInflatedInPass())));
}

// After stop() a late frame has no effect: no callback and no acknowledgement, and the dictionary
// and the session token are empty.
void TestClientDispatcher::nothingAfterStop()
{
    Offline offline(0);
    QVERIFY(offline.openChannel());
    offline.loadSymbols();
    offline.client->stop();
    // Read after stop(), so that anything sent while stopping does not count as a reply to the
    // late message.
    const qint64 before = offline.acks();
    offline.handler->calls.clear();
    offline.biz()->onWebsocketData("{\"MT\":\"ServerStatus\"}");
    QVERIFY(offline.handler->calls.isEmpty());
    QCOMPARE(offline.acks(), before);
    // Asks for an acknowledgement directly, which shows that the transport refuses by itself and
    // does not rely on the handler staying quiet.
    QCOMPARE(offline.client->comm()->sendAckPacket().text,
             QStringLiteral("Warning: This WebSkt has already logged out."));
    QVERIFY(offline.client->symDict()->isEmpty());
    QVERIFY(offline.client->api()->loginInfo.tok.isEmpty());
}

// Lists of 3000 symbols, long enough to be read in the background. The flags choose what happens
// around the reading: a stop in the middle, symbols already held, or a compressed frame. The
// expected callbacks cover the list and the messages that were fed while it was being read.
void TestClientDispatcher::longSymbolListIsReadOffTheUiThread_data()
{
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("stopMeanwhile");
    QTest::addColumn<bool>("dictionaryHeld");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QStringList>("expected");

    const QByteArray native = longSymbolList(false, 3000);
    QTest::addRow("own server: a quote of a new symbol waits for the list")
        << 0 << native << false << false << false
        << QStringList{"onSymbolInfo", "onMarketData", "onServerStatus"};
    QTest::addRow("in a gzip frame") << 0 << native << false << false << true
                                     << QStringList{"onSymbolInfo", "onMarketData", "onServerStatus"};
    QTest::addRow("a second list adds to the symbols held")
        << 0 << native << false << true << false
        << QStringList{"onSymbolInfo", "onMarketData", "onServerStatus"};
    QTest::addRow("MT gateway") << 5 << longSymbolList(true, 3000) << false << false << false
                                << QStringList{"onSymbolInfo", "onServerStatus"};
    QTest::addRow("stopped while reading: nothing applied")
        << 0 << native << true << false << false << QStringList{};
    // Cutting off the last two characters, "]}", leaves the list unclosed, so the error is found
    // only at the very end. The status message behind it must still arrive.
    QTest::addRow("broken list: reported in order, the rest goes on")
        << 0 << native.left(native.size() - 2) << false << false << false << QStringList{"onServerStatus"};
}

// Feeds the list, then further messages while it is still being read, checks that nothing has
// happened yet, and finally waits for the reading to end and checks the order, the
// acknowledgements and the dictionary.
void TestClientDispatcher::longSymbolListIsReadOffTheUiThread()
{
    QFETCH(int, serverVersion);
    QFETCH(QByteArray, list);
    QFETCH(bool, stopMeanwhile);
    QFETCH(bool, dictionaryHeld);
    QFETCH(bool, compressed);
    QFETCH(QStringList, expected);
    // A shorter list might be handled directly, and the checks on the waiting state below would
    // then fail for the wrong reason.
    QVERIFY(list.size() >= BasicBizHandler::kBackgroundReadLength);

    Offline offline(serverVersion);
    QVERIFY(offline.openChannel());
    if (dictionaryHeld) {
        offline.loadSymbols();
    }
    const qsizetype held = offline.client->symDict()->size();
    const qint64 before = offline.acks();
    if (compressed) {
        KorrinClientComm *comm = offline.client->comm();
        comm->supportsGZip = true;
        comm->onFrame(comm->connectionId, gzip(list), true);
    } else {
        offline.feed(list);
    }

    // The UI thread is free at once, and what arrives meanwhile waits its turn:
    // a quote of a symbol the list brings is not dropped as unknown.
    QVERIFY(offline.biz()->readingInBackground());
    // The background reading leaves the dictionary alone; the new symbols are added only when its
    // result is applied.
    QCOMPARE(offline.client->symDict()->size(), held);
    int frames = 1;
    // Only the native rows add this quote. It names the last symbol of the list, which is unknown
    // until the whole list has been applied.
    if (serverVersion == 0) {
        offline.feed(
            "{\"MT\":\"Q\",\"Q\":{\"s\":\"S02999/USD\",\"b\":1.3,\"a\":1.4,\"t\":\"20240102-03:04:05\"}}");
        ++frames;
    }
    offline.feed("{\"MT\":\"ServerStatus\"}");
    ++frames;
    offline.handler->calls.removeAll(QStringLiteral("onLoginInitSequence"));
    QVERIFY2(offline.handler->calls.isEmpty(), qPrintable(offline.handler->calls.join(',')));
    // Not even the list has been acknowledged: acknowledgements wait together with the messages,
    // so none goes out ahead of the work it stands for.
    QCOMPARE(offline.acks(), before);
    if (stopMeanwhile) {
        offline.client->stop();
        // Drops whatever stop() itself reported, so that the empty list expected below speaks only
        // of the messages that were waiting.
        offline.handler->calls.clear();
    }

    // Keeps the event loop running while it checks, since the result of the background reading has
    // to get back to this thread.
    QTRY_VERIFY(!offline.biz()->readingInBackground());
    QStringList routed = offline.handler->calls;
    routed.removeAll(QStringLiteral("onLoginInitSequence"));
    QVERIFY2(routed == expected, qPrintable(routed.join(',')));
    if (stopMeanwhile) {
        QCOMPARE(offline.client->symDict()->size(), held);
        return;
    }
    // One for each frame fed: 3 in the native rows (list, quote, status) and 2 for MT, which has
    // no quote. The broken list counts as well.
    QCOMPARE(offline.acks() - before, frames);
    // Only the row with the broken list expects a single callback, so the length of the list is
    // enough to recognise it. A new row with one callback would need a flag of its own.
    const bool broken = expected.size() == 1;
    bool reported = false;
    for (const QString &line : std::as_const(offline.handler->debugLines)) {
        reported = reported || line.startsWith(QStringLiteral("exception occurred"));
    }
    QCOMPARE(reported, broken);
    if (broken) {
        QCOMPARE(offline.client->symDict()->size(), held);
        return;
    }
    QCOMPARE(offline.client->symDict()->allSymbols().size(), held + 3000);
    // A second list adds to what is held: a symbol from the first must still be found, both by its
    // QString name and by its UTF-8 name.
    if (dictionaryHeld) {
        QVERIFY(offline.client->symDict()->findSymByName(QStringLiteral("EUR/USD")));
        QVERIFY(offline.client->symDict()->findSymByUtf8Name("EUR/USD"));
    }
    QVERIFY(offline.client->symDict()->findSymByUtf8Name(serverVersion ? "S01234" : "S01234/USD"));
    const SymbolPtr last = offline.client->symDict()->findSymByName(serverVersion ? "S02999" : "S02999/USD");
    QVERIFY(last);
    // The index is the position in the list that brought the symbol: 2999 for the last of 3000,
    // also in the row where other symbols were held before.
    QCOMPARE(last->index, 2999);
    QCOMPARE(last->dec, 5);
    if (serverVersion == 0) {
        // The list gave this symbol a bid of 1.1, so 1.3 proves that the waiting quote was applied
        // after the list and not lost.
        QCOMPARE(last->bid, 1.3);
    }
}

// A row gives an error in its dialect's own fields (code and hint, or EC and Desc), the login
// state, the request it answers, if any, and the one reaction due. An empty reaction means that
// the error is only logged. Rows with the same code come in pairs where the state, the hint or the
// request changes the outcome.
void TestClientDispatcher::errorReactions_data()
{
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QByteArray>("errInfo");
    QTest::addColumn<ConnectionStatus>("loginStatus");
    QTest::addColumn<QString>("reqFrom");
    QTest::addColumn<QString>("reaction");

    const ConnectionStatus done = ConnectionStatus::loginDone;
    const ConnectionStatus down = ConnectionStatus::disconnected;
    QTest::addRow("native 17 re-logs in")
        << 0 << QByteArray("{\"code\":17}") << done << QString() << "re-login";
    QTest::addRow("native 17 while disconnected")
        << 0 << QByteArray("{\"code\":17}") << down << QString() << "";
    QTest::addRow("native 3 re-logs in")
        << 0 << QByteArray("{\"code\":3}") << done << QString() << "re-login";
    QTest::addRow("native 7 without hint") << 0 << QByteArray("{\"code\":7}") << done << QString() << "";
    QTest::addRow("native 7 Tok re-logs in")
        << 0 << QByteArray("{\"code\":7,\"hint\":\"Tok\"}") << done << QString() << "re-login";
    QTest::addRow("native 10 pushed") << 0 << QByteArray("{\"code\":10}") << done << QString() << "";
    // Same code as the row above, but as the answer to the re-login itself, where trying again is
    // no longer an option and the user is logged out.
    QTest::addRow("native 10 on the re-login") << 0 << QByteArray("{\"code\":10}") << done << "re-login"
                                               << "forceLogout";
    QTest::addRow("native 13 logs out")
        << 0 << QByteArray("{\"code\":13}") << done << QString() << "forceLogout";
    QTest::addRow("native 123 certificate expired")
        << 0 << QByteArray("{\"code\":123}") << done << QString() << "onCertRejectData";
    QTest::addRow("native 99 unknown") << 0 << QByteArray("{\"code\":99}") << done << QString() << "";
    // These MT rows carry no hint; the description takes its place, and only this text leads to a
    // new login while the one in the next row does not.
    QTest::addRow("MT 7 with its text")
        << 5
        << QByteArray("{\"EC\":7,\"Desc\":\"Message has wrong value or missing "
                      "something. Tok\"}")
        << done << QString() << "re-login";
    QTest::addRow("MT 7 other text") << 5 << QByteArray("{\"EC\":7,\"Desc\":\"wrong\"}") << done << QString()
                                     << "";
    QTest::addRow("MT 14 logs out") << 5 << QByteArray("{\"EC\":14}") << done << QString() << "forceLogout";
    QTest::addRow("MT 19 on the re-login") << 5 << QByteArray("{\"EC\":19}") << done << "re-login"
                                           << "forceLogout";
    QTest::addRow("MT 121 is not a certificate error")
        << 5 << QByteArray("{\"EC\":121}") << done << QString() << "";
}

void TestClientDispatcher::errorReactions()
{
    QFETCH(int, serverVersion);
    QFETCH(QByteArray, errInfo);
    QFETCH(ConnectionStatus, loginStatus);
    QFETCH(QString, reqFrom);
    QFETCH(QString, reaction);

    Offline offline(serverVersion);
    BasicBizHandler *biz = offline.biz();
    biz->loginStatus = loginStatus;
    const JsonDocument document(errInfo);
    const KorrinErrInfo info = biz->readErrInfo(document.object());
    // The two calls stand for the two ways an error arrives: pushed by the server with no request
    // behind it, or as the answer to a request named in reqFrom.
    if (reqFrom.isEmpty()) {
        biz->dealWithErrInfo(info, {});
    } else {
        biz->dealWithErrInfo(info, {{QStringLiteral("reqFrom"), reqFrom}}, std::nullopt,
                             QStringLiteral("restData"));
    }
    // All three outcomes are checked in every row, so a row fails if its reaction is missing and
    // also if another one happens besides it.
    QCOMPARE(offline.client->api()->reLoginInProgress, reaction == QLatin1String("re-login"));
    QCOMPARE(offline.handler->count("forceLogout"), reaction == QLatin1String("forceLogout") ? 1 : 0);
    QCOMPARE(offline.handler->count("onCertRejectData"),
             reaction == QLatin1String("onCertRejectData") ? 1 : 0);
    // Every error is logged.
    QCOMPARE(offline.handler->debugLines.size(), 1);
    offline.client->stop();
}

// The first token error starts an ordinary re-login. A second one 10 seconds later shows that this
// did not help, and the client signs in to the back office instead.
void TestClientDispatcher::tokenErrorTwiceSignsInToBackOffice()
{
    Offline offline(0);
    BasicBizHandler *biz = offline.biz();
    biz->loginStatus = ConnectionStatus::loginDone;
    const KorrinErrInfo tokenError = biz->readErrInfo(JsonDocument("{\"code\":7,\"hint\":\"Tok\"}").object());
    biz->dealWithErrInfo(tokenError, {});
    QVERIFY(offline.client->api()->reLoginInProgress);
    QCOMPARE(offline.handler->boLogins, 0);

    m_clock.advance(10000);
    // Set again because errors are judged by the login state: in errorReactions_data() the same
    // code has no effect while disconnected.
    biz->loginStatus = ConnectionStatus::loginDone;
    biz->dealWithErrInfo(tokenError, {});
    QCOMPARE(offline.handler->boLogins, 1);
    // The back-office sign-in worked, so the next token error counts as a first one again.
    QVERIFY(!biz->tokErrorTime);
    offline.client->stop();
}

// Checks the refusals of the transport and then of the request side. States are set by hand, which
// reaches each guard without a server; the order matters, since later checks build on the status
// and token left by earlier ones.
void TestClientDispatcher::transportGuards()
{
    Offline offline(0);
    KorrinClientComm *comm = offline.client->comm();
    QVERIFY(comm->reconnectInBackground);

    // Sending without a channel is a failure, never a silent success, and no traffic.
    const CommResult unsent = comm->sendPingMsg();
    QVERIFY(!unsent.success);
    QCOMPARE(unsent.text, QStringLiteral("not connected"));
    QCOMPARE(offline.statistics->wsSent, 0);

    // A second connect() during an attempt counts as success, as the caller's wish is already
    // being met. While a disconnect is under way it is turned down with a text of its own.
    comm->status = ConnectionStatus::connecting;
    const CommResult again = QCoro::waitFor(comm->connect());
    QVERIFY(again.success);
    QCOMPARE(again.text, QStringLiteral("already connected or connecting"));
    comm->status = ConnectionStatus::disconnecting;
    QCOMPARE(QCoro::waitFor(comm->connect()).text,
             QStringLiteral("current status is disconnecting but not disconnected"));
    comm->status = ConnectionStatus::disconnected;

    // A log-out disconnect stops every timer and reports disconnected to disconnected.
    comm->keepConnection = true;
    offline.handler->statuses.clear();
    QVERIFY(!QCoro::waitFor(comm->disconnect()));
    QVERIFY(!comm->keepConnection);
    QVERIFY(!comm->heartbeatRunning() && !comm->connectionCheckRunning() && !comm->countdownRunning());
    QCOMPARE(offline.handler->statuses.size(), 1);
    QCOMPARE(std::get<0>(offline.handler->statuses.first()), ConnectionStatus::disconnected);
    QCOMPARE(std::get<1>(offline.handler->statuses.first()), ConnectionStatus::disconnected);

    // Guard texts of the request side.
    KorrinClientAPI *api = offline.client->api();
    QCOMPARE(QCoro::waitFor(api->querySymbolList()).message, QStringLiteral("Requires to login first"));
    offline.biz()->loginStatus = ConnectionStatus::loginInProgress;
    // The refusal depends on the login state: "login first" above, "loading" while the login is in
    // progress. In developer mode the refused request is added to the text, which is why the
    // masking is checked next.
    QCOMPARE(QCoro::waitFor(api->querySymbolList()).message, QStringLiteral("Data loading..."));
    api->devMode = true;
    QVERIFY(
        QCoro::waitFor(api->querySymbolList()).message.startsWith("Data loading...{\"MT\":\"SymListReq\""));
    // The refused request is shown masked as the logs are: it may hold
    // passwords, a certificate or the session token.
    api->loginInfo.tok = QStringLiteral("SESSION-TOKEN-1");
    api->loginInfo.account = QStringLiteral("70012");
    const QString changed =
        QCoro::waitFor(api->changePassword(QStringLiteral("Old#Pass1"), QStringLiteral("New#Pass2"), false))
            .message;
    QVERIFY2(changed.startsWith("Data loading...") && changed.contains("ChgPwd"), qPrintable(changed));
    const QString transferred = QCoro::waitFor(api->transferCertificate(QStringLiteral("MIIKCERTBYTES"),
                                                                        QStringLiteral("Transfer#3")))
                                    .message;
    QVERIFY2(transferred.contains("TransferCert"), qPrintable(transferred));
    // Both texts are searched for all five secrets, ten checks in all, so a password of one
    // request showing up in the other would be found too.
    for (const QString &shown : {changed, transferred}) {
        for (const char *secret :
             {"Old#Pass1", "New#Pass2", "MIIKCERTBYTES", "Transfer#3", "SESSION-TOKEN-1"}) {
            QVERIFY2(!shown.contains(QLatin1String(secret)), qPrintable(shown));
        }
    }
    // Also prepares the next check: only with an empty token does the request after a failed
    // reconnect end in "Session token is empty."
    api->loginInfo.tok.clear();
    api->loginInfo.account.clear();
    offline.biz()->loginStatus = ConnectionStatus::multipleReconnectFail;
    QCOMPARE(QCoro::waitFor(api->querySymbolList()).message, QStringLiteral("Session token is empty."));
    // The token is still empty here, so this answer shows that an empty symbol list is turned down
    // before the token is looked at.
    QCOMPARE(QCoro::waitFor(api->subscribeMarketDataBatchRequest({})).message,
             QStringLiteral("Symbols is empty"));
}

void TestClientDispatcher::loginInfoMasking()
{
    LoginInfo info;
    info.tok = QStringLiteral("TOKEN123");
    info.account = QStringLiteral("10001");
    // Without a password the account number stays readable and only the token is masked. Once a
    // password and its hash are present, the check below expects the account to be masked as well.
    QCOMPARE(info.getProtectedLog("tok TOKEN123 login 10001"), QStringLiteral("tok *** login 10001"));
    info.password = QStringLiteral("Secret#1");
    const QString hash = info.ensurePasswordHash();
    // The password was set as "Secret#1", yet the hash equals that of "SECRET#1": letter case
    // makes no difference to it.
    QCOMPARE(hash, LoginInfo::hashPassword(QStringLiteral("SECRET#1")));
    QCOMPARE(info.getProtectedLog("10001 Secret#1 " + hash), QStringLiteral("*** *** ***"));
    info.clear();
    // Clearing must take the hash along with the password, or a later login could go on with the
    // old one; the server id goes back to "1" and not to an empty text.
    QVERIFY(!info.passwordHash);
    QCOMPARE(info.mtSrvId, QStringLiteral("1"));
}

// Gives the tests a QCoreApplication without a user interface: the sockets and waitFor() need its
// event loop, but no display.
QTEST_GUILESS_MAIN(TestClientDispatcher)
#include "tst_client_dispatcher.moc"
