/*
 * Receives the server's WebSocket frames, turns them into typed records and hands these to the
 * facade's pools and the application's callbacks. Most of the work runs at once in handleFrame();
 * a large symbol list is first read on a worker thread, while later frames queue behind it to keep
 * their order. Quotes go through a fast reader, other messages through the parser and route(), and
 * texts nested in a message wait in m_followUps until the parser is free. Replies also drive the
 * session: login leads to the account query, that to the symbol list, and error codes to a new
 * login or a logout.
 */
#include "zendra_mds/business/basic_biz_handler.h"

#include "core/network/http_log_interceptor.h"
#include "core/network/json_variant.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_mds/business/ams_feed.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/korrin_err_code.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/statistics.h"
#include "zendra_mds/util/gzip_inflater.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>

#include <deque>
#include <exception>
#include <utility>

namespace {

constexpr std::string_view kMT = "MT";
constexpr int kShortPongLength = 200;

} // namespace

BasicBizHandler::BasicBizHandler(AmsFeed *ams, std::shared_ptr<BizMsgHandler> bizMsgHandler,
                                 bool execModeKnown, MarketDataService *mds, int ackDelay,
                                 std::shared_ptr<Statistics> statistics, SymbolDict *symDict, QObject *parent)
    : KorrinClientHelper(std::move(bizMsgHandler), std::move(statistics), parent)
    , execModeKnown(execModeKnown)
    , ackDelay(ackDelay)
    , m_ams(ams)
    , m_mds(mds)
    , m_symDict(symDict)
{}

BasicBizHandler::~BasicBizHandler() = default;

const LoginInfo *BasicBizHandler::loginInfo() const
{
    // Null until setApi() has run, so users of the result must allow for a missing login.
    return m_api ? &m_api->loginInfo : nullptr;
}

// ---- inbound --------------------------------------------------------------

// The symbol list read on a worker thread: the frame it came in and the
// outcome, which the UI thread applies in frame order.
struct BasicBizHandler::BackgroundRead
{
    struct Outcome
    {
        // False: not a plain symbol list (or not one that reads without
        // error); the frame takes the general path, which reports what is wrong.
        bool read = false;
        // Kept beside the dictionary because onSymbolList() passes the symbols on as a list, in
        // the order of the message.
        QList<SymbolPtr> symbols;
        // The symbols indexed on the worker, taken over whole when the
        // session's dictionary is still empty (the first list of a session).
        std::shared_ptr<SymbolDict> dictionary;
    };

    // Holds the original text, which the general path parses again when the worker could not use
    // it.
    HeldFrame frame;
    QFuture<Outcome> outcome;
};

// A frame that can be handled now is read in the caller's buffer; one that has to wait is copied,
// since the view is only borrowed. While a background read runs, even a small frame waits: a quote
// that overtook the symbol list would find its symbol missing from the dictionary.
void BasicBizHandler::onWebsocketData(QByteArrayView text, bool sbAck, qint64 receivedMs)
{
    if (loggedOut) {
        return;
    }
    if (!m_background && !wantsBackgroundRead(text)) {
        handleFrame(text, sbAck, receivedMs);
        return;
    }
    takeFrame(text.toByteArray(), sbAck, receivedMs);
}

void BasicBizHandler::onDecodedFrame(QByteArray text, qint64 receivedMs)
{
    if (loggedOut) {
        return;
    }
    if (!m_background && !wantsBackgroundRead(text)) {
        // Decoded frames come without an acknowledgement flag, so they start out as wanting one;
        // the lessAck rule for quotes may still take it back.
        handleFrame(text, true, receivedMs);
        return;
    }
    takeFrame(std::move(text), true, receivedMs);
}

void BasicBizHandler::takeFrame(QByteArray text, bool sbAck, qint64 receivedMs)
{
    // One background read runs at a time. A set m_background therefore means queueing, even for
    // another large symbol list, which gets its turn in releaseHeldFrames().
    if (m_background) {
        m_heldFrames.push_back({std::move(text), sbAck, receivedMs, false});
    } else {
        startBackgroundRead(std::move(text), sbAck, receivedMs);
    }
}

// Handles one frame to its end on this thread: the outer message, then the texts nested in it,
// then the acknowledgement. A message that fails is still acknowledged, because handleParsed()
// reports the exception instead of passing it on.
void BasicBizHandler::handleFrame(QByteArrayView text, bool sbAck, qint64 receivedMs)
{
    m_frameTimeMs = receivedMs;
    Handling handling;
    handling.ackWanted = sbAck;
    handling.textFrame = true;
    handling.frameLength = text.size();
    m_followUps.clear();
    // The inflation budget and the refusal apply to one frame, so they start afresh here; a
    // refused frame does not affect how the next one is handled.
    m_frameInflated = 0;
    m_frameCompressed = 0;
    m_frameRefused = false;
    handleParsed(text, handling, 0);

    if (!m_followUps.empty()) {
        runFollowUps();
    }
    // Only the outer message shapes the acknowledgement. Nested messages get a Handling of their
    // own, so a quote inside a batch neither delays nor suppresses it.
    if (handling.ackWanted) {
        acknowledge(handling.ackDelay);
    }
}

// The pattern has no closing quote, so it matches "SymList" as well as "SymListReq", and also a
// name inside a nested, escaped text. Such a false hit costs only the detour: the worker looks at
// the real message type and leaves the frame to the general path.
bool BasicBizHandler::wantsBackgroundRead(QByteArrayView text) const
{
    // One scan of the text is far cheaper than the parse it may save.
    return text.size() >= kBackgroundReadLength && m_symDict && text.indexOf("\"SymList") >= 0;
}

