// The market watch's data: a symbol model through quote sequences, its
// price, spread, change and high/low texts, its icon addresses on both
// server kinds, the size decimals of a symbol, the depth size texts, the tab
// tables of both server kinds and the symbol cache's records.
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/trade/cache_symbol_model.h"
#include "business/trade/market_controller.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/symbol_utils.h"
#include "business/trade/trade_cache_data_manager.h"
#include "business/trade/trade_list_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/database_manager.h"
#include "core/storage/record_box.h"
#include "core/storage/session.h"
#include "support/session_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// `bodBid`, the price the change is counted from, starts at the bid; cases that need a change set
// it afterwards. With the defaults a price shows five decimals and one pip is 0.0001. A name
// without a slash, such as "US30", becomes both currencies.
SymbolPtr makeSymbol(const QString &name, double bid, double ask, int dec = 5, int pip = 4,
                     SecurityType type = SecurityType::FOR)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = name;
    symbol->bid = bid;
    symbol->ask = ask;
    symbol->bodBid = bid;
    symbol->dec = dec;
    symbol->pip = pip;
    symbol->secType = type;
    symbol->baseCCY = name.section(QLatin1Char('/'), 0, 0);
    symbol->termCCY = name.section(QLatin1Char('/'), -1);
    return symbol;
}

// A side left out gives an empty list, which is not the same as a price of 0.0: quoteSequence
// shows that the first leaves the displayed side alone and the second clears its arrow.
MarketData quote(const SymbolPtr &symbol, std::optional<double> bid, std::optional<double> ask)
{
    MarketData data;
    data.type = MarketDataType::L1;
    data.symbol = symbol;
    if (bid) {
        data.bids.append({*bid, 1000000, {}});
    }
    if (ask) {
        data.asks.append({*ask, 1000000, {}});
    }
    return data;
}

// One expected state of a row. The cases fill it by position, so the order of the fields matters.
struct Texts
{
    QString bid;
    PriceType bidArrow;
    QString ask;
    PriceType askArrow;
    QString spread;
    QString change;
};

// Reading the texts also makes the model format them, which quotesFormatNoTextUntilRead relies on
// when it counts.
void compareTexts(const SymbolModel &model, const Texts &expected)
{
    QCOMPARE(model.bidPrice().priceText(), expected.bid);
    QCOMPARE(model.bidPrice().priceType, expected.bidArrow);
    QCOMPARE(model.askPrice().priceText(), expected.ask);
    QCOMPARE(model.askPrice().priceType, expected.askArrow);
    QCOMPARE(model.spreadText(), expected.spread);
    QCOMPARE(model.changeText(), expected.change);
}

// A record type of another layout, to plant a record the cache cannot read.
struct Foreign
{
    QString text;
};

// Writes a single string under the message-history type id. cacheRoundTripPerAccount registers it
// beside the symbol adapter, so that the symbol box can be given a record that is not a symbol.
class ForeignAdapter final : public RecordAdapter<Foreign>
{
public:
    int typeId() const override { return int(RecordTypeId::messageHistory); }
    void write(QDataStream &out, const Foreign &record) const override { out << record.text; }
    Foreign read(QDataStream &in) const override
    {
        Foreign record;
        in >> record.text;
        return record;
    }
};

} // namespace

// Qt Test runs the private slots as test cases; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The model cases build a Symbol, make a
// model over it, feed it quotes and compare the texts. Cases that write to the signed-in state
// make their own SessionStoreFixture instead of using m_session.
class TestTradeData : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;
    // The signed-in state of the cases that need no opened store: nobody
    // signed in, its store never opened.
    SpUtils m_store;
    // Made over m_store, so it has to stay declared after it: members are built in this order and
    // destroyed in reverse.
    Session m_session{m_store};

