// The quote hub: the latest update of each symbol reaches its typed listeners
// once per turn of the event loop, however many came, and the settled
// listeners after them; day values and the quote side an update leaves out
// are carried over; listeners go with their context.
#include "bridge/mds/quote_hub.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"

#include <QtTest>

#include <memory>

namespace {

// `place`: the record's place in its dictionary (-1: none).
SymbolPtr makeSymbol(const QString &name, int place = -1)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = name;
    symbol->index = place;
    return symbol;
}

MarketData quote(const SymbolPtr &symbol, double bid, MarketDataType type = MarketDataType::L1)
{
    MarketData data;
    data.type = type;
    data.symbol = symbol;
    data.bids.append({bid, 1, {}});
    data.asks.append({bid + 0.0002, 1, {}});
    return data;
}

// "b:1.1" a bid, "a:1.2" an ask, "b:1.1@5" a bid of size 5; several in one update, space apart.
MarketData sidedQuote(const SymbolPtr &symbol, const QString &text)
{
    MarketData data;
    data.type = MarketDataType::L1;
    data.symbol = symbol;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList priceAndSize = part.mid(2).split(QLatin1Char('@'));
        const MDEntry level{priceAndSize.first().toDouble(), priceAndSize.value(1).toDouble(), {}};
        (part.startsWith(QLatin1Char('b')) ? data.bids : data.asks).append(level);
    }
    return data;
}

QString sidesText(const MarketData &data)
{
    const auto side = [](const char *name, const MDEntries &levels) {
        QStringList texts;
        for (const MDEntry &level : levels) {
            texts << QString::number(level.p) + QLatin1Char('@') + QString::number(level.s);
        }
        return QLatin1String(name) + texts.join(QLatin1Char(','));
    };
    return side("bid ", data.bids) + side(" ask ", data.asks);
}

} // namespace

class TestQuoteHub : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuoteHub> m_hub = std::make_unique<QuoteHub>();

    QuoteHub &hub() { return *m_hub; }