void BasicBizHandler::startBackgroundRead(QByteArray text, bool sbAck, qint64 receivedMs)
{
    // From here on m_background is set, which is what makes the frames that follow queue up.
    m_background = std::make_unique<BackgroundRead>();
    m_background->frame = {std::move(text), sbAck, receivedMs, false};
    // QPromise can be moved but not copied; the shared pointer allows the task that captures it to
    // be copied.
    auto promise = std::make_shared<QPromise<BackgroundRead::Outcome>>();
    m_background->outcome = promise->future();
    // The watcher reports on this thread; it goes with this object if the read outlives it.
    auto *watcher = new QFutureWatcher<BackgroundRead::Outcome>(this);
    // Connected before setFuture(), so that the signal of a read that ends quickly is not missed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        finishBackgroundRead();
    });
    watcher->setFuture(m_background->outcome);
    promise->start();
    // The task captures the promise, the text and the reader, but not this object, whose members
    // belong to the UI thread. Capturing the QByteArray shares its data and copies no characters.
    // The task also uses a parser of its own, since m_parser may be at work here meanwhile.
    QThreadPool::globalInstance()->start(
        [promise, text = m_background->frame.text, reader = symbolListReader()] {
            BackgroundRead::Outcome outcome;
            try {
                JsonParser parser;
                const JsonObject message =
                    parser.parseObject(std::string_view(text.constData(), size_t(text.size())));
                std::string_view type;
                bool error = false;
                message.forEachMember([&](std::string_view key, const JsonValue &value) {
                    if (key == kMT && value.isText()) {
                        type = value.toUtf8("MT");
                    } else if (key == "ErrInfo" && !value.isNull()) {
                        // A list that comes with an error needs the error handling of
                        // handleObject(), which the short path in finishBackgroundRead() does not
                        // have.
                        error = true;
                    }
                });
                if ((type == "SymListReq" || type == "SymList") && !error) {
                    outcome.symbols = reader(message);
                    outcome.dictionary = std::make_shared<SymbolDict>();
                    for (const SymbolPtr &symbol : std::as_const(outcome.symbols)) {
                        outcome.dictionary->add(symbol);
                    }
                    // Set last: an exception while reading or indexing leaves it false, and
                    // whatever was gathered until then is ignored.
                    outcome.read = true;
                }
            } catch (const std::exception &) {
                // The general path reads it again and reports the failure.
            }
            promise->addResult(std::move(outcome));
            promise->finish();
        });
}

void BasicBizHandler::finishBackgroundRead()
{
    // Moved out first, so that m_background is null again; releaseHeldFrames() would otherwise not
    // hand out a single frame. After a logout the held frames are dropped without an
    // acknowledgement.
    const std::unique_ptr<BackgroundRead> done = std::move(m_background);
    if (!done || loggedOut) {
        m_heldFrames.clear();
        return;
    }
    // A future that ended without a result counts as an outcome with read false, so the frame
    // takes the general path.
    const BackgroundRead::Outcome outcome =
        done->outcome.resultCount() > 0 ? done->outcome.result() : BackgroundRead::Outcome();
    const HeldFrame &frame = done->frame;
    if (!outcome.read) {
        handleFrame(frame.text, frame.sbAck, frame.receivedMs);
    } else {
        // The short path does by hand what handleFrame() and handleObject() do for other frames:
        // it sets the receive time, notes the sign of life, applies the contents, reports a
        // failure and acknowledges.
        m_frameTimeMs = frame.receivedMs;
        if (m_api) {
            m_api->wsCallbackHaveReceivePongMsg();
        }
        try {
            // The contents are moved into the existing dictionary object, because the facade and
            // others hold a pointer to it. A dictionary that already has symbols keeps them and
            // gets the new ones added one by one.
            if (m_symDict->isEmpty() && outcome.dictionary) {
                *m_symDict = std::move(*outcome.dictionary);
            } else {
                enterSymbols(outcome.symbols);
            }
            onSymbolList(outcome.symbols);
        } catch (const std::exception &error) {
            reportFailure(QString::fromUtf8(error.what()), frame.text);
        }
        if (frame.sbAck && !loggedOut) {
            acknowledge(0);
        }
    }
    releaseHeldFrames();
}

void BasicBizHandler::releaseHeldFrames()
{
    // Stops as soon as a held frame starts another background read; the rest stays queued until
    // that one finishes. With a quote, a large symbol list and a second quote waiting, the first
    // quote is handled, the list goes to the worker and the second quote waits on.
    while (!m_background && !m_heldFrames.empty() && !loggedOut) {
        HeldFrame next = std::move(m_heldFrames.front());
        m_heldFrames.pop_front();
        // There is no text to handle, but the acknowledgement keeps its place among the frames
        // around it.
        if (next.undecodable) {
            acknowledge(0);
        } else if (wantsBackgroundRead(next.text)) {
            startBackgroundRead(std::move(next.text), next.sbAck, next.receivedMs);
        } else {
            handleFrame(next.text, next.sbAck, next.receivedMs);
        }
    }
}

void BasicBizHandler::runFollowUps()
{
    // The frame's nested texts, in frame order. Work that one of them leaves
    // behind runs before the rest of the queue.
    std::deque<FollowUp> queue;
    while (!m_followUps.empty() || !queue.empty()) {
        // Inserting at the front gives depth-first order: with A and B queued, and A unpacking to
        // A1 and A2, the order becomes A1, A2, B, as if the contents had stood there unpacked.
        queue.insert(queue.begin(), std::make_move_iterator(m_followUps.begin()),
                     std::make_move_iterator(m_followUps.end()));
        m_followUps.clear();
        FollowUp next = std::move(queue.front());
        queue.pop_front();
        // Ends the whole queue, not just this entry: a callback may have logged out, or a
        // compressed message may have used up the frame's budget.
        if (loggedOut || m_frameRefused) {
            break;
        }
        // The error of a container whose contents were put off; handleObject() queued it behind
        // them.
        if (next.errInfo) {
            dealWithErrInfo(next.errInfo, next.messageMap);
            continue;
        }
        Handling inner;
        handleParsed(next.text, inner, next.depth);
    }
}

qint64 BasicBizHandler::frameTimeMs()
{
    // Read at most once per frame: every quote of a batch was received
    // together. The transport usually gives the time its bytes were read.
    if (m_frameTimeMs < 0) {
        m_frameTimeMs = AppClock::current().currentMSecsSinceEpoch();
    }
    return m_frameTimeMs;
}

bool BasicBizHandler::reconnectsInBackground() const
{
    // Relies on the numeric order of ClientAppType: 8, 9 and 10 answer true, 7 and 11 false. An
    // enumerator inserted further up would shift the range.
    const int position = int(clientAppType);
    return position >= 8 && position <= 10;
}

void BasicBizHandler::onUndecodableFrame()
{
    if (loggedOut) {
        return;
    }
    if (m_background) {
        // Queued with an empty text and no time, so that its acknowledgement does not overtake
        // those of the frames already waiting.
        m_heldFrames.push_back({{}, true, -1, true});
        return;
    }
    acknowledge(0);
}

