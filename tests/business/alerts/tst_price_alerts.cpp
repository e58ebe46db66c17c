// The price alerts without a server: the stored list's codec (empty list,
// names beyond ASCII, what older or foreign writers leave there), the texts
// of an alert, and the crossing check of live quotes with its counters.
#include "app/global/app_configs.h"
#include "bridge/mds/quote_hub.h"
#include "business/alerts/price_alert_data_manager.h"
#include "business/alerts/price_alert_model.h"
#include "business/alerts/price_alert_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/app/app_state_reset.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/symbol.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Builds a list entry in memory. The counter is not set here, so it starts at the model's own
// default, and an alert is open unless the last argument says otherwise.
PriceAlertPtr alert(const QString &id, const QString &symbol, PriceAlertQuotes quotes,
                    PriceAlertCompare compare, double price, bool open = true)
{
    auto made = std::make_shared<PriceAlertModel>();
    made->id = id;
    made->symName = symbol;
    made->quotes = quotes;
    made->compare = compare;
    made->price = price;
    made->open = open;
    return made;
}

// Hands out one shared record per name for the whole run, so two quotes of the same name carry the
// same pointer. The tests that need a second record under one name build it themselves.
SymbolPtr symbolNamed(const QString &name)
{
    static QHash<QString, SymbolPtr> symbols;
    // operator[] inserts a null pointer for a name it has not seen. The reference lets the block
    // below fill that entry in place, so the next call finds it.
    SymbolPtr &made = symbols[name];
    if (!made) {
        made = std::make_shared<Symbol>();
        made->sym = name;
    }
    return made;
}

// A level-1 quote; a side given as NaN has no entry.
MarketData quote(const QString &symbol, double bid, double ask)
{
    MarketData data(0);
    data.type = MarketDataType::L1;
    data.symbol = symbolNamed(symbol);
    // NaN compares unequal even to itself, so a comparison with kNone would not detect the missing
    // side; isnan is required here and for the ask.
    if (!std::isnan(bid)) {
        data.bids.append(MDEntry{bid, 1, {}});
    }
    if (!std::isnan(ask)) {
        data.asks.append(MDEntry{ask, 1, {}});
    }
    return data;
}

// Keeps what the alerts would have shown.
class RecordingPresenter final : public PriceAlertPresenter
{
public:
    // Appends in call order, which lets a test compare the whole list and so check the order of
    // the notices as well as their texts.
    void showToast(const QString &text) override { toasts << text; }
    QStringList toasts;
};

// Stands for a side that the quote lacks. It lets the data rows keep plain double columns for all
// four prices.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
const QString kEur = QStringLiteral("EUR/USD");

} // namespace