private Q_SLOTS:
    void cleanup() { m_hub = std::make_unique<QuoteHub>(); }

    void latestOfEachSymbolOncePerTurn()
    {
        const SymbolPtr eur = makeSymbol(QStringLiteral("EUR/USD"));
        const SymbolPtr gbp = makeSymbol(QStringLiteral("GBP/USD"));
        QStringList heard;
        QObject context;
        hub().on(QStringLiteral("all"), &context, [&heard](const MarketData &data) {
            heard << data.symbol->sym + QLatin1Char(':') + QString::number(data.bids.first().p) +
                         (data.type == MarketDataType::L2 ? QStringLiteral(":depth") : QString());
        });

        for (int i = 1; i <= 1000; ++i) {
            hub().post(quote(eur, 1.1 + i * 0.00001));
            hub().post(quote(gbp, 1.3 + i * 0.00001));
        }
        hub().post(quote(eur, 1.09, MarketDataType::L2));
        QVERIFY2(heard.isEmpty(), "nothing is delivered while the feed is read");
        QCOMPARE(hub().pendingSymbols(), 3);
        QCoreApplication::processEvents();
        // One delivery per symbol and kind, in the order they first came, with the latest values.
        QCOMPARE(heard, (QStringList{"EUR/USD:1.11", "GBP/USD:1.31", "EUR/USD:1.09:depth"}));
        QCOMPARE(hub().postedCount(), 2001);
        QCOMPARE(hub().deliveredCount(), 3);

        // The next turn delivers only what changed since.
        heard.clear();
        hub().post(quote(gbp, 1.25));
        QCoreApplication::processEvents();
        QCOMPARE(heard, QStringList{"GBP/USD:1.25"});
        QCoreApplication::processEvents();
        QCOMPARE(heard.size(), 1);
    }

    void manySymbolsKeepTheirOwnSlots()
    {
        // Enough symbols, quotes and depth, to grow the slot index several times.
        std::vector<SymbolPtr> symbols;
        for (int i = 0; i < 600; ++i) {
            symbols.push_back(makeSymbol(QStringLiteral("S%1").arg(i), i));
        }
        QHash<QString, double> latest;
        int depthHeard = 0;
        QObject context;
        hub().on(QStringLiteral("all"), &context, [&](const MarketData &data) {
            if (data.type == MarketDataType::L2) {
                ++depthHeard;
                QCOMPARE(data.bids.first().p, 7.0);
            } else {
                latest.insert(data.symbol->sym, data.bids.first().p);
            }
        });
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 600; ++i) {
                hub().post(quote(symbols[size_t(i)], i + round * 1000));
                if (i % 2 == 0) {
                    hub().post(quote(symbols[size_t(i)], 7.0, MarketDataType::L2));
                }
            }
        }
        QCOMPARE(hub().pendingSymbols(), 900);
        QCoreApplication::processEvents();
        QCOMPARE(latest.size(), 600);
        for (int i = 0; i < 600; ++i) {
            QCOMPARE(latest.value(QStringLiteral("S%1").arg(i)), double(i + 2000));
        }
        QCOMPARE(depthHeard, 300);
    }

    void recordsOfTwoDictionariesAtOnePlace()
    {
        // After a reconnect a new dictionary puts other records at the same
        // places while quotes for the old ones may still be on their way.
        const SymbolPtr oldEur = makeSymbol(QStringLiteral("EUR/USD"), 0);
        const SymbolPtr oldGbp = makeSymbol(QStringLiteral("GBP/USD"), 1);
        const SymbolPtr newGbp = makeSymbol(QStringLiteral("GBP/USD"), 0);
        const SymbolPtr newEur = makeSymbol(QStringLiteral("EUR/USD"), 1);
        QHash<const Symbol *, double> latest;
        int deliveries = 0;
        QObject context;
        hub().on(QStringLiteral("all"), &context, [&](const MarketData &data) {
            ++deliveries;
            latest.insert(data.symbol.get(), data.bids.first().p);
        });
        for (const auto &[symbol, bid] :
             std::initializer_list<std::pair<SymbolPtr, double>>{{oldEur, 1.1},
                                                                 {newGbp, 1.3},
                                                                 {oldEur, 1.11},
                                                                 {newGbp, 1.31},
                                                                 {oldGbp, 1.2},
                                                                 {newEur, 1.4},
                                                                 {oldEur, 1.12},
                                                                 {newEur, 1.41}}) {
            hub().post(quote(symbol, bid));
        }
        QCOMPARE(hub().pendingSymbols(), 4);
        QCoreApplication::processEvents();
        QCOMPARE(deliveries, 4);
        QCOMPARE(latest.value(oldEur.get()), 1.12);
        QCOMPARE(latest.value(oldGbp.get()), 1.2);
        QCOMPARE(latest.value(newGbp.get()), 1.31);
        QCOMPARE(latest.value(newEur.get()), 1.41);
    }

    void dayValuesAreKeptAndSymbolListenersFiltered()
    {
        const SymbolPtr eur = makeSymbol(QStringLiteral("EUR/USD"));
        const SymbolPtr gbp = makeSymbol(QStringLiteral("GBP/USD"));
        QList<MarketData> heard;
        QObject context;
        hub().on(QStringLiteral("eur only"), QStringLiteral("EUR/USD"), &context,
                 [&heard](const MarketData &data) { heard << data; });

        MarketData withDay = quote(eur, 1.1);
        withDay.h = 1.2;
        withDay.l = 1.0;
        withDay.o = 1.05;
        hub().post(withDay);
        MarketData later = quote(eur, 1.15);
        later.h = 1.25;
        hub().post(later);
        hub().post(quote(gbp, 1.3));
        QCoreApplication::processEvents();
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().bids.first().p, 1.15);
        QCOMPARE(heard.first().h, std::optional<double>(1.25));
        QCOMPARE(heard.first().l, std::optional<double>(1.0));
        QCOMPARE(heard.first().o, std::optional<double>(1.05));
        QVERIFY(!heard.first().c);

        // Updates without a symbol are ignored.
        hub().post(MarketData());
        QCOMPARE(hub().pendingSymbols(), 0);
    }

    void oneSidedQuotesOfATurnKeepBothSides_data()
    {
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QString>("expected");
        QTest::addRow("bid-only then ask-only kept the ask alone")
            << QStringList{"b:1.1", "a:1.2"} << "bid 1.1@0 ask 1.2@0";
        QTest::addRow("ask-only then bid-only kept the bid alone")
            << QStringList{"a:1.2", "b:1.1"} << "bid 1.1@0 ask 1.2@0";
        QTest::addRow("the latest of each side")
            << QStringList{"b:1.1 a:1.2", "b:1.15", "b:1.16", "a:1.25"} << "bid 1.16@0 ask 1.25@0";
        QTest::addRow("a side with a size then the other side")
            << QStringList{"b:1.1@5", "a:1.2"} << "bid 1.1@5 ask 1.2@0";
        QTest::addRow("one side then the other side with a size")
            << QStringList{"b:1.1", "a:1.2@7"} << "bid 1.1@0 ask 1.2@7";
        QTest::addRow("both sides replace both")
            << QStringList{"b:1.1@5 a:1.2@5", "b:1.3 a:1.4"} << "bid 1.3@0 ask 1.4@0";
    }

    void oneSidedQuotesOfATurnKeepBothSides()
    {
        QFETCH(QStringList, updates);
        QFETCH(QString, expected);
        const SymbolPtr eur = makeSymbol(QStringLiteral("EUR/USD"), 0);
        QStringList heard;
        QObject context;
        hub().on(QStringLiteral("all"), &context,
                 [&heard](const MarketData &data) { heard << sidesText(data); });
        for (const QString &update : updates) {
            hub().post(sidedQuote(eur, update));
        }
        QCoreApplication::processEvents();
        QCOMPARE(heard, QStringList{expected});
    }

    void oneBatchFrameCarriesBothSides()
    {
        // The trading server sends what moved: a bid-only and an ask-only
        // quote of one symbol can share one frame, with the day values split
        // between them. The model must hear the latest bid and ask.
        SymbolDict dict;
        dict.add(makeSymbol(QStringLiteral("XAU/USD"), 0));
        const QByteArray frame = R"({"MT":"MsgAry","MsgAry":[
            {"MT":"Q","Q":{"s":"XAU/USD","b":2310.25,"a":2310.55,"t":"20240102-03:04:05","high":2320.5}},
            {"MT":"Q","Q":{"s":"XAU/USD","b":2310.35,"t":"20240102-03:04:05","low":2301.25}},
            {"MT":"Q","Q":{"s":"XAU/USD","a":2310.75,"t":"20240102-03:04:06"}}]})";
        JsonParser parser;
        const JsonObject message =
            parser.parseObject(std::string_view(frame.constData(), size_t(frame.size())));
        message.array("MsgAry").forEachObject("batch", [&dict, this](const JsonObject &element) {
            hub().post(MarketData::fromL1(element, dict, 0, 0));
        });
        QList<MarketData> heard;
        QObject context;
        hub().on(QStringLiteral("all"), &context, [&heard](const MarketData &data) { heard << data; });
        QCoreApplication::processEvents();
        QCOMPARE(heard.size(), 1);
        QCOMPARE(sidesText(heard.first()), QStringLiteral("bid 2310.35@0 ask 2310.75@0"));
        QCOMPARE(heard.first().h, std::optional<double>(2320.5));
        QCOMPARE(heard.first().l, std::optional<double>(2301.25));
    }

    void listenersComeAndGo()
    {
        const SymbolPtr eur = makeSymbol(QStringLiteral("EUR/USD"));
        int first = 0;
        int second = 0;
        auto context = std::make_unique<QObject>();
        hub().on(QStringLiteral("first"), context.get(), [&first](const MarketData &) { ++first; });
        // A listener that unsubscribes the other and posts again while it hears an update.
        hub().on(QStringLiteral("second"), nullptr, [&](const MarketData &data) {
            ++second;
            hub().off(QStringLiteral("first"));
            if (second == 1) {
                hub().post(quote(data.symbol, 2.0));
            }
        });
        hub().post(quote(eur, 1.0));
        QCoreApplication::processEvents();
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        // The update posted during the delivery comes on the next turn.
        QCoreApplication::processEvents();
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);

        // A listener whose context is gone hears nothing; subscribing under a key replaces.
        hub().on(QStringLiteral("first"), context.get(), [&first](const MarketData &) { first += 10; });
        context.reset();
        hub().on(QStringLiteral("second"), nullptr, [&second](const MarketData &) { second += 100; });
        hub().post(quote(eur, 3.0));
        QCoreApplication::processEvents();
        QCOMPARE(first, 1);
        QCOMPARE(second, 102);

        // A new session drops what was pending.
        hub().post(quote(eur, 4.0));
        hub().clearPending();
        QCoreApplication::processEvents();
        QCOMPARE(second, 102);
    }

    // The settled listeners hear once a turn, after every listener of the
    // single quotes heard its own, and only in a turn that delivered
    // something; they share keys with the quote listeners without replacing
    // them, and go with off() or their context.
    void settledAfterTheTurnsQuotes()
    {
        const SymbolPtr eur = makeSymbol(QStringLiteral("EUR/USD"));
        const SymbolPtr gbp = makeSymbol(QStringLiteral("GBP/USD"));
        QStringList heard;
        auto context = std::make_unique<QObject>();
        hub().onSettled(QStringLiteral("book"), context.get(),
                        [&heard] { heard << QStringLiteral("settled"); });
        hub().on(QStringLiteral("book"), context.get(),
                 [&heard](const MarketData &data) { heard << data.symbol->sym; });
        hub().on(QStringLiteral("watch"), nullptr,
                 [&heard](const MarketData &data) { heard << QStringLiteral("watch ") + data.symbol->sym; });

        for (int i = 0; i < 3; ++i) {
            hub().post(quote(eur, 1.1 + i));
            hub().post(quote(gbp, 1.3 + i));
        }
        QCoreApplication::processEvents();
        QCOMPARE(heard, (QStringList{"EUR/USD", "watch EUR/USD", "GBP/USD", "watch GBP/USD", "settled"}));

        // A turn without quotes: nothing.
        heard.clear();
        QCoreApplication::processEvents();
        QVERIFY(heard.isEmpty());

        // Subscribing again replaces the earlier one of its own kind only.
        hub().onSettled(QStringLiteral("book"), context.get(),
                        [&heard] { heard << QStringLiteral("again"); });
        hub().post(quote(eur, 2.0));
        QCoreApplication::processEvents();
        QCOMPARE(heard, (QStringList{"EUR/USD", "watch EUR/USD", "again"}));

        // off() ends both kinds; a gone context ends its own.
        heard.clear();
        hub().off(QStringLiteral("book"));
        hub().onSettled(QStringLiteral("other"), context.get(),
                        [&heard] { heard << QStringLiteral("other"); });
        context.reset();
        hub().post(quote(gbp, 2.0));
        QCoreApplication::processEvents();
        QCOMPARE(heard, QStringList{"watch GBP/USD"});
    }
};

QTEST_GUILESS_MAIN(TestQuoteHub)
#include "tst_quote_hub.moc"