void BasicBizHandler::handleParsed(QByteArrayView text, Handling &handling, int depth)
{
    // True means the text is used up, even if handling a quote threw and was reported; false means
    // nothing was delivered yet, and the parser takes over.
    if (handleQuotes(text, handling, depth)) {
        return;
    }
    try {
        const JsonObject message = m_parser.parseObject(std::string_view(text.data(), size_t(text.size())));
        handleObject(message, handling, depth);
    } catch (const std::exception &error) {
        reportFailure(QString::fromUtf8(error.what()), text);
    }
    // Done with this tree: a large message (the symbol list) leaves no large buffers behind.
    m_parser.releaseLarge();
}

bool BasicBizHandler::handleQuotes(QByteArrayView text, Handling &handling, int depth)
{
    // Most frames are quotes: read straight into their records, with no
    // document built. What the reader declines takes the general path.
    if (!m_symDict || !m_quoteReader.read(std::string_view(text.data(), size_t(text.size())), *m_symDict,
                                          mtVer, serverInfo.srvTz, depth < kMaxNesting)) {
        return false;
    }
    if (!m_quoteReader.batch()) {
        QuoteFrameReader::Message &message = m_quoteReader.message(0);
        try {
            if (m_api) {
                m_api->wsCallbackHaveReceivePongMsg();
            }
            onQuoteMessage(message, handling);
        } catch (const std::exception &error) {
            reportFailure(QString::fromUtf8(error.what()), text);
        }
        return true;
    }
    if (m_api) {
        m_api->wsCallbackHaveReceivePongMsg(); // the batch's own message
    }
    for (size_t i = 0; i < m_quoteReader.size() && !m_frameRefused; ++i) {
        QuoteFrameReader::Message &message = m_quoteReader.message(i);
        Handling inner;
        try {
            if (m_api) {
                // One notice for the batch and one for each element gives the same count as the
                // general path, where handleObject() runs for the container and for its elements.
                m_api->wsCallbackHaveReceivePongMsg();
            }
            onQuoteMessage(message, inner);
        } catch (const std::exception &error) {
            // A failing quote is reported with its own text, and the loop goes on with the next
            // one.
            reportFailure(QString::fromUtf8(error.what()),
                          QByteArrayView(message.text.data(), qsizetype(message.text.size())));
        }
    }
    return true;
}

void BasicBizHandler::onQuoteMessage(QuoteFrameReader::Message &message, Handling &handling)
{
    // These rules repeat the "Q" and "MD" branch of route(), so a change to one has to be made in
    // the other. With lessAck, only a message marked as last asks for an acknowledgement: three
    // frames marked false, false, true lead to one.
    if (ackDelay > 0) {
        handling.ackDelay = ackDelay;
    }
    if (lessAck && handling.ackWanted) {
        handling.ackWanted = message.lastMsg;
    }
    message.data.rtMs = frameTimeMs();
    if (message.depth) {
        onDepth(std::make_shared<MarketData>(std::move(message.data)));
    } else {
        onQuote(message.data);
    }
}

void BasicBizHandler::handleBatch(const JsonArray &items, int depth)
{
    // Nesting is bounded here and for compressed messages in route(), since each level comes back
    // through handleObject(). The exception costs this batch only; it is caught and reported
    // around the message that holds it.
    if (depth >= kMaxNesting) {
        throw WireFormatError(QStringLiteral("a batch nested deeper than ") + QString::number(kMaxNesting) +
                              QStringLiteral(" levels is refused"));
    }
    for (const JsonValue element : items) {
        if (m_frameRefused) {
            break;
        }
        // A text needs the parser, which still holds the message being walked, so it is copied and
        // put off. Given an object, a text and another object, the first is handled at once, the
        // text is queued, and the last is written back to JSON and queued behind it to keep the
        // order.
        if (element.isText()) {
            const std::string_view inner = element.toUtf8();
            m_followUps.push_back({QByteArray(inner.data(), qsizetype(inner.size())), depth + 1, {}, {}});
            continue;
        }
        if (!m_followUps.empty()) {
            // An earlier element waits for the parser: this one must wait behind it.
            m_followUps.push_back({element.toJsonText(), depth + 1, {}, {}});
            continue;
        }
        Handling handling;
        try {
            handleObject(element.toObject("MsgAry element"), handling, depth + 1);
        } catch (const std::exception &error) {
            reportFailure(QString::fromUtf8(error.what()), element.toJsonText());
        }
    }
}

// The order within matters: the error is read first, the contents are routed next, and the
// reaction to the error comes last. The callbacks thus get the message's data before a new login
// or a forced logout begins.
void BasicBizHandler::handleObject(const JsonObject &message, Handling &handling, int depth)
{
    // One pass over the top level finds the members every message is asked
    // for; a quote has only two or three, so this beats a lookup for each.
    std::string_view type;
    std::optional<JsonObject> errObject;
    bool lastMsg = false;
    JsonValue quoteBody;
    JsonValue depthBody;
    bool quoteSeen = false;
    bool depthSeen = false;
    message.forEachMember([&](std::string_view key, const JsonValue &value) {
        if (key == "Q") {
            // If the member is repeated, its first occurrence counts.
            if (!std::exchange(quoteSeen, true)) {
                quoteBody = value;
            }
        } else if (key == "MD") {
            if (!std::exchange(depthSeen, true)) {
                depthBody = value;
            }
        } else if (key == kMT) {
            if (!value.isNull()) {
                type = value.toUtf8("MT");
            }
        } else if (key == "ErrInfo") {
            if (!value.isNull()) {
                errObject = value.toObject("ErrInfo");
            }
        } else if (key == "lastMsg") {
            lastMsg = value.isBool() && value.toBool();
        }
    });
    std::optional<KorrinErrInfo> errInfo;
    // The ErrInfo of an "Echo" is passed over, so it causes neither a log line nor a reaction.
    if (errObject && type != "Echo") {
        errInfo = readErrInfo(errObject);
    }
    if (m_api) {
        m_api->wsCallbackHaveReceivePongMsg();
    }
    handling.body = type == "Q" ? quoteBody : type == "MD" ? depthBody : JsonValue();
    route(type, message, errInfo, handling, depth, lastMsg);

    if (errInfo) {
        const KorrinErrInfo &info = *errInfo;
        // Code 0 means no error for these two sub-types only; with another sub-type it is still
        // dealt with.
        const bool quiet = info.code == 0 && (info.subType == KorrinErrSubType::korrin6 ||
                                              info.subType == KorrinErrSubType::korrinMT);
        // Only a real error is worth the copy of the message for its log line.
        if (quiet) {
            return;
        }
        if (!m_followUps.empty()) {
            // The contents wait for the parser; the container's error comes after them.
            m_followUps.push_back({{}, depth, errInfo, message.toVariantMap()});
        } else {
            dealWithErrInfo(errInfo, message.toVariantMap());
        }
    }
}