private Q_SLOTS:
    // Runs after each case and each data row.
    void cleanup()
    {
        // iconAddresses ends with server version 5 set, and ownServerTabs needs the tab factory to
        // see an own server again.
        m_configs = AppConfigs();
        // The group table is reached through static calls and belongs to no object, so groups
        // added by one row would still be there for the next.
        TradeListModelMT::clear();
    }

    // Each row gives the digits, the price and the expected text, with thousands grouped by
    // commas.
    void priceTextByDigits_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        // A symbol's own digits, fewer than two too (US30 showed "42,348.60").
        QTest::addRow("0 digits show whole points") << 0 << 1234.5 << QStringLiteral("1,235");
        // 1.25 and the 1234.5 above are exact in binary, so both rows are true ties and fix the
        // rounding as half up; half to even would give 1.2 and 1,234.
        QTest::addRow("1 digit shows one decimal") << 1 << 1.25 << QStringLiteral("1.3");
        QTest::addRow("US30, 1 digit, grouped") << 1 << 42348.6 << QStringLiteral("42,348.6");
        QTest::addRow("2 digits") << 2 << 0.5 << QStringLiteral("0.50");
        QTest::addRow("5 digits, rounded") << 5 << 1.234567 << QStringLiteral("1.23457");
        // Short prices are filled with zeros up to the digits asked for, and the grouping touches
        // the whole part alone.
        QTest::addRow("5 digits, grouped") << 5 << 12345.6 << QStringLiteral("12,345.60000");
    }

    // Checks the formatter directly and then through a model, where the digits arrive as the
    // symbol's `dec`. The arrow is none because the model has had no quote to compare with.
    void priceTextByDigits()
    {
        QFETCH(int, digits);
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(SymbolModel::getPrice(digits, price), text);
        const SymbolPtr symbol = makeSymbol(QStringLiteral("EUR/USD"), price, price, digits);
        const SymbolModelPtr model = SymbolModel::fromSym(symbol, m_configs, m_session);
        QCOMPARE(model->bidPrice().priceText(), text);
        QCOMPARE(model->bidPrice().priceType, PriceType::none);
    }

    // A model without a symbol still answers reads: prices and the high show dashes, change and
    // spread show 0.0.
    void emptyModel()
    {
        SymbolModel model;
        QCOMPARE(model.name(), QString());
        QCOMPARE(model.bidPrice().priceText(), QStringLiteral("--"));
        QCOMPARE(model.changeText(), QStringLiteral("0.0"));
        QCOMPARE(model.spreadText(), QStringLiteral("0.0"));
        QCOMPARE(model.highText(), QStringLiteral("--"));
        // A null symbol gives an empty model, not a null pointer, so the result can be used
        // without a check.
        QCOMPARE(SymbolModel::fromSym(nullptr, m_configs, m_session)->name(), QString());
        // Every row has its own serial.
        QVERIFY(model.serial() != SymbolModel().serial());
    }

    // The steps build on each other: each expected row depends on the quotes applied before it, so
    // a step cannot be moved or dropped alone.
    void quoteSequence()
    {
        const SymbolPtr symbol = makeSymbol(QStringLiteral("EUR/USD"), 1.1000, 1.1002);
        symbol->bodBid = 1.0990;
        const SymbolModelPtr model = SymbolModel::fromSym(symbol, m_configs, m_session);
        // The spread is there from the start, (1.1002 - 1.1000) / 0.0001 = 2.0, but the change
        // reads 0.0 until a quote moves the bid, although the bid already stands 10 pips above
        // `bodBid`.
        compareTexts(*model, {"1.10000", PriceType::none, "1.10020", PriceType::none, "2.0", "0.0"});
        QSignalSpy changed(model.get(), &SymbolModel::textsChanged);

        // A quote takes both steps, the data first and the desktop refresh after it; the texts are
        // compared only after the pair.
        const auto apply = [&model](const MarketData &data) {
            model->update(data);
            model->updateMarketDataForDesktop();
        };
        apply(quote(symbol, 1.1005, 1.1007));
        // Change: (1.1005 - 1.0990) / 0.0001 = 15.0 pips. Both sides rose by five pips, so the
        // spread stays 2.0.
        compareTexts(*model, {"1.10050", PriceType::up, "1.10070", PriceType::up, "2.0", "15.0"});
        QCOMPARE(changed.count(), 1);

        // Bids only: the ask display and value stay.
        apply(quote(symbol, 1.1001, std::nullopt));
        // The spread mixes the new bid with the ask kept from before: 1.1007 - 1.1001 is 6 pips.
        // The change falls to 1.1001 - 1.0990, 11 pips.
        compareTexts(*model, {"1.10010", PriceType::down, "1.10070", PriceType::up, "6.0", "11.0"});

        // The ask arrow follows the ask alone; a bid-less quote keeps the change value.
        apply(quote(symbol, std::nullopt, 1.1003));
        // The ask went from 1.1007 to 1.1003, so its arrow turns down and the spread shrinks to 2
        // pips.
        compareTexts(*model, {"1.10010", PriceType::down, "1.10030", PriceType::down, "2.0", "11.0"});
        apply(quote(symbol, std::nullopt, 1.1004));
        // Up, although 1.1004 is still below the earlier 1.1007: the arrow compares with the last
        // ask, not with the first or the highest.
        compareTexts(*model, {"1.10010", PriceType::down, "1.10040", PriceType::up, "3.0", "11.0"});

        // An equal price leaves the arrow; a zero price clears it and keeps the text.
        apply(quote(symbol, 1.1001, 1.1004));
        compareTexts(*model, {"1.10010", PriceType::down, "1.10040", PriceType::up, "3.0", "11.0"});
        // Counted after the first equal quote, so the next one is tested alone: a quote that
        // alters nothing shown emits no textsChanged.
        const int before = changed.count();
        apply(quote(symbol, 1.1001, 1.1004));
        QCOMPARE(changed.count(), before);
        apply(quote(symbol, 0.0, 1.1004));
        // Without a bid there is no spread and no change to work out, so the spread text is empty
        // and the change returns to 0.0. The ask side is untouched.
        compareTexts(*model, {"1.10010", PriceType::none, "1.10040", PriceType::up, "", "0.0"});
        // The value follows the quote down to zero while the text still shows 1.10010, so the two
        // may differ.
        QCOMPARE(model->bid(), 0.0);
    }

    // Quotes of a symbol nobody shows cost no text; a read after them formats
    // each shown text once, from the latest quote.
    void quotesFormatNoTextUntilRead()
    {
        const SymbolPtr symbol = makeSymbol(QStringLiteral("EUR/USD"), 1.1000, 1.1002);
        symbol->bodBid = 1.0990;
        const SymbolModelPtr model = SymbolModel::fromSym(symbol, m_configs, m_session);
        // Reads the four texts once before counting starts, so their first formatting is not part
        // of the count.
        compareTexts(*model, {"1.10000", PriceType::none, "1.10020", PriceType::none, "2.0", "0.0"});
        QSignalSpy changed(model.get(), &SymbolModel::textsChanged);
        // The counter is static and counts for all models, so only the difference from this value
        // means anything.
        const qint64 before = SymbolModel::formattedTexts();
        // Each step moves both sides up by one pip. The last one, i = 200, ends at bid 1.1000 +
        // 0.0200 = 1.1200, ask 1.1202 and high 1.2200.
        for (int i = 1; i <= 200; ++i) {
            MarketData data = quote(symbol, 1.1000 + i * 0.0001, 1.1002 + i * 0.0001);
            data.h = 1.2 + i * 0.0001;
            data.l = 1.0;
            model->update(data);
            model->updateMarketDataForDesktop();
        }
        // The signal comes with every quote that moves a price, but nothing listens here that
        // reads a text, so the count below has not moved.
        QCOMPARE(changed.count(), 200);
        QCOMPARE(SymbolModel::formattedTexts(), before);

        // The change is counted from `bodBid` and not from the quote before: (1.1200 - 1.0990) /
        // 0.0001 = 210.0.
        compareTexts(*model, {"1.12000", PriceType::up, "1.12020", PriceType::up, "2.0", "210.0"});
        QCOMPARE(model->highText(), QStringLiteral("H: 1.22000"));
        QCOMPARE(model->lowText(), QStringLiteral("L: 1.00000"));
        // One formatting each for bid, ask, spread, change, high and low; the 199 quotes before
        // the last cost none.
        QCOMPARE(SymbolModel::formattedTexts(), before + 6);
        // Read again (the next frame's paint) without a quote between: nothing new.
        compareTexts(*model, {"1.12000", PriceType::up, "1.12020", PriceType::up, "2.0", "210.0"});
        QCOMPARE(model->highText(), QStringLiteral("H: 1.22000"));
        QCOMPARE(SymbolModel::formattedTexts(), before + 6);

        // A language switch relabels the day's high and low at the next read,
        // without waiting for a new high or low.
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        const QString arabicHigh = Message::text(QStringLiteral("trading_h"));
        // Without a label that differs from the English one, the comparisons below would pass even
        // if nothing were relabelled.
        QVERIFY(arabicHigh != QStringLiteral("H: "));
        QCOMPARE(model->highText(), arabicHigh + QStringLiteral("1.22000"));
        QCOMPARE(model->lowText(), Message::text(QStringLiteral("trading_l")) + QStringLiteral("1.00000"));
        // The locale is shared by the whole program; left in Arabic, it would break later cases
        // such as highAndLow, which expect "H: ".
        Message::resetForTest();
        QCOMPARE(model->highText(), QStringLiteral("H: 1.22000"));
    }

    // A quote finds its model through its dictionary record; a model replaced
    // under the same name, a record of another dictionary or a cleared map
    // never reach a model that is gone or not the name's.
    void quoteFindsItsModelByRecord()
    {
        // `index` is the record's place in its dictionary. The lookups below pair names and places
        // that do not match, to show that the place alone never decides.
        const auto record = [](const QString &name, int index) {
            SymbolPtr symbol = makeSymbol(name, 1.1, 1.1002);
            symbol->index = index;
            return symbol;
        };
        SymbolMap symbols;
        const SymbolPtr eur = record(QStringLiteral("EUR/USD"), 0);
        const SymbolPtr gbp = record(QStringLiteral("GBP/USD"), 1);
        symbols.insert(eur->sym, SymbolModel::fromSym(eur, m_configs, m_session));
        symbols.insert(gbp->sym, SymbolModel::fromSym(gbp, m_configs, m_session));
        // modelOf() hands out a plain pointer, to be compared with the one held by the map's
        // shared pointer.
        QCOMPARE(symbols.modelOf(eur), symbols.value(eur->sym).get());
        QCOMPARE(symbols.modelOf(gbp), symbols.value(gbp->sym).get());
        QCOMPARE(symbols.modelOf(nullptr), nullptr);
        // Place 1 belongs to GBP/USD. An unlisted name at a taken place must find nothing, not
        // that neighbour's model.
        QCOMPARE(symbols.modelOf(record(QStringLiteral("NOT/LISTED"), 1)), nullptr);

        // A new dictionary's record of the same name at another place.
        const SymbolPtr eurAgain = record(QStringLiteral("EUR/USD"), 1);
        // This record carries GBP/USD's place, yet its name leads to the EUR/USD model.
        QCOMPARE(symbols.modelOf(eurAgain), symbols.value(eur->sym).get());

        // The name's model replaced: the old one is never handed out again.
        const SymbolModelPtr replacement = SymbolModel::fromSym(eurAgain, m_configs, m_session);
        symbols.insert(eur->sym, replacement);
        // Asked with the old record on purpose: it has already been answered once, so a remembered
        // answer would now be the replaced model.
        QCOMPARE(symbols.modelOf(eur), replacement.get());
        QCOMPARE(symbols.modelOf(eurAgain), replacement.get());
        QCOMPARE(symbols.modelOf(gbp), symbols.value(gbp->sym).get());

        symbols.clear();
        // Both records were found before the clear, so an answer kept from then would point to a
        // model the map no longer holds.
        QCOMPARE(symbols.modelOf(eurAgain), nullptr);
        QCOMPARE(symbols.modelOf(gbp), nullptr);
    }

    // The change is worked out when a bid differs from the one already held, not simply when the
    // first quote arrives.
    void firstBidEqualToRecordKeepsChangeAtZero()
    {
        const SymbolPtr symbol = makeSymbol(QStringLiteral("EUR/USD"), 1.1000, 1.1002);
        symbol->bodBid = 1.0950;
        const SymbolModelPtr model = SymbolModel::fromSym(symbol, m_configs, m_session);
        model->update(quote(symbol, 1.1000, 1.1002));
        model->updateMarketDataForDesktop();
        // The bid equals the symbol's own 1.1000, so the change stays 0.0 although the bid is 50
        // pips above `bodBid`.
        QCOMPARE(model->changeText(), QStringLiteral("0.0"));
        model->update(quote(symbol, 1.0999, 1.1002));
        model->updateMarketDataForDesktop();
        // One pip down is a move, and the whole distance appears: (1.0999 - 1.0950) / 0.0001 =
        // 49.0.
        QCOMPARE(model->changeText(), QStringLiteral("49.0"));
    }

    // For crypto the text is the plain price difference, here 150.5 - 100 = 50.5.
    void changeOfCryptoIsTheRawDifference()
    {
        const SymbolPtr symbol = makeSymbol(QStringLiteral("BTC/USD"), 100, 101, 2, 0, SecurityType::Crypto);
        symbol->bodBid = 100;
        const SymbolModelPtr model = SymbolModel::fromSym(symbol, m_configs, m_session);
        model->update(quote(symbol, 150.5, 151));
        model->updateMarketDataForDesktop();
        QCOMPARE(model->changeText(), QStringLiteral("50.5"));
    }

    // The high and low texts over three quotes: the high alone, both, and a high of zero.
    void highAndLow()
    {
        const SymbolPtr symbol = makeSymbol(QStringLiteral("EUR/USD"), 1.1, 1.1002);
        const SymbolModelPtr model = SymbolModel::fromSym(symbol, m_configs, m_session);
        MarketData onlyHigh = quote(symbol, 1.1, 1.1002);
        onlyHigh.h = 1.2;
        model->update(onlyHigh);
        model->updateMarketDataForDesktop();
        // A high that comes without a low is not shown, so both texts keep their dashes.
        QCOMPARE(model->highText(), QStringLiteral("--"));
        QCOMPARE(model->lowText(), QStringLiteral("--"));

        MarketData both = quote(symbol, 1.1, 1.1002);
        both.h = 1.2;
        both.l = 1.05;
        model->update(both);
        model->updateMarketDataForDesktop();
        QCOMPARE(model->highText(), QStringLiteral("H: 1.20000"));
        QCOMPARE(model->lowText(), QStringLiteral("L: 1.05000"));

        both.h = 0;
        model->update(both);
        model->updateMarketDataForDesktop();
        // With the high at 0 and the low still 1.05, only the high goes back to dashes; the low
        // does not depend on it.
        QCOMPARE(model->highText(), QStringLiteral("--"));
        QCOMPARE(model->lowText(), QStringLiteral("L: 1.05000"));
    }

    // The slippage is given in pips and goes against the trader: a buy adds it to the ask, 1.1002
    // + 0.0003 = 1.1005, and a sell takes it from the bid, 1.1000 - 0.0003 = 1.0997. A side of
    // `na` is treated as a sell.
    void limitPriceBySlippage()
    {
        const SymbolModelPtr model =
            SymbolModel::fromSym(makeSymbol(QStringLiteral("EUR/USD"), 1.1000, 1.1002), m_configs, m_session);
        QCOMPARE(model->getBodLimitPriceBySlippage(3, OrderSide::buy), 1.1005);
        QCOMPARE(model->getBodLimitPriceBySlippage(3, OrderSide::sell), 1.0997);
        QCOMPARE(model->getBodLimitPriceBySlippage(3, OrderSide::na), 1.0997);
    }

    // Server version 0 stands for the own server, where the name decides between one icon and two;
    // version 5 stands for MT, where the rows differ by profit mode.
    void iconAddresses_data()
    {
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("profitMode");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The start of every expected address: the session's host with its port, over https, then
        // the icon folder.
        const QString u = QStringLiteral("https://bo.example.com:8443/webtrader/symbol_icons/");
        QTest::addRow("own server pair") << 0 << "EUR/USD" << 0 << false << u + "EUR.png" << u + "USD.png";
        QTest::addRow("own server single") << 0 << "US30" << 0 << true << u + "US30.png"
                                           << "";
        // Only the parts before the first slash and after the last one are used, so ".." never
        // enters the address. The first becomes A%23B%3F, since a bare # or ? would end the path,
        // and "x" is put in upper case.
        QTest::addRow("own server name percent-encoded")
            << 0 << "A#B?/../x" << 0 << false << u + "A%23B%3F.png" << u + "X.png";
        // The name has no slash to split at, so the icons come from the currencies set in the
        // test, "eur" and "usd", in upper case.
        QTest::addRow("MT pair from the currencies")
            << 5 << "EURUSD" << 0 << false << u + "EUR.png" << u + "USD.png";
        // Profit mode 1 makes it a single icon, and "US30.cash" is cut to "US30".
        QTest::addRow("MT single up to the first point") << 5 << "US30.cash" << 1 << true << u + "US30.png"
                                                         << "";
    }

    void iconAddresses()
    {
        QFETCH(int, serverVersion);
        QFETCH(QString, name);
        QFETCH(int, profitMode);
        QFETCH(bool, single);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // A session of its own, because the host is written into its user data and m_session is
        // shared by the other cases.
        SessionStoreFixture store;
        Session &session = store.session();
        session.userInfo().hostUrl = QStringLiteral("bo.example.com:8443");
        // Has to be set before setImageName(), which reads the server kind from it.
        m_configs.serverVersion = serverVersion;
        SymbolImage image;
        image.baseCurrency = QStringLiteral("eur");
        image.termCurrency = QStringLiteral("usd");
        image.profitMode = profitMode;
        image.setImageName(name, m_configs, session);
        QCOMPARE(image.isSingle, single);
        QCOMPARE(image.firstUrl, first);
        QCOMPARE(image.secondUrl, second);

        // A host that is not a plain host name gives no address at all.
        session.userInfo().hostUrl = QStringLiteral("bad host");
        // A new image, so that an address left from the call above cannot be mistaken for an
        // answer.
        SymbolImage refused;
        refused.setImageName(name, m_configs, session);
        QCOMPARE(refused.firstUrl, QString());
    }

    // The decimals follow from the smallest size that can be traded, seen either in lots or in
    // units.
    void sizeDecimals_data()
    {
        QTest::addColumn<double>("lotSize");
        QTest::addColumn<double>("minQty");
        QTest::addColumn<double>("minimumLot");
        QTest::addColumn<int>("qtyDec");
        QTest::addColumn<bool>("byLots");
        QTest::addColumn<int>("decimals");
        // 1000 units of a 100000-unit lot are 0.01 lot, which needs two decimals.
        QTest::addRow("lots, minimum 0.01 lot") << 100000.0 << 1000.0 << 0.01 << 0 << true << 2;
        // 100000 / 100000 is one whole lot, so no decimals, even though `minimumLot` says 0.01:
        // the minimum quantity goes first.
        QTest::addRow("lots, minimum one lot") << 100000.0 << 100000.0 << 0.01 << 0 << true << 0;
        QTest::addRow("units, minimum 1000") << 100000.0 << 1000.0 << 0.01 << 0 << false << 0;
        // No minimum quantity is set, so two quantity decimals give a step of 0.01.
        QTest::addRow("units, minimum 0.01 from the step") << 1.0 << 0.0 << 0.0 << 2 << false << 2;
        // A number this small is usually printed with an exponent, where counting the characters
        // after the point would not give 7.
        QTest::addRow("exponent text counts its plain decimals") << 1.0 << 1e-7 << 0.0 << 7 << false << 7;
        // With no minimum at all, one unit of a 1000-unit lot is 0.001 lot, hence three decimals.
        QTest::addRow("lots, nothing set: decimals of the lot size")
            << 1000.0 << 0.0 << 0.0 << 0 << true << 3;
    }

    void sizeDecimals()
    {
        QFETCH(double, lotSize);
        QFETCH(double, minQty);
        QFETCH(double, minimumLot);
        QFETCH(int, qtyDec);
        QFETCH(bool, byLots);
        QFETCH(int, decimals);
        Symbol symbol;
        symbol.lotSize = lotSize;
        symbol.minQty = minQty;
        symbol.minimumLot = minimumLot;
        symbol.qtyDec = qtyDec;
        QCOMPARE(SymbolUtils::calSizeMaxDecimal(symbol, 0, byLots), decimals);
        const SettingsDataManager accountSettings(m_configs, m_session);
        // Without a symbol the answer is a fixed 6, whatever the row holds.
        QCOMPARE(SymbolUtils::calSizeMaxDecimalBySymbol(nullptr, accountSettings, m_session), 6);
    }

    // Sizes are shortened with K from a thousand and M from a million, rounded to the given
    // decimals and freed of trailing zeros.
    void depthSizes_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("thousand") << 2 << 1000.0 << QStringLiteral("1K");
        QTest::addRow("one and a half thousand") << 2 << 1500.0 << QStringLiteral("1.5K");
        QTest::addRow("millions") << 2 << 2500000.0 << QStringLiteral("2.5M");
        QTest::addRow("below a thousand") << 2 << 0.25 << QStringLiteral("0.25");
        QTest::addRow("trailing zero dropped") << 2 << 12.10 << QStringLiteral("12.1");
        // 999.999 is below a thousand, so it gets no unit; rounding to two decimals then makes it
        // 1000.00, shown as "1000" and not "1K".
        QTest::addRow("unit chosen before rounding") << 2 << 999.999 << QStringLiteral("1000");
        QTest::addRow("zero") << 2 << 0.0 << QStringLiteral("0");
        // The unit is chosen by the size without its sign, or -1500 would count as below a
        // thousand.
        QTest::addRow("negative thousands") << 1 << -1500.0 << QStringLiteral("-1.5K");
    }

    void depthSizes()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DepthModel::formatter(decimals, value), text);
    }

    // Each row gives the id set as `secType` and the four values the tab derives from it.
    void ownServerTabs_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("webTitle");
        QTest::addRow("favourites") << 0 << "Favorites" << 0 << "0"
                                    << "Favorites";
        // The place of a tab is not its id: forex has id 3 and place 1, metals id 5 and place 2.
        // Their sort keys share the leading 3, while crypto's key is just its id.
        QTest::addRow("forex") << 3 << "Forex" << 1 << "3FX"
                               << "FX";
        QTest::addRow("metals") << 5 << "Metals" << 2 << "3Metals"
                                << "Metals";
        QTest::addRow("crypto") << 12 << "Crypto" << 9 << "12"
                                << "Crypto";
        // -1 is what a new tab holds before its id is set. Ids on either side of the table get the
        // same fallback text and place 99, behind the tabs listed here.
        QTest::addRow("no id") << -1 << "unkonwn" << 99 << "unkonwn"
                               << "unkonwn";
        QTest::addRow("id past the table") << 13 << "unkonwn" << 99 << "unkonwn"
                                           << "unkonwn";
    }

    void ownServerTabs()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, webTitle);
        const TradeListModelPtr tab = TradeListViewModelTabs::createTradeListModel(m_configs);
        // The factory picks the class by the configuration; mtTabs gets the other class after
        // setting version 5.
        QVERIFY(dynamic_cast<TradeListModel *>(tab.get()));
        QCOMPARE(tab->secType, -1);
        QVERIFY(tab->isExpanded);
        // The id is set after the tab was made, so title, place and keys have to be worked out
        // when they are read.
        tab->secType = id;
        QCOMPARE(tab->title(), title);
        QCOMPARE(tab->index(), index);
        QCOMPARE(tab->sortKey(), key);
        QCOMPARE(tab->titleForWeb(), webTitle);
    }

    // `sortIndexes` has one entry per distinct group, in the order the groups first appear. The
    // first row names four groups but "Metals" twice, so it expects three places: Metals 2, Forex
    // 1, Indices 3.
    void mtTabs_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QList<int>>("sortIndexes");
        QTest::addRow("forex moves behind the favourites")
            << QStringList{"Metals", "Forex", "Metals", "Indices"} << QList<int>{2, 1, 3};
        QTest::addRow("no forex keeps the order") << QStringList{"Metals", "Indices"} << QList<int>{1, 2};
        QTest::addRow("forex first stays") << QStringList{"Forex", "Metals"} << QList<int>{1, 2};
    }

    // Builds the group table as a server's symbols would, one group name after the other, and then
    // reads each group back through a tab.
    void mtTabs()
    {
        QFETCH(QStringList, groups);
        QFETCH(QList<int>, sortIndexes);
        m_configs.serverVersion = 5;
        TradeListModelMT::clear();
        for (const QString &group : groups) {
            TradeListModelMT::addSecTypeStr(group);
        }
        // Called once all groups are in and before any tab is read.
        TradeListModelMT::configData();
        QCOMPARE(TradeListModelMT::secTypeList().first(), QStringLiteral("Favorites"));
        // The expected table: repeated groups count once, at their first place.
        QStringList distinct;
        for (const QString &group : groups) {
            if (!distinct.contains(group)) {
                distinct.append(group);
            }
        }
        for (int i = 0; i < distinct.size(); ++i) {
            const int id = TradeListModelMT::secTypeBy(distinct.at(i));
            // Ids start at 1, because "Favorites" holds place 0 of the table.
            QCOMPARE(id, i + 1);
            const TradeListModelPtr tab = TradeListViewModelTabs::createTradeListModel(m_configs);
            QVERIFY(dynamic_cast<TradeListModelMT *>(tab.get()));
            tab->secType = id;
            QCOMPARE(tab->title(), distinct.at(i));
            QCOMPARE(tab->index(), sortIndexes.at(i));
            // The sort key keeps to the id even where index() moved the tab: in the first row
            // Forex has place 1 but key "2".
            QCOMPARE(tab->sortKey(), QString::number(i + 1));
        }
        const TradeListModelPtr favourites = TradeListViewModelTabs::createTradeListModel(m_configs);
        favourites->secType = 0;
        QCOMPARE(favourites->title(), QStringLiteral("Favorites"));
        QCOMPARE(favourites->index(), 0);
        // A group that was never added gets 100, not an error.
        QCOMPARE(TradeListModelMT::secTypeBy(QStringLiteral("Unknown group")), 100);
    }

    // Saves symbols under two accounts, loads them back and then spoils one box. The steps share
    // one database, so each check depends on the saves before it.
    void cacheRoundTripPerAccount()
    {
        SessionStoreFixture store;
        Session &session = store.session();
        QVERIFY(DatabaseManager::initDatabase(QStringLiteral("Zendra Trade Test")));
        // Both adapters are registered before a box is first used; the second serves only the
        // foreign record planted at the end.
        QVERIFY(DatabaseManager::registerAdapter(std::make_shared<CacheSymbolModelAdapter>()));
        QVERIFY(DatabaseManager::registerAdapter(std::make_shared<ForeignAdapter>()));
        UserInfo &user = session.userInfo();
        // The host stays the same from here on and only the account changes, so it is the account
        // that keeps the boxes apart.
        user.wlHost = QStringLiteral("demo.example.com");

        // Every field set to something other than its default.
        auto full = std::make_shared<Symbol>();
        // Higher than the 2 of the second symbol, although this one is saved first; the load must
        // put it last.
        full->index = 7;
        full->secType = SecurityType::Metals;
        full->subType = QStringLiteral("Spot");
        full->sym = QStringLiteral("XAU/USD");
        full->baseCCY = QStringLiteral("XAU");
        full->termCCY = QStringLiteral("USD");
        full->marginedCCY = QStringLiteral("USD");
        full->bidChange = SymbolQuoteChangeType::up;
        full->askChange = SymbolQuoteChangeType::down;
        full->bid = 1925.5;
        full->ask = 1926.25;
        full->contractSz = 100;
        full->lotSize = 100;
        full->minimumLot = 0.01;
        full->minQty = 1;
        full->maxQty = 5000;
        full->qtyDec = 2;
        full->dec = 2;
        full->pip = 1;
        full->bodBid = 1910.75;
        full->path = QStringLiteral("Metals\\Spot\\XAUUSD");
        full->profitMode = 1;
        full->pathGroup = QStringLiteral("Metals");
        // Set so that reading 0 after the load proves the field is not stored.
        full->marginInitial = 5;
        const SymbolPtr second = makeSymbol(QStringLiteral("EUR/USD"), 1.1, 1.1002);
        second->index = 2;

        user.account = QStringLiteral("10001");
        QVERIFY(TradeCacheDataManager::saveSymbols(session, {full, second}));
        user.account = QStringLiteral("10002");
        // The symbols just saved belong to 10001 and must not show up for 10002.
        QVERIFY(TradeCacheDataManager::findAllModels(session).isEmpty());
        QVERIFY(TradeCacheDataManager::saveSymbols(session,
                                                   {makeSymbol(QStringLiteral("GBP/USD"), 1.3, 1.3002)}));
        // An empty dictionary leaves the box alone.
        QVERIFY(!TradeCacheDataManager::saveSymbols(session, {}));
        // Still the one GBP/USD: saving an empty list reports false and does not wipe what is
        // there.
        QCOMPARE(TradeCacheDataManager::findAllModels(session).size(), 1);

        user.account = QStringLiteral("10001");
        // loadSymbols() is a coroutine; waitFor() runs the event loop until it has its result.
        const QList<SymbolPtr> loaded = QCoro::waitFor(TradeCacheDataManager::loadSymbols(session));
        QCOMPARE(loaded.size(), 2);
        // Ordered by index.
        QCOMPARE(loaded.at(0)->sym, QStringLiteral("EUR/USD"));
        const Symbol &back = *loaded.at(1);
        // Compares only what the cache record keeps, so the margin that is lost does not fail it.
        // The checks below look at the loaded symbol itself.
        QCOMPARE(CacheSymbolModel::fromSymbol(back), CacheSymbolModel::fromSymbol(*full));
        QCOMPARE(back.secType, SecurityType::Metals);
        QCOMPARE(back.bidChange, SymbolQuoteChangeType::up);
        QCOMPARE(back.askChange, SymbolQuoteChangeType::down);
        QCOMPARE(back.pathGroup, QStringLiteral("Metals"));
        // Not kept: margins fall back to their defaults.
        QCOMPARE(back.marginInitial, 0.0);
        QCOMPARE(back.qtyPerVolume, 1.0);

        // A record that does not read as a cached symbol makes the box count as empty.
        QVERIFY(DatabaseManager::symbolListBox(session)->put(QStringLiteral("stale"),
                                                             Foreign{QStringLiteral("x")}));
        // One unreadable record is enough: the two good symbols in the same box are not returned
        // either, by the direct read or by the coroutine.
        QVERIFY(TradeCacheDataManager::findAllModels(session).isEmpty());
        QVERIFY(QCoro::waitFor(TradeCacheDataManager::loadSymbols(session)).isEmpty());

        // The database is reached through static calls, so it is reset here, while `store` still
        // exists, and not left open for another case.
        DatabaseManager::resetForTest();
    }
};

// Supplies main() with an application object. The .moc include after it is needed because a
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTradeData)
#include "tst_trade_data.moc"