// Each test that checks quotes builds its own manager over these members and calls onQuote
// directly instead of posting to the hub, so no event loop turn is needed. The managers are locals
// of the test functions and are gone before cleanup() drops the session and the store they were
// given.
class TestPriceAlerts : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The session's shared managers what the test makes reads.
    QuoteHub m_quotes;
    // Made once with the test object and handed to every manager, unlike the store, session and
    // settings below, which init() replaces.
    GlobalDataManager m_global;
    // A preferences store (never opened: it keeps nothing) and the signed-in
    // state over it, fresh for each test.
    std::unique_ptr<SpUtils> m_store;
    // Built over *m_store, so the store has to be made before it and released after it.
    std::unique_ptr<Session> m_session;
    // The account's preferences the alert lists made here read, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row starts
    // with the session or settings of the one before.
    void init()
    {
        // The expected texts, such as "Bid > 1.1", are English, so the language must not depend on
        // the machine that runs the test.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_store = std::make_unique<SpUtils>();
        m_session = std::make_unique<Session>(*m_store);
        // emplace builds the settings in place from the configuration and the session, so both
        // must exist by now.
        m_accountSettings.emplace(m_configs, *m_session);
    }
    // Runs after every test function and data row, also after a failed one.
    void cleanup()
    {
        // The application state is reset while the session, settings and store still exist; after
        // that they go in the reverse of the order in which init() made them.
        resetApplicationState();
        m_accountSettings.reset();
        m_session.reset();
        m_store.reset();
    }

    void emptyListIsTheBase64OfAnEmptyArray()
    {
        // "W10=" is the two bytes "[]" in Base64, so an empty list is stored as a real JSON array
        // and not as an empty string.
        QCOMPARE(PriceAlertCodec::encode({}), QStringLiteral("W10="));
        QCOMPARE(PriceAlertCodec::decode(QStringLiteral("W10="))->size(), 0);
        // An empty string also reads as an empty list. It is not refused, unlike the malformed
        // texts of refusesWhatIsNoList.
        QCOMPARE(PriceAlertCodec::decode(QString())->size(), 0);
    }

    void writesEveryMemberInOrder()
    {
        const QString stored =
            PriceAlertCodec::encode({alert(QStringLiteral("1700000000000"), kEur, PriceAlertQuotes::bid,
                                           PriceAlertCompare::greater, 1.1),
                                     alert(QStringLiteral("1700000000001"), QStringLiteral("XAU"),
                                           PriceAlertQuotes::ask, PriceAlertCompare::less, 2000, false)});
        // Compares the decoded bytes exactly, so the order of the members, the absence of spaces
        // and the number format are all fixed: the whole price 2000 has to be written as 2000.0.
        QCOMPARE(
            QByteArray::fromBase64(stored.toLatin1()),
            QByteArray("[{\"id\":\"1700000000000\",\"symName\":\"EUR/USD\",\"price\":1.1,\"quotes\":\"bid\","
                       "\"compare\":\"greater\",\"open\":true},"
                       "{\"id\":\"1700000000001\",\"symName\":\"XAU\",\"price\":2000.0,\"quotes\":\"ask\","
                       "\"compare\":\"less\",\"open\":false}]"));
    }

    // Chinese and Arabic names travel as \uXXXX escapes: every byte of the
    // stored form is ASCII and the names come back whole.
    void namesBeyondAsciiRoundTrip()
    {
        const QString chinese = QStringLiteral("黄金/美元");
        const QString arabic = QStringLiteral("ذهب/دولار");
        // These four UTF-8 bytes are U+1F4B0, which lies beyond the 16-bit range. In JSON it takes
        // two escapes, the surrogate pair d83d and dcb0 expected below.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x92\xB0");
        const QString stored = PriceAlertCodec::encode(
            {alert(QStringLiteral("1"), chinese, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1),
             alert(QStringLiteral("2"), arabic, PriceAlertQuotes::ask, PriceAlertCompare::less, 0.5),
             alert(QStringLiteral("3"), emoji, PriceAlertQuotes::ask, PriceAlertCompare::less, 0.5)});
        const QByteArray json = QByteArray::fromBase64(stored.toLatin1());
        for (const char byte : json) {
            // Where char is signed, a byte of 0x80 or more is negative and would pass the
            // comparison; the cast to uchar makes the check real.
            QVERIFY2(uchar(byte) < 0x80, json.constData());
        }
        // The doubled backslash searches for the literal characters of the escape, in lower-case
        // hex, for the first two characters of the Chinese name.
        QVERIFY(json.contains("\\u9ec4\\u91d1"));
        QVERIFY(json.contains("\\ud83d\\udcb0"));
        const std::optional<PriceAlertList> back = PriceAlertCodec::decode(stored);
        // A failed QVERIFY returns from the function, so the lines below dereference the optional
        // only when it holds a list.
        QVERIFY(back);
        QCOMPARE(back->size(), 3);
        QCOMPARE(back->at(0)->symName, chinese);
        QCOMPARE(back->at(1)->symName, arabic);
        QCOMPARE(back->at(2)->symName, emoji);
        QCOMPARE(back->at(1)->price, 0.5);
    }

    // The side and direction columns hold the enumerators as ints: bid is 0 and ask 1, greater is
    // 0 and less 1. Each row is a list of exactly one alert.
    void readsWhatOtherWritersLeave_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("quotes");
        QTest::addColumn<int>("compare");
        QTest::addColumn<bool>("open");
        QTest::addRow("no open: open") << QByteArray(R"([{"id":"7","symName":"A","price":1.5,"quotes":"bid",)"
                                                     R"("compare":"less"}])")
                                       << "7" << 1.5 << 0 << 1 << true;
        // The number 7 has to become the text "7", and the integer 2 has to be accepted where a
        // fractional price is usual.
        QTest::addRow("whole price, number id")
            << QByteArray(
                   R"([{"id":7,"symName":"A","price":2,"quotes":"ask","compare":"greater","open":false}])")
            << "7" << 2.0 << 1 << 0 << false;
        // One row for several fallbacks: a missing id gives an empty text, a price that is not a
        // number gives 0, and both the number 3 and the unknown word "up" give the default of
        // their member.
        QTest::addRow("unknown side and direction: ask, greater")
            << QByteArray(R"([{"symName":"A","price":"x","quotes":3,"compare":"up"}])") << "" << 0.0 << 1 << 0
            << true;
        // A lone 0xE9 before a quotation mark is not valid UTF-8, yet the entry must still be
        // read. The row also leaves out compare, which falls back to greater (0). The name itself
        // is not compared.
        QTest::addRow("a Latin-1 byte of an older writer")
            << QByteArray("[{\"id\":\"1\",\"symName\":\"A\xE9\",\"price\":1.0,\"quotes\":\"bid\"}]") << "1"
            << 1.0 << 0 << 0 << true;
    }

    void readsWhatOtherWritersLeave()
    {
        QFETCH(QByteArray, json);
        // The rows hold raw bytes, so the test does the Base64 step itself; this is how the
        // invalid UTF-8 byte reaches the decoder unchanged.
        const std::optional<PriceAlertList> read =
            PriceAlertCodec::decode(QString::fromLatin1(json.toBase64()));
        QVERIFY(read);
        QCOMPARE(read->size(), 1);
        const PriceAlertModel &first = *read->constFirst();
        QTEST(first.id, "id");
        QTEST(first.price, "price");
        QTEST(int(first.quotes), "quotes");
        QTEST(int(first.compare), "compare");
        QTEST(first.open, "open");
    }

    // Each row is refused for a different reason: the text is not Base64, the decoded bytes are
    // not JSON, or the JSON is not an array.
    void refusesWhatIsNoList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("not Base64") << QStringLiteral("%%%");
        QTest::addRow("not JSON") << QString::fromLatin1(QByteArray("[{").toBase64());
        QTest::addRow("an object") << QString::fromLatin1(QByteArray("{}").toBase64());
    }

    void refusesWhatIsNoList()
    {
        QFETCH(QString, stored);
        // Refusal means an optional without a value. A decoder that returned an empty list instead
        // would fail here, because that optional does hold a value.
        QVERIFY(!PriceAlertCodec::decode(stored));
    }

    void textsOfAnAlert()
    {
        const PriceAlertPtr bid =
            alert(QStringLiteral("1"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1);
        QCOMPARE(bid->condition(), QStringLiteral("Bid > 1.1"));
        QCOMPARE(bid->firedText(), QStringLiteral("EUR/USD bid price > 1.1."));
        const PriceAlertPtr ask =
            alert(QStringLiteral("2"), kEur, PriceAlertQuotes::ask, PriceAlertCompare::less, 1);
        // The whole price 1 is shown as "1.0", the same way the codec writes whole prices.
        QCOMPARE(ask->condition(), QStringLiteral("Ask < 1.0"));
        QVERIFY(ask->icon().endsWith(QLatin1String("price_alert_notification.png")));
        // The icon depends on two members. An open alert shows the check once its counter is above
        // zero, and closing it takes precedence: the counter is still 1 when the "off" icon is
        // expected.
        ask->counter = 1;
        QVERIFY(ask->icon().endsWith(QLatin1String("price_alert_check.png")));
        ask->open = false;
        QVERIFY(ask->icon().endsWith(QLatin1String("price_alert_notification_off.png")));
        QCOMPARE(ask->iconHoverColor(), 0xFFE0472Du);
        // Lower-case "eur/" must find "EUR/USD", so the search ignores case and accepts a part of
        // the name.
        QVERIFY(PriceAlertDataManager::searchResult(*ask, QStringLiteral("eur/")));
        QVERIFY(!PriceAlertDataManager::searchResult(*ask, QStringLiteral("gbp")));
    }

    // Quote pairs (previous, current) against one alert at 1.1: whether it fires.
    void crossingTable_data()
    {
        QTest::addColumn<int>("quotes");
        QTest::addColumn<int>("compare");
        QTest::addColumn<double>("bidBefore");
        QTest::addColumn<double>("askBefore");
        QTest::addColumn<double>("bidNow");
        QTest::addColumn<double>("askNow");
        QTest::addColumn<bool>("fires");
        // The columns are ints, so the enumerators are converted here and cast back in
        // crossingTable().
        const int bid = int(PriceAlertQuotes::bid), ask = int(PriceAlertQuotes::ask);
        const int gt = int(PriceAlertCompare::greater), lt = int(PriceAlertCompare::less);
        // The previous price may equal the alert's price: from 1.1 to 1.11 counts as a crossing of
        // 1.1.
        QTest::addRow("bid from P to above: greater fires") << bid << gt << 1.1 << 1.2 << 1.11 << 1.2 << true;
        // The current price has to be strictly beyond the alert's price, so 1.1 against 1.1 does
        // not fire.
        QTest::addRow("bid stays at P") << bid << gt << 1.1 << 1.2 << 1.1 << 1.2 << false;
        // Both prices lie above 1.1, so nothing was crossed; being beyond the price is not enough.
        QTest::addRow("bid above to further above") << bid << gt << 1.2 << 1.3 << 1.3 << 1.4 << false;
        QTest::addRow("bid falls through: less fires") << bid << lt << 1.1 << 1.2 << 1.09 << 1.2 << true;
        QTest::addRow("bid falls through: greater silent") << bid << gt << 1.2 << 1.3 << 1.0 << 1.3 << false;
        QTest::addRow("ask rises through: greater fires") << ask << gt << 1.0 << 1.05 << 1.0 << 1.15 << true;
        QTest::addRow("ask falls to below: less fires") << ask << lt << 1.0 << 1.1 << 1.0 << 1.09 << true;
        // The ask goes from 1.05 to 1.15 and passes 1.1, but the alert watches the bid, which
        // stays at 1.0.
        QTest::addRow("ask moves, bid alert silent") << bid << gt << 1.0 << 1.05 << 1.0 << 1.15 << false;
        // A missing bid must not be read as 0, since a move from 0 to 1.15 would look like a rise
        // through 1.1.
        QTest::addRow("previous without bid: a greater bid alert waits")
            << bid << gt << kNone << 1.2 << 1.15 << 1.2 << false;
        // The counterpart for falling prices: a missing bid must not count as a price above 1.1
        // either.
        QTest::addRow("previous without bid: a less bid alert waits")
            << bid << lt << kNone << 1.2 << 1.05 << 1.2 << false;
        QTest::addRow("previous without bid: an ask alert still fires")
            << ask << gt << kNone << 1.0 << 1.15 << 1.15 << true;
        // The bid alone would cross, from 1.0 to 1.2, but a current quote without an ask is not
        // compared at all, even for a bid alert.
        QTest::addRow("no offer now: nothing compared") << bid << gt << 1.0 << 1.2 << 1.2 << kNone << false;
    }

    void crossingTable()
    {
        QFETCH(int, quotes);
        QFETCH(int, compare);
        QFETCH(double, bidBefore);
        QFETCH(double, askBefore);
        QFETCH(double, bidNow);
        QFETCH(double, askNow);
        QFETCH(bool, fires);
        // A new manager for each row has no previous prices, so the first quote below is the row's
        // "before" and cannot fire.
        PriceAlertDataManager manager(m_global, nullptr, m_quotes, *m_accountSettings, *m_session, *m_store);
        // The alerts go in through the codec, the same form in which they are stored, so the
        // manager works on its own decoded copies. That is why the counter is read from
        // manager.alerts() afterwards.
        manager.setupPriceAlertFromData(PriceAlertCodec::encode(
            {alert(QStringLiteral("1"), kEur, PriceAlertQuotes(quotes), PriceAlertCompare(compare), 1.1)}));
        QSignalSpy fired(&manager, &PriceAlertDataManager::counterChanged);
        manager.onQuote(quote(kEur, bidBefore, askBefore));
        manager.onQuote(quote(kEur, bidNow, askNow));
        QCOMPARE(fired.size(), fires ? 1 : 0);
        QCOMPARE(manager.alerts().constFirst()->counter, fires ? 1 : 0);
    }

    // The first quote of a symbol only sets the baseline; a quote without an
    // offer still becomes the previous quote; closed alerts never fire and
    // keep their counters; equal alerts fire together, in list order.
    void quotesInSequence()
    {
        PriceAlertDataManager manager(m_global, nullptr, m_quotes, *m_accountSettings, *m_session, *m_store);
        // Alerts 1 and 2 are equal, 3 differs from them only in being closed, and 4 has the same
        // condition on another symbol. Only the first two may react to the EUR/USD quotes.
        manager.setupPriceAlertFromData(PriceAlertCodec::encode(
            {alert(QStringLiteral("1"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1),
             alert(QStringLiteral("2"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1),
             alert(QStringLiteral("3"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1, false),
             alert(QStringLiteral("4"), QStringLiteral("GBP/USD"), PriceAlertQuotes::bid,
                   PriceAlertCompare::greater, 1.1)}));
        QSignalSpy fired(&manager, &PriceAlertDataManager::counterChanged);
        // The bid is already above 1.1, but there is no earlier quote to cross from.
        manager.onQuote(quote(kEur, 1.2, 1.3));
        QCOMPARE(fired.size(), 0);
        manager.onQuote(quote(kEur, 1.0, kNone));
        QCOMPARE(fired.size(), 0);
        // This rise is seen only because the quote without an ask was remembered: from its bid of
        // 1.0 to 1.2 crosses 1.1, while from the first quote's 1.2 nothing would have fired.
        manager.onQuote(quote(kEur, 1.2, 1.3));
        QCOMPARE(fired.size(), 2);
        // The first argument of the signal is the alert's id.
        QCOMPARE(fired.at(0).at(0).toString(), QStringLiteral("1"));
        QCOMPARE(fired.at(1).at(0).toString(), QStringLiteral("2"));
        // Falling back below 1.1 is silent for a greater alert but makes the next rise a new
        // crossing, so an alert can fire repeatedly and its counter reaches 2.
        manager.onQuote(quote(kEur, 1.0, 1.1));
        manager.onQuote(quote(kEur, 1.2, 1.3));
        QCOMPARE(manager.alerts().at(0)->counter, 2);
        QCOMPARE(manager.alerts().at(2)->counter, 0);
        QCOMPARE(manager.alerts().at(3)->counter, 0);
        // A quote of a symbol without alerts is not even remembered.
        manager.onQuote(quote(QStringLiteral("USD/JPY"), 1.0, 1.1));
        // Four signals are two alerts times two crossings; the quote of the other symbol added
        // none.
        QCOMPARE(fired.size(), 4);
    }

    // While the depth of a symbol is open the server sends only books; their
    // best levels are compared like a level-1 quote's.
    void depthBooksAreQuotes()
    {
        PriceAlertDataManager manager(m_global, nullptr, m_quotes, *m_accountSettings, *m_session, *m_store);
        manager.setupPriceAlertFromData(PriceAlertCodec::encode(
            {alert(QStringLiteral("1"), kEur, PriceAlertQuotes::ask, PriceAlertCompare::less, 1.1)}));
        QSignalSpy fired(&manager, &PriceAlertDataManager::counterChanged);
        // The added second level is worse on both sides, bid 0.01 lower and ask 0.01 higher, so
        // the best prices stay first in each list.
        auto book = [](double bestBid, double bestAsk) {
            MarketData data = quote(kEur, bestBid, bestAsk);
            data.type = MarketDataType::L2;
            data.bids.append(MDEntry{bestBid - 0.01, 5, {}});
            data.asks.append(MDEntry{bestAsk + 0.01, 5, {}});
            return data;
        };
        manager.onQuote(book(1.1, 1.2));
        manager.onQuote(book(1.0, 1.05));
        QCOMPARE(fired.size(), 1);
        // A level-1 quote between two books: its ask of 1.2 becomes the previous price from which
        // the next book's 1.05 crosses. Both kinds of update therefore share one baseline per
        // symbol.
        manager.onQuote(quote(kEur, 1.1, 1.2));
        manager.onQuote(book(1.0, 1.05));
        QCOMPARE(manager.alerts().at(0)->counter, 2);
    }

    // A quote finds its symbol's alerts through the symbol record, not by
    // name: the names are looked up once per record however many quotes
    // come, again only for a new record or a changed list; the latest prices
    // of a symbol stay with its name across records.
    void quotesOfKnownSymbolsNeedNoNameLookup()
    {
        // Of the 300 records only number 7 has the name that the alert watches. The others show
        // that symbols without alerts do not cost a lookup per quote either.
        QList<SymbolPtr> dictionary;
        for (int i = 0; i < 300; ++i) {
            dictionary.append(std::make_shared<Symbol>());
            dictionary.last()->sym = i == 7 ? kEur : QStringLiteral("SYM%1").arg(i);
            dictionary.last()->index = i;
        }
        // Takes the record itself, because quote() would go through symbolNamed() and always give
        // the same record for a name.
        const auto quoteOf = [](const SymbolPtr &symbol, double bid, double ask) {
            MarketData data(0);
            data.type = MarketDataType::L1;
            data.symbol = symbol;
            data.bids.append(MDEntry{bid, 0, {}});
            data.asks.append(MDEntry{ask, 0, {}});
            return data;
        };
        PriceAlertDataManager manager(m_global, nullptr, m_quotes, *m_accountSettings, *m_session, *m_store);
        manager.setupPriceAlertFromData(PriceAlertCodec::encode(
            {alert(QStringLiteral("1"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1)}));
        QSignalSpy fired(&manager, &PriceAlertDataManager::counterChanged);
        for (int round = 0; round < 5; ++round) {
            // The even rounds 0, 2 and 4 bid 1.0 and the odd rounds 1 and 3 bid 1.2, so the bid
            // rises through 1.1 twice.
            const double bid = round % 2 == 0 ? 1.0 : 1.2;
            // std::as_const keeps the loop from detaching the implicitly shared list.
            for (const SymbolPtr &symbol : std::as_const(dictionary)) {
                manager.onQuote(quoteOf(symbol, bid, bid + 0.01));
            }
        }
        // 1500 quotes were sent, but the count is one lookup per record, including the 299 records
        // without an alert.
        QCOMPARE(manager.quoteNameLookups(), 300);
        QCOMPARE(fired.size(), 2);

        // A new record of the symbol is looked up once and crosses from the old record's price.
        const SymbolPtr newer = std::make_shared<Symbol>(*dictionary.at(7));
        // The copy has the same name and index at a different address. The old record's last bid
        // was 1.0, in round 4, so 1.2 on the new record is a crossing.
        manager.onQuote(quoteOf(newer, 1.2, 1.21));
        QCOMPARE(manager.quoteNameLookups(), 301);
        QCOMPARE(fired.size(), 3);

        // A changed list: each record is looked up once more, and a symbol that gains an alert counts.
        manager.setupPriceAlertFromData(PriceAlertCodec::encode(
            {alert(QStringLiteral("1"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1),
             alert(QStringLiteral("2"), dictionary.at(8)->sym, PriceAlertQuotes::ask, PriceAlertCompare::less,
                   1.1)}));
        // Sets an ask of 1.21, above the new alert's 1.1, so the next quote's 1.01 falls through
        // it. The first of these two quotes needs a lookup, the second does not.
        manager.onQuote(quoteOf(dictionary.at(8), 1.2, 1.21));
        manager.onQuote(quoteOf(dictionary.at(8), 1.0, 1.01));
        // Costs the second lookup after the list changed, and is silent: the bid falls from 1.2 to
        // 1.0 while the alert waits for a rise.
        manager.onQuote(quoteOf(newer, 1.0, 1.01));
        // 301 lookups from before the change, plus one each for record 8 and the newer record.
        QCOMPARE(manager.quoteNameLookups(), 303);
        QCOMPARE(fired.size(), 4);
        QCOMPARE(fired.last().at(0).toString(), QStringLiteral("2"));
    }

    // A fired alert tells the trader through the presenter the manager was
    // handed, in list order, and a silent quote tells nothing; a manager
    // handed none checks all the same (the notice is only logged).
    void firedAlertsReachThePresenter()
    {
        // Shared by both passes of the loop and outlives the managers, so the toasts of the first
        // pass are still there in the second.
        auto presenter = std::make_shared<RecordingPresenter>();
        for (const bool handed : {true, false}) {
            PriceAlertDataManager manager(m_global, nullptr, m_quotes, *m_accountSettings, *m_session,
                                          *m_store, handed ? presenter : nullptr);
            manager.setupPriceAlertFromData(PriceAlertCodec::encode(
                {alert(QStringLiteral("1"), kEur, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.1),
                 alert(QStringLiteral("2"), kEur, PriceAlertQuotes::ask, PriceAlertCompare::greater, 1.2)}));
            // The first quote is the baseline and the second moves both sides without reaching 1.1
            // or 1.2. The third lifts the bid to 1.15 and the ask to 1.25, so both alerts fire on
            // one quote.
            manager.onQuote(quote(kEur, 1.0, 1.1));
            manager.onQuote(quote(kEur, 1.05, 1.15));
            if (handed) {
                // Checked only in the first pass; in the second the list still holds the two
                // toasts of the first, and the final comparison shows that none were added.
                QVERIFY(presenter->toasts.isEmpty());
            }
            manager.onQuote(quote(kEur, 1.15, 1.25));
            const PriceAlertList &alerts = manager.alerts();
            QCOMPARE(alerts.at(0)->counter, 1);
            QCOMPARE(alerts.at(1)->counter, 1);
            // What the handed presenter was told, and nothing more without one.
            QCOMPARE(presenter->toasts, (QStringList{alerts.at(0)->firedText(), alerts.at(1)->firedText()}));
        }
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// .moc include below is needed because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestPriceAlerts)
#include "tst_price_alerts.moc"