// Every branch returns, so unhandledWsMsg() gets only the types that none of them names, a message
// without "MT" included. Exceptions are left to the callers, which report them for the message at
// hand.
void BasicBizHandler::route(std::string_view type, const JsonObject &message,
                            const std::optional<KorrinErrInfo> &errInfo, Handling &handling, int depth,
                            bool lastMsg)
{
    BizMsgHandler *callback = m_bizMsgHandler.get();
    if (type == "Q" || type == "MD") {
        if (ackDelay > 0) {
            handling.ackDelay = ackDelay;
        }
        if (lessAck && handling.ackWanted) {
            handling.ackWanted = lastMsg;
        }
        if (type == "Q") {
            onWsQ(handling.body);
        } else {
            onWsMD(handling.body);
        }
        return;
    }
    if (type == "GZip") {
        if (depth >= kMaxNesting) {
            throw WireFormatError(QStringLiteral("a compressed message nested deeper than ") +
                                  QString::number(kMaxNesting) + QStringLiteral(" levels is refused"));
        }
        // One budget for the whole frame: a small frame may hold many
        // compressed messages, each of which would inflate to the limit.
        if (m_frameInflated >= kMaxFrameInflation || ++m_frameCompressed > kMaxCompressedPerFrame) {
            // The exception alone would stop just this message, since it is caught for each
            // message separately. The flag is what ends the loops over the rest of the frame.
            m_frameRefused = true;
            throw WireFormatError(QStringLiteral("the compressed messages of one frame pass ") +
                                  NumberFormat::integer(kMaxFrameInflation) + QStringLiteral(" bytes or ") +
                                  NumberFormat::integer(kMaxCompressedPerFrame) +
                                  QStringLiteral(" messages: the rest of the frame is dropped"));
        }
        if (!m_inflater) {
            m_inflater = std::make_unique<GzipInflater>();
        }
        // What inflating cost counts also when it fails.
        const auto spent = qScopeGuard([this] {
            m_frameInflated += m_inflater->lastProduced();
            // The connection's budgets count it too: the frames after this one wait when it used them up.
            if (KorrinClientComm *comm = m_api ? m_api->clientComm() : nullptr) {
                comm->spendInflation(m_inflater->lastProduced());
            }
        });
        const JsonValue packed = message.value("GZip").value_or(JsonValue());
        // The limit is what earlier messages of the frame have left: after one that produced 1000
        // bytes, the next may produce kMaxFrameInflation - 1000. The result is queued rather than
        // parsed, as the parser still holds the outer message.
        m_followUps.push_back({KorrinClientAPI::gzipBase64Decode(packed.toUtf8("GZip"), m_inflater.get(),
                                                                 kMaxFrameInflation - m_frameInflated),
                               depth + 1,
                               {},
                               {}});
        return;
    }
    if (type == "MsgAry") {
        handleBatch(message.array("MsgAry"), depth);
        return;
    }
    if (type == "pong") {
        // The pong serves as the regular occasion for the subscriptions to check themselves.
        if (m_symbolSubscribe) {
            m_symbolSubscribe->check();
        }
        if (message.has("MsgAry")) {
            handleBatch(message.array("MsgAry"), depth);
        } else if (handling.textFrame && handling.frameLength < kShortPongLength) {
            const QString received =
                m_statistics ? QString::number(m_statistics->wsReceived) : QStringLiteral("null");
            Log::e(QStringLiteral("WebSkt pong recvd: No.") + received + QStringLiteral(": pong") +
                   QStringLiteral(" WARNING! Maybe an error occurred with ping tok=***"));
        }
        return;
    }
    if (type == "Login") {
        onWsLogin(message);
        return;
    }
    if (type == "ServerStatus") {
        const std::optional<JsonObject> status = message.optObject("ServerStatus");
        const std::optional<QString> quote = status ? status->optText("Quote") : std::nullopt;
        const std::optional<QString> trade = status ? status->optText("Trade") : std::nullopt;
        callback->onServerStatus(quote, trade);
        return;
    }
    if (type == "Logout") {
        onWsLogout();
        return;
    }
    if (type == "GetAcctInfo") {
        onWsGetAcctInfo(message);
        return;
    }
    if (type == "SymListReq" || type == "SymList") {
        onWsSymListReq(message);
        return;
    }
    if (type == "NetPosReq") {
        // The facade takes the list before the callback runs, so an application that looks into
        // the pools from its callback finds the new state. The next two branches keep the same
        // order.
        const QList<NetPosition> positions = NetPosition::fromList(message, *m_symDict);
        if (m_ams) {
            m_ams->onNetPosition(positions, true);
        }
        callback->onNetPosition(positions, std::nullopt);
        return;
    }
    if (type == "OpenOrdReq") {
        const QList<Order> orders = Order::fromList(message, *m_symDict);
        if (m_ams) {
            m_ams->onOpenOrder(orders, true);
        }
        // The facade's answer is not used: a list that was asked for is reported as changed,
        // whatever the pool held before.
        callback->onOpenOrder(orders, true, true, false);
        return;
    }
    if (type == "GetTickets") {
        const QList<Ticket> tickets = Ticket::fromList(message, *m_symDict);
        if (m_ams) {
            m_ams->onTicket(tickets, true);
        }
        callback->onTicket(tickets, true);
        return;
    }
    if (type == "QueryEvents") {
        const QList<Event> events = Event::fromList(message, *m_symDict);
        // The callback also learns which event types the query named; the list stays empty when
        // "QueryEvents" or its array is absent.
        QStringList eventTypes;
        if (const std::optional<JsonObject> query = message.optObject("QueryEvents")) {
            if (const std::optional<JsonArray> types = query->optArray("event_types")) {
                for (const JsonValue item : *types) {
                    eventTypes.append(item.textForm());
                }
            }
        }
        callback->onEvent(events, eventTypes);
        return;
    }
    if (type == "ExecRp") {
        onWsExecRp(message);
        return;
    }
    if (type == "OrdCxlRej") {
        onWsOrdCxlRej(message);
        return;
    }
    if (type == "Reject") {
        onReject(message, errInfo);
        return;
    }
    if (type == "ChartHisReq") {
        callback->onMarketData(ChartData::from(message));
        return;
    }
    if (type == "TradeHisReq") {
        onWsTradeHisReq(message);
        return;
    }
    if (type == "DepoWthd") {
        onWsDepoWthd(message);
        return;
    }
    if (type == "UpdateAcctInfo") {
        onWsUpdateAcctInfo(message);
        return;
    }
    // Taken and dropped; without this branch they would reach unhandledWsMsg().
    if (type == "Calendar" || type == "Margin Call") {
        return;
    }
    if (type == "News") {
        callback->onNews(message.toVariantMap());
        return;
    }
    if (type == "ChgPwd") {
        // The callback reads the outcome from errInfo, which is unset when the message had none.
        // handleObject() still runs its general reaction to an error afterwards.
        callback->onChangePassword(errInfo);
        return;
    }
    if (type == "ReqConfirm") {
        callback->onMarketData(ReqConfirmInfo::fromJson(message.object("RequestInfo")));
        return;
    }
    unhandledWsMsg(QString::fromUtf8(type.data(), qsizetype(type.size())), message);
}

void BasicBizHandler::reportFailure(const QString &error, QByteArrayView text)
{
    if (!m_bizMsgHandler) {
        return;
    }
    // Only the start of the message goes into the line, however large the
    // message is; the error text is held to the same length.
    const LoginInfo *login = loginInfo();
    const QString excerpt = Util::logExcerpt(
        text, [login](const QString &shown) { return login ? login->getProtectedLog(shown) : shown; });
    const QString reason = Util::logExcerpt(error.toUtf8());
    m_bizMsgHandler->onPrintDbgMsg(QStringLiteral("exception occurred in ") + description() +
                                       QStringLiteral(".onWebsocketData() ") + reason +
                                       QStringLiteral(" when processing \"") + excerpt + QLatin1Char('"'),
                                   true, login);
}

void BasicBizHandler::acknowledge(int delay)
{
    // The frame paths above all acknowledge through here, so this one check silences them after a
    // logout.
    if (loggedOut || !m_api) {
        return;
    }
    m_api->ackWebsocketMsg(delay);
}

// ---- login state ------------------------------------------------------------

void BasicBizHandler::onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason)
{
    // An open socket is not yet a session. With a token the client logs in over the socket;
    // without one it starts the login from the beginning; after a logout it only reports that
    // state.
    if (to == ConnectionStatus::connected) {
        if (loggedOut) {
            onWsLogout();
        } else if (m_api && !m_api->loginInfo.tok.isEmpty()) {
            loginStatus = ConnectionStatus::loginInProgress;
            m_api->loginToWebsocket();
        } else if (m_api) {
            m_api->resetDataAndReLogin();
        }
    } else if (to == ConnectionStatus::disconnected || to == ConnectionStatus::multipleReconnectFail ||
               to == ConnectionStatus::connecting) {
        // "connecting" too, so the views show an attempt in progress rather than the give-up before it.
        loginStatus = to;
    }
    if (m_bizMsgHandler) {
        // Passes loginStatus rather than the raw target state: a socket that has just opened with
        // a token at hand is shown as loginInProgress, not as connected.
        m_bizMsgHandler->onWebsocketStatus(from, loginStatus, reason);
    }
}

void BasicBizHandler::updateInitSeq(LoginInitSequences step)
{
    // The REST login opens a new round and turns reporting on again. Once initDone is set, the
    // other steps are no longer reported, so a later refresh does not look like a start-up.
    if (step == LoginInitSequences::LoginToREST) {
        initDone = false;
    }
    if (!initDone && m_bizMsgHandler) {
        m_bizMsgHandler->onLoginInitSequence(step);
    }
}

void BasicBizHandler::onWsLogout()
{
    loginStatus = ConnectionStatus::loginOut;
    initDone = false;
    if (m_bizMsgHandler) {
        m_bizMsgHandler->onWebsocketLogout();
    }
}

void BasicBizHandler::clear()
{
    // The records are shared pointers that callbacks may have kept, so their contents are emptied
    // as well, not just the map.
    for (const AccountInfoPtr &account : std::as_const(accounts)) {
        if (account) {
            account->clear();
        }
    }
    accounts.clear();
    if (m_api) {
        m_api->loginInfo.clear();
    }
    lessAck = false;
}

AccountInfoPtr BasicBizHandler::findAccountInfo(const QString &login) const
{
    return accounts.value(login);
}

QStringList BasicBizHandler::getAvailableDomainsForAccount(const QString &login) const
{
    const AccountInfoPtr account = findAccountInfo(login);
    return account ? account->availableDomains() : QStringList();
}

void BasicBizHandler::onWsLogin(const JsonObject &reply)
{
    loginStatus = ConnectionStatus::loginDone;
    // Each WebSocket login runs the start-up again: with initDone false, updateInitSeq() reports
    // its steps and onWsGetAcctInfo() goes past its early return.
    initDone = false;
    m_bizMsgHandler->onWebsocketStatus(ConnectionStatus::connected, ConnectionStatus::loginDone,
                                       QStringLiteral("login done"));
    m_bizMsgHandler->onWebsocketLogin();
    const std::optional<JsonValue> encoding = reply.value("server_transfer_encoding");
    // Set either way, so a reconnection whose reply does not name gzip switches it off again.
    const bool gzip = encoding && encoding->isText() && encoding->toText() == QLatin1String("gzip");
    if (m_api) {
        m_api->setSupportsGZip(gzip);
    }
    updateInitSeq(LoginInitSequences::GetAccountInfo);
    if (m_api) {
        QPointer<BasicBizHandler> self(this);
        // The lambda notes only that the query has ended and does not look at its result. Passing
        // this object as context keeps it from running once the object is gone.
        QCoro::connect(m_api->queryAccountInfo(currentAccount), this,
                       [this](const BizApiRet3 &) { accountInfoQueried = true; });
    }
}

void BasicBizHandler::onWsGetAcctInfoRead(const JsonObject &reply, AccountInfoPtr &account)
{
    // A reply without "CfgCommon" keeps the previous serverInfo, whose srvTz is used for reading
    // quotes.
    if (const std::optional<JsonObject> cfg = reply.optObject("CfgCommon")) {
        serverInfo = ServerInfo(*cfg);
    }
    account = std::make_shared<AccountInfo>(reply);
}

void BasicBizHandler::onWsGetAcctInfo(const JsonObject &reply)
{
    AccountInfoPtr account;
    onWsGetAcctInfoRead(reply, account);
    accounts.insert(account->login, account);
    // The login as the server writes it becomes the current one; onWsExecRp() compares it with the
    // login of each bundle.
    currentAccount = account->login;

    m_bizMsgHandler->onServerInfo(serverInfo);
    execModeKnown = true;
    if (m_ams) {
        m_ams->onAccountInfo(account, true);
    }
    m_bizMsgHandler->onAccountInfo(account, true);
    // Once the start-up is done, an account reply is a plain refresh and asks for nothing further.
    if (initDone) {
        return;
    }
    if (!needSymbolList && !m_symDict->isEmpty()) {
        // A reconnection with the symbols already known.
        if (m_symbolSubscribe) {
            m_symbolSubscribe->subscribeL1WhileWSReconnect();
        }
        m_bizMsgHandler->onRequestOrder();
        return;
    }
    // The first login, or one whose last symbol list was empty, goes on to the list; its arrival
    // completes the start-up in onSymbolList().
    updateInitSeq(LoginInitSequences::GetSymbolInfo);
    if (m_api) {
        QCoro::connect(m_api->querySymbolList(), this, [](const BizApiRet3 &) {});
    }
}

BasicBizHandler::SymbolListReader BasicBizHandler::symbolListReader() const
{
    // The function captures nothing of this object, because startBackgroundRead() runs it on a
    // worker thread. A missing array throws, whereas an empty one is a valid list without symbols.
    return [](const JsonObject &message) {
        const std::optional<JsonArray> list = message.optArray("CfgSymAry");
        if (!list) {
            throw WireFormatError(QStringLiteral("the symbol list has no \"CfgSymAry\""));
        }
        QList<SymbolPtr> symbols;
        symbols.reserve(list->size());
        list->forEachObject("CfgSymAry", [&symbols](const JsonObject &item) {
            // A symbol's number is its position in the list: the size before appending, so 0, 1, 2
            // and so on.
            symbols.append(std::make_shared<Symbol>(int(symbols.size()), item));
        });
        return symbols;
    };
}

void BasicBizHandler::onWsSymListReq(const JsonObject &message)
{
    const QList<SymbolPtr> symbols = symbolListReader()(message);
    // The dictionary is filled before the list is announced, so that callbacks can already look
    // the symbols up.
    enterSymbols(symbols);
    onSymbolList(symbols);
}

void BasicBizHandler::enterSymbols(const QList<SymbolPtr> &symbols)
{
    for (const SymbolPtr &symbol : symbols) {
        m_symDict->add(symbol);
    }
}

void BasicBizHandler::onSymbolList(const QList<SymbolPtr> &symbols)
{
    m_mds->clear();
    m_mds->onSymbolList(symbols);
    m_bizMsgHandler->onSymbolInfo(symbols);
    // Must come before initDone is set, since updateInitSeq() is silent once it is true.
    updateInitSeq(LoginInitSequences::InitDone);
    initDone = true;
    // An empty list makes the next start-up ask again, even if the dictionary still holds symbols.
    needSymbolList = symbols.isEmpty();
}

// ---- quotes -------------------------------------------------------------------

void BasicBizHandler::onWsQ(const JsonValue &quote)
{
    onQuote(MarketData::fromL1Value(quote, *m_symDict, mtVer, serverInfo.srvTz, frameTimeMs()));
}

void BasicBizHandler::onQuote(const MarketData &data)
{
    // A quote whose symbol was not found goes no further.
    if (!data.symbol) {
        return;
    }
    data.applyPriceDirection();
    MarketDataService::SymInfo *info = m_mds->symInfo(*data.symbol);
    // While depth is subscribed for the symbol, a plain quote does not reach the callbacks on the
    // usual way. With L2 disabled it is treated like depth data. On an MT server it only updates
    // the last data through updateOcHl(), or goes to the market data service alone if there is
    // none yet. Otherwise it is dropped.
    if (info && info->l2Count > 0) {
        if (!enableL2) {
            onMarketData(std::make_shared<MarketData>(data));
        } else if (mtVer > 0) {
            if (info->lastData) {
                info->lastData->updateOcHl(data);
            } else {
                m_mds->onMarketData(data);
            }
        }
        return;
    }
    if (m_ams) {
        m_ams->onMarketData(data);
    }
    m_bizMsgHandler->onMarketData(data);
}

void BasicBizHandler::onWsMD(const JsonValue &depth)
{
    onDepth(std::make_shared<MarketData>(MarketData::fromL2Value(depth, *m_symDict, mtVer, frameTimeMs())));
}

void BasicBizHandler::onDepth(const std::shared_ptr<MarketData> &data)
{
    if (!data->symbol) {
        return;
    }
    data->applyPriceDirection();
    // The counterpart to onQuote(): what MT quotes have merged into lastData meanwhile is carried
    // over to the new depth, before it is passed on.
    if (mtVer > 0) {
        if (const MarketDataService::SymInfo *info = m_mds->symInfo(*data->symbol); info && info->lastData) {
            data->updateOcHl(*info->lastData);
        }
    }
    onMarketData(data);
}

void BasicBizHandler::onMarketData(const std::shared_ptr<MarketData> &data)
{
    // Unlike the last steps of onQuote(), this path also feeds the market data service, and does
    // so first, so that the facade and the callback run when it has the new data.
    m_mds->onMarketData(data);
    if (m_ams) {
        m_ams->onMarketData(*data);
    }
    m_bizMsgHandler->onMarketData(*data);
}

// ---- orders, executions, money --------------------------------------------------

void BasicBizHandler::onWsExecRp(const JsonObject &envelope)
{
    // One envelope may carry several parts, each optional and handled in a fixed order. The report
    // comes first because the order step needs its user and its answer whether the pool changed.
    const ExecutionAllData bundle = ExecutionAllData::from(envelope, *m_symDict);
    BizMsgHandler *callback = m_bizMsgHandler.get();
    callback->onExecutionData(bundle);

    bool execChanged = false;
    QString ordUser;
    if (bundle.report) {
        ordUser = bundle.report->ordUser;
        if (m_ams) {
            execChanged = m_ams->onExecutionReport(*bundle.report);
            // A refused change of stop-loss or take-profit may already stand in the pool. If the
            // old values were put back, the full ticket list is sent, so that the views show them
            // again.
            if (bundle.report->execType == ExecType::Rejected &&
                m_ams->onTicketRestore(bundle.report->clOrdId)) {
                callback->onTicket(m_ams->getAllTickets(bundle.login).value_or(QList<Ticket>()), true);
            }
        }
    }
    if (bundle.ordInfo) {
        QList<Order> orders{*bundle.ordInfo};
        // An order that names no user takes over that of the report; without a report it stays
        // empty.
        if (orders.first().ordUser.isEmpty()) {
            orders.first().ordUser = ordUser;
        }
        const auto [ordersChanged, ticketModified] =
            m_ams ? m_ams->onOpenOrder(orders, false) : std::pair<bool, bool>{false, false};
        callback->onOpenOrder(orders, false, execChanged || ordersChanged, ticketModified);
        if (ticketModified && currentAccount == bundle.login && m_ams) {
            callback->onTicket(m_ams->getAllTickets(orders.first().acct).value_or(QList<Ticket>()), true);
        }
    }
    // Net tickets update the pool only; no callback of their own follows.
    if (bundle.netTickets && m_ams) {
        m_ams->onNetTicket(*bundle.netTickets);
    }
    if (bundle.tickets) {
        if (m_ams) {
            m_ams->onTicket(*bundle.tickets, false);
        }
        callback->onTicket(*bundle.tickets, false);
        // The callback first gets the changed tickets as an update (false), then, for the current
        // account, the full list (true). Without an order in the bundle no account is named, and
        // the list covers the tickets of all accounts.
        if (currentAccount == bundle.login && m_ams) {
            const std::optional<QString> account =
                bundle.ordInfo ? std::optional<QString>(bundle.ordInfo->acct) : std::nullopt;
            callback->onTicket(m_ams->getAllTickets(account).value_or(QList<Ticket>()), true);
        }
    }
    if (bundle.positions) {
        if (m_ams) {
            m_ams->onNetPosition(*bundle.positions, false);
        }
        // The pool takes the positions of any login, while the callback hears only of those of the
        // current account.
        if (currentAccount == bundle.login) {
            callback->onNetPosition(*bundle.positions, false);
        }
    }
    if (bundle.acctVal) {
        // Comes last, so that the account callback runs when the pools already hold the orders,
        // tickets and positions of the same bundle.
        applyAccountValues(*bundle.acctVal);
    }
}

void BasicBizHandler::applyAccountValues(const AcctValue &value)
{
    if (!accounts.contains(value.login)) {
        auto stored = std::make_shared<AccountInfo>();
        stored->value = value;
        accounts.insert(value.login, stored);
    }
    // Starting from the facade's record keeps its setting and profile and replaces only the
    // values. Without such a record, the one reported has nothing but its values filled in.
    AccountInfoPtr info = m_ams ? m_ams->getAccountInfo(value.login) : nullptr;
    if (!info) {
        info = std::make_shared<AccountInfo>();
    }
    info->value = value;
    if (m_ams) {
        m_ams->onAccountInfo(info, false);
    }
    m_bizMsgHandler->onAccountInfo(info, false);
}

KorrinErrInfo BasicBizHandler::onWsOrdCxlRej(const JsonObject &message)
{
    const KorrinErrInfo errInfo = KorrinErrInfo::fromKorrin6OrdRej(message.optObject("ErrInfo"));
    std::optional<KorrinOrdRejInfo> reject;
    if (const std::optional<JsonObject> object = message.optObject("OrdCxlRej")) {
        reject = KorrinOrdRejInfo(*object);
    }
    // The same restoration as for a rejected execution report, here for the login named in the
    // message. The reject callback below follows whether or not a ticket was restored.
    if (reject && m_ams && m_ams->onTicketRestore(reject->clOrdId)) {
        m_bizMsgHandler->onTicket(m_ams->getAllTickets(message.text("Login")).value_or(QList<Ticket>()),
                                  true);
    }
    m_bizMsgHandler->onExecutionOrdRejectData(errInfo, reject, std::nullopt);
    return errInfo;
}

void BasicBizHandler::onReject(const JsonObject &, const std::optional<KorrinErrInfo> &errInfo)
{
    // A reject without ErrInfo, or one with the code unsupportedMsg, is not passed to the
    // application.
    if (errInfo && errInfo->code != errCode(Korrin6ErrCode::unsupportedMsg)) {
        m_bizMsgHandler->onRejectData(*errInfo);
    }
}

void BasicBizHandler::onWsTradeHisReq(const JsonObject &envelope)
{
    const TradeHistoryRequest request = TradeHistoryRequest::from(envelope.requiredObject("TradeHisReq"));
    QList<ExecutionReport> reports;
    // Without this array the callback still hears of the request, with an empty list, so a query
    // that found nothing gets its answer too.
    if (const std::optional<JsonArray> items = envelope.optArray("ExecRpAry")) {
        reports.reserve(items->size());
        items->forEachObject("ExecRpAry", [this, &reports](const JsonObject &item) {
            reports.append(ExecutionReport::from(item, *m_symDict));
        });
    }
    m_bizMsgHandler->onTradeHistory(request, reports);
}

void BasicBizHandler::onWsDepoWthd(const JsonObject &envelope)
{
    // Without account values the whole message is ignored, the deposit or withdrawal included.
    if (!envelope.containsKey("AcctVal")) {
        return;
    }
    // Applied first, so that the new balance has been reported when depositedWithdrawn() runs.
    applyAccountValues(AcctValue(envelope.requiredObject("AcctVal")));
    const JsonObject d = envelope.requiredObject("DepoWthd");
    const double value = Util::strToDouble(d.optText("val").value_or(QStringLiteral("0.0")));
    const QString currency = d.optText("cur").value_or(QStringLiteral("USD"));
    const QString txTime = d.text("txTime");
    const QString account = d.text("acct");
    const QString typeText = d.optText("type").value_or(QStringLiteral("-1"));
    bool ok = false;
    int type = typeText.trimmed().toInt(&ok);
    // The text " 2 " gives 2, while "x" gives -1, the same as a missing type.
    if (!ok) {
        type = -1;
    }
    m_bizMsgHandler->depositedWithdrawn(currency, txTime, account, type, value);
}

void BasicBizHandler::onWsUpdateAcctInfo(const JsonObject &message)
{
    const QString login = message.requiredText("Login");
    const AccountInfoPtr info = m_ams ? m_ams->getAccountInfo(login) : nullptr;
    // Also ends the function when there is no facade, which is why m_ams is used below without
    // another check.
    if (!info) {
        return;
    }
    if (const std::optional<JsonObject> setting = message.optObject("AcctSetting")) {
        // The part is replaced as a whole, not merged: a new "AcctSetting" without "SettlCurrency"
        // sets the currency back to "USD". A part missing from the message stays as it was.
        info->setting = AcctSetting(*setting);
    }
    if (const std::optional<JsonObject> value = message.optObject("AcctVal")) {
        info->value = AcctValue(*value);
    }
    m_ams->onAccountInfo(info, false);
    m_bizMsgHandler->onAccountInfo(info, false);
}

void BasicBizHandler::unhandledWsMsg(const QString &, const JsonObject &)
{
    // The own server sends nothing else that the client acts on ("Echo" among them).
}

// ---- errors ----------------------------------------------------------------------

KorrinErrInfo BasicBizHandler::readErrInfo(const std::optional<JsonObject> &object) const
{
    return KorrinErrInfo::fromKorrin6(object);
}

void BasicBizHandler::logErrInfo(const KorrinErrInfo &errInfo, const QVariantMap &messageMap,
                                 const QString &msgType)
{
    const bool quiet = errInfo.code == 0 && (errInfo.subType == KorrinErrSubType::korrin6 ||
                                             errInfo.subType == KorrinErrSubType::korrinMT);
    // Repeats the test of handleObject(), because dealWithErrInfo() calls this without looking at
    // the code itself.
    if (quiet || !m_bizMsgHandler) {
        return;
    }
    const QString masked = QString::fromUtf8(JsonVariant::write(HttpLogInterceptor::maskValue(messageMap)));
    m_bizMsgHandler->onPrintDbgMsg(
        QStringLiteral("WebSkt ") + description() + QStringLiteral(" received an ErrInfo(code:") +
            QString::number(errInfo.code) + QStringLiteral(", hint:") +
            errInfo.hint.value_or(QStringLiteral("null")) + QStringLiteral(", des:") +
            errInfo.desc.value_or(QStringLiteral("null")) + QStringLiteral(".\r\n") + msgType +
            QLatin1Char(':') + masked,
        true, loginInfo());
}

void BasicBizHandler::reLogin()
{
    if (m_api) {
        m_api->resetDataAndReLogin();
    }
}

void BasicBizHandler::forceLogout(const KorrinErrInfo &errInfo)
{
    if (m_bizMsgHandler) {
        m_bizMsgHandler->forceLogout(errInfo);
    }
}

void BasicBizHandler::dealWithErrInfo(const std::optional<KorrinErrInfo> &errInfo,
                                      const QVariantMap &messageMap, std::optional<bool> importCertFromKorrin,
                                      const QString &msgType)
{
    if (!errInfo) {
        return;
    }
    // Logged before any reaction, since a new login resets the session's data.
    logErrInfo(*errInfo, messageMap, msgType);
    // Every state but disconnected counts, a connection attempt or a running login included. While
    // disconnected no login is started here; onWebsocketStatus() does that when the socket opens
    // again.
    const bool connected = loginStatus != ConnectionStatus::disconnected;
    const bool reLoginReply =
        msgType == QLatin1String("restData") &&
        messageMap.value(QStringLiteral("reqFrom")).toString() == QLatin1String("re-login");
    switch (korrin6ErrCodeFrom(errInfo->code)) {
    case Korrin6ErrCode::notReady:
    case Korrin6ErrCode::invalidSessTok:
        if (connected) {
            reLogin();
        }
        break;
    case Korrin6ErrCode::wrongValueInMsg:
        // checkWhetherToLoginBO() records the time of the error and may start a login, so it
        // stands last and runs only for a token error on a live connection.
        if (errInfo->hint == QStringLiteral("Tok") && connected && !checkWhetherToLoginBO()) {
            reLogin();
        }
        break;
    case Korrin6ErrCode::userTempBlocked:
    case Korrin6ErrCode::invalidNtsPwd:
        // Ends the session only when this is the REST reply to an automatic re-login; in any other
        // reply these codes are just logged.
        if (reLoginReply) {
            forceLogout(*errInfo);
        }
        break;
    // These codes end the session whatever the connection state or the kind of reply.
    case Korrin6ErrCode::pwdIsChanged:
    case Korrin6ErrCode::userIsDeleted:
    case Korrin6ErrCode::acctIsDisabled:
        forceLogout(*errInfo);
        break;
    case Korrin6ErrCode::signatureRequired:
    case Korrin6ErrCode::certificateMissing:
    case Korrin6ErrCode::certificateInvalid:
    case Korrin6ErrCode::certificateExpired:
    case Korrin6ErrCode::signatureInvalid:
    case Korrin6ErrCode::signatureNotSupported:
        if (m_bizMsgHandler) {
            m_bizMsgHandler->onCertRejectData(*errInfo, importCertFromKorrin);
        }
        break;
    default:
        break;
    }
}

bool BasicBizHandler::checkWhetherToLoginBO()
{
    const QDateTime now = AppClock::current().currentDateTime();
    // The first token error notes the time and answers false, which leaves the caller to log in
    // again. One that follows within 15 seconds goes to onLoginToBO() instead. The window moves
    // along: after errors at 0 s and 10 s, one at 20 s still falls inside, but one at 40 s starts
    // over.
    if (tokErrorTime && tokErrorTime->secsTo(now) < 15) {
        tokErrorTime = now;
        // Further errors during a running attempt also answer true, but do not start a second one.
        if (!boLoginInProgress && m_bizMsgHandler) {
            boLoginInProgress = true;
            QCoro::connect(m_bizMsgHandler->onLoginToBO(), this, [this](bool success) {
                boLoginInProgress = false;
                if (success) {
                    // Forgetting the time makes the next token error count as a first one again.
                    // After a failed attempt the time stays, and the ordinary re-login is tried.
                    tokErrorTime.reset();
                } else {
                    reLogin();
                }
            });
        }
        return true;
    }
    tokErrorTime = now;
    return false;
}
