/*
 * Checks how JSON from two kinds of server, the own one and the MT gateway, turns into symbols,
 * server and account records and quotes. Symbol lists fill a SymbolDict, and quotes then look up
 * their symbol there, so a dictionary must be loaded before a quote is read with it. Many tests
 * share one dictionary loaded at the start, while those that need another list or change prices
 * build their own. A wrong member type is expected to throw WireFormatError, whereas an unknown
 * symbol gives a record without a symbol. Quote frames are read both by QuoteFrameReader and
 * through a JsonDocument, and the two results must be equal.
 */
#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/quote_frame_reader.h"
#include "zendra_mds/business/server_info.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"

#include "mds_fixtures.h"

#include <QTest>

using MdsFixtures::loadMtSymbols;
using MdsFixtures::loadNativeSymbols;

// Tests that use m_dict rely on initTestCase, which Qt Test runs before the others. None of them
// applies quote prices through m_dict, so its records stay as loaded and the order of the tests
// does not matter. A new test that applies prices should load its own dictionary, as
// priceDirection does.
class TstMarketRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void nativeSymbolList();
    void nativeSymbolWrongTypes_data();
    void nativeSymbolWrongTypes();
    void symbolJsonRoundTrip();
    void fullNames_data();
    void fullNames();
    void dictionaryLookups();
    void dictionaryLookupByBytes();
    void mtSymbolList_data();
    void mtSymbolList();
    void mtSymbolShapes();

    void serverInfoNative_data();
    void serverInfoNative();
    void serverInfoMT();
    void accountNative();
    void accountMT();
    void accountMTDefaults();
    void accountWrongTypes_data();
    void accountWrongTypes();
    void profileForms();

    void quoteNative();
    void quoteMTTimeShift();
    void quoteIgnoredOrFailing_data();
    void quoteIgnoredOrFailing();
    void quoteMemberRules_data();
    void quoteMemberRules();
    void depthBeyondInlineLevels();
    void depthBothDialects();
    void quoteFrameReaderAgreesWithTheDocument_data();
    void quoteFrameReaderAgreesWithTheDocument();
    void quotesFindTheirRecordInEitherDictionary_data();
    void quotesFindTheirRecordInEitherDictionary();
    void priceDirection();
    void marketDataJson();

private:
    SymbolDict m_dict;
    // Optional because the document exists only once initTestCase has read the file. As a member
    // it stays alive for as long as the dictionary filled from it.
    std::optional<JsonDocument> m_symbolDoc;
};

void TstMarketRecords::initTestCase()
{
    MdsFixtures::useTestTimeZone();
    m_symbolDoc.emplace(MdsFixtures::read("symbol_list_native.json"));
    loadNativeSymbols(m_symbolDoc->object(), m_dict);
}

void TstMarketRecords::nativeSymbolList()
{
    // A local dictionary keeps this load apart from m_dict, which was filled from the same file.
    SymbolDict dict;
    JsonDocument doc(MdsFixtures::read("symbol_list_native.json"));
    const QList<SymbolPtr> list = loadNativeSymbols(doc.object(), dict);
    QCOMPARE(list.size(), 5);

    const Symbol &eur = *list.at(0);
    QCOMPARE(eur.index, 0);
    QCOMPARE(eur.secType, SecurityType::FOR);
    QCOMPARE(eur.baseCCY, QStringLiteral("EUR"));
    QCOMPARE(eur.termCCY, QStringLiteral("USD"));
    QCOMPARE(eur.fullName(), QStringLiteral("FOR.EUR/USD"));
    QCOMPARE(eur.bid, 1.1);    // end-of-day bid 0 keeps the beginning-of-day bid
    QCOMPARE(eur.ask, 1.1002); // end-of-day ask 0 falls back to the beginning-of-day ask
    QCOMPARE(eur.contractSz, 100000.0);
    QCOMPARE(eur.pip, 4);
    QCOMPARE(eur.qtyPerVolume, 1.0);

    const Symbol &gold = *list.at(1);
    // This name has no slash to split at, so the whole of it is expected as the base currency and
    // the term currency stays empty.
    QCOMPARE(gold.baseCCY, QStringLiteral("XAUUSD"));
    QCOMPARE(gold.termCCY, QString());
    QCOMPARE(gold.bid, 2011.25);
    QCOMPARE(gold.ask, 2011.75);
    QCOMPARE(gold.bodBid, 2010.5);
    QCOMPARE(gold.qtyDec, 2); // a real is truncated

    const Symbol &cfd = *list.at(2);
    QCOMPARE(cfd.baseCCY, QStringLiteral("US30"));
    QCOMPARE(cfd.termCCY, QStringLiteral("USD"));

    const Symbol &stock = *list.at(3);
    QCOMPARE(stock.baseCCY, QStringLiteral("USD")); // both given: left alone
    // The contract size arrives as text. Text that is no number falls back to 1.0, the value an
    // empty entry also has, while a contract size sent as a JSON number fails in
    // nativeSymbolWrongTypes.
    QCOMPARE(stock.contractSz, 1.0);                // "one" does not parse

    const Symbol &crypto = *list.at(4);
    QCOMPARE(crypto.ask, 0.0); // no ask members at all
    // The currencies stay empty here although the name has a slash, so EUR/USD getting its two
    // currencies is not a rule for every security type.
    QCOMPARE(crypto.baseCCY, QString());
    QCOMPARE(crypto.fullName(), QStringLiteral("Crypto.ETH/BTC"));

    // An empty entry keeps the initial values with the given index.
    const Symbol empty(9, JsonObject());
    QCOMPARE(empty.index, 9);
    QCOMPARE(empty.contractSz, 1.0);
    QCOMPARE(empty.pathGroup, QStringLiteral("na"));
}

// Each entry has one member of the wrong JSON type. The number 3.0 is refused for secType although
// it equals 3, because a real is not taken for an integer there; qtyDec, by contrast, accepts a
// real and truncates it.
void TstMarketRecords::nativeSymbolWrongTypes_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addRow("secType real") << QByteArray(R"({"sym":"A","secType":3.0})");
    QTest::addRow("secType text") << QByteArray(R"({"sym":"A","secType":"3"})");
    QTest::addRow("contractSz number") << QByteArray(R"({"sym":"A","contractSz":100000})");
    QTest::addRow("price text") << QByteArray(R"({"sym":"A","bodBid":"1.1"})");
    QTest::addRow("sym number") << QByteArray(R"({"sym":5})");
}

void TstMarketRecords::nativeSymbolWrongTypes()
{
    QFETCH(QByteArray, entry);
    JsonDocument doc(entry);
    // The constructor does the reading, so building the symbol is the whole test. The macro passes
    // only if a WireFormatError comes out of it.
    QVERIFY_THROWS_EXCEPTION(WireFormatError, Symbol(0, doc.object()));
}

void TstMarketRecords::symbolJsonRoundTrip()
{
    // This is a copy of the dictionary's record, so the prices set below do not reach the other
    // tests that use m_dict.
    Symbol symbol = *m_dict.findSymByName(QStringLiteral("EUR/USD"));
    symbol.bid = 1.23456;
    symbol.ask = 1.23466;
    const QByteArray json = symbol.toJson();
    // The size must be written as text with one decimal, because the constructor used below
    // refuses a contractSz that is a number.
    const QByteArray contractText = R"("contractSz":"100000.0")";
    QVERIFY(json.contains(contractText));
    JsonDocument doc(json);
    const Symbol again(symbol.index, doc.object());
    QCOMPARE(again.sym, symbol.sym);
    // The prices set above have to come back as current prices, not the ones the list was loaded
    // with.
    QCOMPARE(again.bid, 1.23456);
    QCOMPARE(again.ask, 1.23466);
    QCOMPARE(again.contractSz, symbol.contractSz);
    QCOMPARE(again.secType, symbol.secType);
    QCOMPARE(again.dec, symbol.dec);
    QCOMPARE(again.pip, symbol.pip);
    QCOMPARE(again.minQty, symbol.minQty);
}

// The parts are joined with points, and an empty subtype leaves no point behind: "FOR" and
// "EUR/USD" give "FOR.EUR/USD", not "FOR..EUR/USD".
void TstMarketRecords::fullNames_data()
{
    QTest::addColumn<QString>("secType");
    QTest::addColumn<QString>("subType");
    QTest::addColumn<QString>("sym");
    QTest::addColumn<QString>("fullName");
    QTest::addRow("forex") << "FOR"
                           << ""
                           << "EUR/USD"
                           << "FOR.EUR/USD";
    QTest::addRow("with subtype") << "CFD"
                                  << "Indices"
                                  << "US30"
                                  << "CFD.Indices.US30";
    QTest::addRow("unknown type") << "na"
                                  << ""
                                  << "X"
                                  << "na.X";
}

void TstMarketRecords::fullNames()
{
    QFETCH(QString, secType);
    QFETCH(QString, subType);
    QFETCH(QString, sym);
    QFETCH(QString, fullName);
    QCOMPARE(Symbol::makeFullName(secType, subType, sym), fullName);
}

void TstMarketRecords::dictionaryLookups()
{
    SymbolDict dict;
    // GOLD stands at places 0 and 2 with security types 5 and 7, which read as Metals and CFD. The
    // full names differ but the plain name is shared.
    JsonDocument doc(
        R"({"CfgSymAry":[{"sym":"GOLD","secType":5},{"sym":"OIL","secType":7},{"sym":"GOLD","secType":7}]})");
    loadNativeSymbols(doc.object(), dict);
    // Same name, two security types: both by full name, the later by name.
    QCOMPARE(dict.findSymByFullName(QStringLiteral("Metals.GOLD"))->index, 0);
    QCOMPARE(dict.findSymByFullName(QStringLiteral("CFD.GOLD"))->index, 2);
    QCOMPARE(dict.findSymByName(QStringLiteral("GOLD"))->index, 2);
    QCOMPARE(dict.findSymByName(QStringLiteral("SILVER")), nullptr);
    // The later one keeps the earlier one's place.
    const QList<SymbolPtr> all = dict.allSymbols();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0)->sym, QStringLiteral("GOLD"));
    QCOMPARE(all.at(0)->index, 2);
    // Three entries give three full names but only two plain names, so the two lookups of one
    // dictionary can differ in size.
    QCOMPARE(dict.symbolsByFullName().size(), 3);
    // Records name symbols by their "secType" text: full name first, then name.
    QCOMPARE(dict.findBySecTypeAndName(QStringLiteral("Metals"), QStringLiteral("GOLD"))->index, 0);
    // There is no "FOR.OIL", so the search falls back to the plain name and finds the OIL of type
    // CFD. A caller can thus get a symbol of another type than it asked for.
    QCOMPARE(dict.findBySecTypeAndName(QStringLiteral("FOR"), QStringLiteral("OIL"))->index, 1);
    QCOMPARE(dict.findBySecTypeAndName(QString(), QStringLiteral("NONE")), nullptr);
    // A new list adds without clearing.
    JsonDocument next(R"({"CfgSymAry":[{"sym":"OIL","secType":7}]})");
    // The second list numbers its entries from 0 again, so OIL moves from index 1 to 0 while GOLD
    // keeps the 2 of the first list. After such a load an index is only a place in the list its
    // symbol came from.
    loadNativeSymbols(next.object(), dict);
    QCOMPARE(dict.findSymByName(QStringLiteral("GOLD"))->index, 2);
    QCOMPARE(dict.findSymByName(QStringLiteral("OIL"))->index, 0);
    // Clearing has to empty the full names along with the plain ones, which the last check makes
    // sure of.
    dict.clear();
    QVERIFY(dict.isEmpty());
    QCOMPARE(dict.findSymByFullName(QStringLiteral("CFD.GOLD")), nullptr);
}

void TstMarketRecords::dictionaryLookupByBytes()
{
    // The quote path looks names up by their UTF-8 bytes; the answers are
    // those of the lookup by text.
    SymbolDict dict;
    JsonDocument doc(
        R"({"CfgSymAry":[{"sym":"GOLD","secType":5},{"sym":"Öl/EUR","secType":7},{"sym":"GOLD","secType":7}]})");
    loadNativeSymbols(doc.object(), dict);
    // This compares pointers, so both lookups must hand out the same record and not merely an
    // equal one.
    QCOMPARE(dict.findSymByUtf8Name("GOLD"), dict.findSymByName(QStringLiteral("GOLD")));
    QCOMPARE(dict.findSymByUtf8Name("GOLD")->index, 2);
    const QByteArray oil = QStringLiteral("Öl/EUR").toUtf8();
    // The view's length counts bytes, not characters: "Öl/EUR" has 6 characters but 7 bytes, since
    // Ö takes two in UTF-8.
    QCOMPARE(dict.findSymByUtf8Name(std::string_view(oil.constData(), size_t(oil.size())))->index, 1);
    // The lookup tells upper from lower case, and an empty name finds nothing.
    QCOMPARE(dict.findSymByUtf8Name("gold"), nullptr);
    QCOMPARE(dict.findSymByUtf8Name(""), nullptr);
    dict.clear();
    // The index by bytes must be emptied together with the others, or it would still lead to
    // records the dictionary has dropped. The same dictionary is then filled again below.
    QCOMPARE(dict.findSymByUtf8Name("GOLD"), nullptr);

    // Many names, short and long, through the index's growth: each is found after the last is added.
    QByteArray list = R"({"CfgSymAry":[)";
    for (int i = 0; i < 700; ++i) {
        // Every third name, starting with S0, gets the long ending and the others get "/USD", so
        // short and long names are mixed while the index grows.
        list += (i ? "," : "") + QByteArray(R"({"sym":"S)") + QByteArray::number(i) +
                (i % 3 ? "/USD" : "/A.LONG.NAME.OF.A.CONTRACT") + R"(","secType":5})";
    }
    JsonDocument many(list + "]}");
    loadNativeSymbols(many.object(), dict);
    for (int i = 0; i < 700; ++i) {
        const QByteArray name = "S" + QByteArray::number(i) + (i % 3 ? "/USD" : "/A.LONG.NAME.OF.A.CONTRACT");
        const SymbolPtr found =
            dict.findSymByUtf8Name(std::string_view(name.constData(), size_t(name.size())));
        QVERIFY2(found && found->sym == QString::fromUtf8(name), name.constData());
    }
    // The last name added is that of 699. 700 is not divisible by 3, so this is just the name the
    // next round would have made, and it must not be found.
    QCOMPARE(dict.findSymByUtf8Name("S700/USD"), nullptr);

    // Names that differ in one byte anywhere, at every length the name's hash reads in another way.
    const QList<QByteArray> near = {"A",        "B",         "AB",        "BA",       "ABC",     "ACB",
                                    "ABCD",     "ABCE",      "XBCD",      "ABCDEFG",  "ABCDXFG", "ABCDEFGH",
                                    "ABCDEFGI", "ABCDEFGHI", "ABCDEFGHJ", "XBCDEFGHI"};
    // An index of its own for the near names, so that none of the 700 names above can affect where
    // they land.
    SymbolDict shortNames;
    QByteArray nearList = R"({"CfgSymAry":[)";
    for (qsizetype i = 0; i < near.size(); ++i) {
        nearList += (i ? "," : "") + QByteArray(R"({"sym":")") + near[i] + R"(","secType":5})";
    }
    JsonDocument nearDoc(nearList + "]}");
    loadNativeSymbols(nearDoc.object(), shortNames);
    for (const QByteArray &name : near) {
        const SymbolPtr found =
            shortNames.findSymByUtf8Name(std::string_view(name.constData(), size_t(name.size())));
        // The name found is compared as well, because a lookup that trusted an equal hash alone
        // could return a neighbour.
        QVERIFY2(found && found->sym == QString::fromUtf8(name), name.constData());
    }
    // This differs only in its last byte from two names that were added, so a match on the first
    // eight bytes must not be enough.
    QCOMPARE(shortNames.findSymByUtf8Name("ABCDEFGHK"), nullptr);
}

// One file is read for both server versions, so the differences come from the version alone.
// qtyPerVolume is minimumLot times the contract size: 0.01 * 100000 = 1000 for version 4 and
// 0.0001 * 100000 = 10 for version 5. In both rows minQty is 1 such unit and maxQty 10000 of them.
void TstMarketRecords::mtSymbolList_data()
{
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<double>("minimumLot");
    QTest::addColumn<double>("qtyPerVolume");
    QTest::addColumn<double>("minQty");
    QTest::addColumn<double>("maxQty");
    QTest::addRow("MT4") << 4 << 0.01 << 1000.0 << 1000.0 << 10000000.0;
    QTest::addRow("MT5") << 5 << 0.0001 << 10.0 << 10.0 << 100000.0;
}

void TstMarketRecords::mtSymbolList()
{
    QFETCH(int, serverVersion);
    QFETCH(double, minimumLot);
    QFETCH(double, qtyPerVolume);
    QFETCH(double, minQty);
    QFETCH(double, maxQty);
    SymbolDict dict;
    JsonDocument doc(MdsFixtures::read("symbol_list_mt.json"));
    const QList<SymbolPtr> list = loadMtSymbols(doc.object(), dict, serverVersion);
    const Symbol &eur = *list.at(0);
    QCOMPARE(eur.minimumLot, minimumLot);
    QCOMPARE(eur.qtyPerVolume, qtyPerVolume);
    QCOMPARE(eur.minQty, minQty);
    QCOMPARE(eur.maxQty, maxQty);
    // The contract and lot sizes stay the same in both versions; only the volume unit changes.
    QCOMPARE(eur.contractSz, 100000.0);
    QCOMPARE(eur.lotSize, 100000.0);
}

void TstMarketRecords::mtSymbolShapes()
{
    SymbolDict dict;
    JsonDocument doc(MdsFixtures::read("symbol_list_mt.json"));
    const QList<SymbolPtr> list = loadMtSymbols(doc.object(), dict, 4);
    const Symbol &eur = *list.at(0);
    QCOMPARE(eur.secType, SecurityType::FOR);
    QCOMPARE(eur.fullName(), QStringLiteral("FOR.EURUSD"));
    QCOMPARE(eur.bid, 1.08512);
    QCOMPARE(eur.ask, 1.08519);
    QCOMPARE(eur.dec, 5);
    // For MT symbols pip equals the digits, here 5, while the own server gives EUR/USD a pip of 4
    // of its own.
    QCOMPARE(eur.pip, 5);
    QCOMPARE(eur.qtyDec, 0);
    QCOMPARE(eur.pathGroup, QStringLiteral("Majors"));
    QCOMPARE(eur.marginInitial, 1.5);
    QCOMPARE(eur.baseCCY, QStringLiteral("EUR"));
    QCOMPARE(eur.marginedCCY, QStringLiteral("EUR"));
    QCOMPARE(eur.sessions.size(), 3);
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as ends of the macro's arguments.
    QCOMPARE(eur.sessions.at(0).at(0), (MTSessionTrade{0, 5, 23, 55}));
    // A place without sessions keeps its empty list, so the sessions of the third place do not
    // slide into the second.
    QVERIFY(eur.sessions.at(1).isEmpty());
    QCOMPARE(eur.sessions.at(2).at(0), (MTSessionTrade{1, 0, 22, 0}));

    const Symbol &index = *list.at(1);
    QCOMPARE(index.secType, SecurityType::na); // type 2 is not forex
    QCOMPARE(index.dec, 5);                    // no digits
    QCOMPARE(index.pip, 5);
    // Multiplying the minimum lot by a contract size of 0 would give a unit of 0, so 1.0 is
    // expected instead.
    QCOMPARE(index.qtyPerVolume, 1.0); // contract size 0
    QCOMPARE(index.minQty, 10.0);
    QCOMPARE(index.pathGroup, QStringLiteral("Indices"));
    QCOMPARE(index.bid, 5200.0);
    QCOMPARE(index.ask, 0.0);
    QCOMPARE(index.profitMode, 2);
    // No currency completion for MT symbols.
    QCOMPARE(index.baseCCY, QString());

    const Symbol &silver = *list.at(2);
    QCOMPARE(silver.bid, 0.0); // no quote entry
    QCOMPARE(silver.pathGroup, QStringLiteral("na"));
    QCOMPARE(silver.qtyPerVolume, 50.0);
    QVERIFY(silver.sessions.isEmpty());

    // The three volume units: a request counts whole qtyPerVolume units.
    QCOMPARE(eur.toMtVolume(12345), 12);
    QCOMPARE(eur.toMtVolume(0.07 * 100000), 7);
    // 6999.999999999999 / 1000 lies just under 7 and must still count as 7, as double arithmetic
    // produces such values. A real fraction is dropped all the same: 12345 gives 12 above.
    QCOMPARE(eur.toMtVolume(6999.999999999999), 7);

    // A digits member of the wrong type fails the whole list.
    JsonDocument bad(R"({"sym":"X","digits":5.0})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, Symbol::fromMT(0, bad.object(), JsonObject(), 5));
}

void TstMarketRecords::serverInfoNative_data()
{
    QTest::addColumn<QByteArray>("cfg");
    QTest::addColumn<bool>("lots");
    // The mode is compared as an int. Rows whose reply names no mode expect 0, the same as
    // ExecutionMode::na in the first row.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tz");
    QTest::addRow("empty") << QByteArray("{}") << true << int(ExecutionMode::na) << 0;
    QTest::addRow("bool false") << QByteArray(R"({"EnableLotTrading":false})") << false << 0 << 0;
    // The flag may be a bool or an integer. Text is not converted: "false" in quotes leaves the
    // default true, as the row "text leaves true" expects.
    QTest::addRow("integer 1") << QByteArray(R"({"EnableLotTrading":1})") << true << 0 << 0;
    QTest::addRow("integer 0") << QByteArray(R"({"EnableLotTrading":0})") << false << 0 << 0;
    QTest::addRow("text leaves true") << QByteArray(R"({"EnableLotTrading":"false"})") << true << 0 << 0;
    // The mode's name is matched whatever its case, here "Ticket" and below "POSITION", and the
    // time zone may be negative.
    QTest::addRow("mode any case") << QByteArray(R"({"srvExecMode":"Ticket","srvTz":-300})") << true
                                   << int(ExecutionMode::ticket) << -300;
    QTest::addRow("mode position") << QByteArray(R"({"srvExecMode":"POSITION"})") << true
                                   << int(ExecutionMode::position) << 0;
    QTest::addRow("mode empty") << QByteArray(R"({"srvExecMode":""})") << true << int(ExecutionMode::na) << 0;
}

void TstMarketRecords::serverInfoNative()
{
    QFETCH(QByteArray, cfg);
    QFETCH(bool, lots);
    QFETCH(int, mode);
    QFETCH(int, tz);
    JsonDocument doc(cfg);
    const ServerInfo info(doc.object());
    QCOMPARE(info.enableLotTrading, lots);
    QCOMPARE(int(info.srvExecMode), mode);
    QCOMPARE(info.srvTz, tz);

    // This does not depend on the row. A real such as 1.5 is refused for srvTz and not truncated.
    JsonDocument realTz(R"({"srvTz":1.5})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, ServerInfo(realTz.object()));
}

void TstMarketRecords::serverInfoMT()
{
    JsonDocument doc(MdsFixtures::read("acct_info_mt.json"));
    const ServerInfo info = ServerInfo::fromMT(doc.object());
    QCOMPARE(info.enableLotTrading, true);
    QCOMPARE(info.srvExecMode, ExecutionMode::ticket);
    QCOMPARE(info.srvTz, 120);
    // Without a time zone in the reply the value is 0. One that is present but is text fails, as
    // the lines below check.
    QCOMPARE(ServerInfo::fromMT(JsonObject()).srvTz, 0);
    JsonDocument bad(R"({"ConCommon":{"timezone":"120"}})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, ServerInfo::fromMT(bad.object()));
}

void TstMarketRecords::accountNative()
{
    JsonDocument doc(MdsFixtures::read("acct_info_native.json"));
    const JsonObject reply = doc.object();
    const AccountInfo info(reply);
    QCOMPARE(info.login, QStringLiteral("70012"));
    QCOMPARE(info.setting.loginCate, LoginCategory::account);
    QCOMPARE(info.setting.domain, QStringLiteral("3"));
    // The optional keeps "not sent" apart from false. accountMTDefaults checks the case where
    // nothing was sent.
    QCOMPARE(info.setting.viewonly, std::optional<bool>(false));
    QCOMPARE(info.setting.settlCurrency, QStringLiteral("EUR"));
    QCOMPARE(info.setting.demo, std::optional<bool>(true));
    QCOMPARE(info.setting.margin.required, 0.01);
    QCOMPARE(info.setting.margin.liquidation, 0.2);
    QCOMPARE(info.value.numTickets, 4);
    QCOMPARE(info.value.bal, 10250.5);
    QCOMPARE(info.value.clsPL, -12.25);
    QCOMPARE(info.value.commission, -3.0);
    QCOMPARE(info.value.margin.required, 50.5);

    // A repeated login replaces the earlier entry in its place; no domain is "-1".
    QCOMPARE(info.linkedAccts.keys(), (QList<QString>{"70013", "70014", "70015"}));
    // 70013 is listed twice. The later entry supplies the domain 9, while the key keeps its first
    // place in the order checked above.
    QCOMPARE(info.linkedAccts.find(QStringLiteral("70013"))->domain, QStringLiteral("9"));
    QCOMPARE(info.linkedAccts.find(QStringLiteral("70015"))->domain, QStringLiteral("-1"));
    // The account's own domain 3 comes first, then those of the linked accounts in their order: 9
    // for 70013, 7 for 70014 and -1 for 70015.
    QCOMPARE(info.availableDomains(), (QStringList{"3", "9", "7", "-1"}));

    QCOMPARE(info.profile.sltpType, std::optional<qint64>(1));
    QCOMPARE(info.profile.language, std::optional<QString>(QStringLiteral("de_DE")));
    // This field and the next are kept as variants with the JSON type they came in: 0.8 stays a
    // number and "5" stays text.
    QCOMPARE(info.profile.alertTransparent, QVariant(0.8));
    QCOMPARE(info.profile.alertAppearSec, QVariant(QStringLiteral("5")));
    QCOMPARE(info.profile.personalPreferenceJson->value(QStringLiteral("order_confirm")),
             QVariant(QStringLiteral("1")));
    QVERIFY(!info.profile.isShowAskLine.has_value());

    // One reply feeds two records: the account is read from the whole of it and the server
    // settings from its CfgCommon object.
    const ServerInfo server(reply.object("CfgCommon"));
    QCOMPARE(server.enableLotTrading, false);
    QCOMPARE(server.srvExecMode, ExecutionMode::ticket);
    QCOMPARE(server.srvTz, 180);

    // An empty reply gives an empty login and all defaults.
    const AccountInfo empty{JsonObject()};
    QCOMPARE(empty.login, QString());
    QCOMPARE(empty.setting.settlCurrency, QStringLiteral("USD"));
    // The own domain is listed even when it is empty, so the result is a list with one empty text
    // and not an empty list.
    QVERIFY(empty.availableDomains() == QStringList{QString()});

    AccountInfo cleared = info;
    // Put in by hand so that clear has a calculated value to remove; without it the check below
    // could pass on a map that was empty from the start.
    cleared.calculated.netQtyBySecType.insert(QStringLiteral("FOR"), 1000);
    cleared.clear();
    QVERIFY(cleared.linkedAccts.isEmpty());
    QVERIFY(cleared.calculated.netQtyBySecType.isEmpty());
    QVERIFY(cleared.profile.personalPreferenceJson->isEmpty());
    // Clearing is partial: the linked accounts, the calculated values and the personal preferences
    // go, but the profile's language stays.
    QVERIFY(cleared.profile.language.has_value());
}

void TstMarketRecords::accountMT()
{
    JsonDocument doc(MdsFixtures::read("acct_info_mt.json"));
    const AccountInfo info = AccountInfo::fromMT(doc.object());
    QCOMPARE(info.login, QStringLiteral("88001234"));
    // The login is kept in two places, in the account and in its values, and both must be filled.
    QCOMPARE(info.value.login, QStringLiteral("88001234"));
    QCOMPARE(info.setting.viewonly, std::optional<bool>(false));
    // The source escapes the backslash, so the domain itself contains a single one.
    QCOMPARE(info.setting.domain, QStringLiteral("real\\standard"));
    QCOMPARE(info.setting.settlCurrency, QStringLiteral("GBP"));
    QCOMPARE(info.setting.loginCate, LoginCategory::regular);
    QCOMPARE(info.value.bal, 5000.75);
    QCOMPARE(info.value.margin.required, 120.5);
    // isInverstor is true here while viewonly is false, so the two flags are set separately and
    // one cannot stand in for the other.
    QCOMPARE(info.isInverstor, std::optional<bool>(true));
    QCOMPARE(info.profile.isTradeByLots, std::optional<bool>(false));
    QCOMPARE(info.profile.marketDepth, std::optional<QString>(QStringLiteral("5")));
    QVERIFY(info.linkedAccts.isEmpty());
}

void TstMarketRecords::accountMTDefaults()
{
    JsonDocument doc(R"({"UserInfo":{"balance":1}})");
    const AccountInfo info = AccountInfo::fromMT(doc.object());
    // A missing login becomes the text "0" for MT, whereas the own server's empty reply gives an
    // empty login.
    QCOMPARE(info.login, QStringLiteral("0"));
    QCOMPARE(info.setting.settlCurrency, QStringLiteral("USD"));
    QCOMPARE(info.setting.domain, QString());
    // Both flags stay empty when the reply does not mention them, so a caller must not read them
    // without a check or a default.
    QVERIFY(!info.setting.viewonly.has_value());
    QVERIFY(!info.isInverstor.has_value());

    // The flag arrives as the integer 1 and becomes the bool true of viewonly.
    JsonDocument readOnly(R"({"UserInfo":{"login":"77","enable_read_only":1}})");
    const AccountInfo investor = AccountInfo::fromMT(readOnly.object());
    QCOMPARE(investor.login, QStringLiteral("77"));
    QCOMPARE(investor.setting.viewonly, std::optional<bool>(true));
}

// One wrong member anywhere, even deep in a list or in the profile, makes the whole constructor
// throw, so a caller gets no half-filled account. The integer field sltpType refuses 1.0 too,
// although its value is whole.
void TstMarketRecords::accountWrongTypes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addRow("currency not text") << QByteArray(R"({"AcctSetting":{"SettlCurrency":840}})");
    QTest::addRow("viewonly not bool") << QByteArray(R"({"AcctSetting":{"viewonly":"true"}})");
    QTest::addRow("linked not list") << QByteArray(R"({"LinkedAccts":{"login":"1"}})");
    QTest::addRow("linked item not object") << QByteArray(R"({"LinkedAccts":["1"]})");
    QTest::addRow("profile not object") << QByteArray(R"({"Profile":[]})");
    QTest::addRow("profile member wrong") << QByteArray(R"({"Profile":{"chartDays":"30"}})");
    QTest::addRow("profile integer real") << QByteArray(R"({"Profile":{"sltpType":1.0}})");
    QTest::addRow("balance text") << QByteArray(R"({"AcctVal":{"bal":"100"}})");
    QTest::addRow("domain bool") << QByteArray(R"({"AcctSetting":{"domain":true}})");
}

void TstMarketRecords::accountWrongTypes()
{
    QFETCH(QByteArray, reply);
    JsonDocument doc(reply);
    QVERIFY_THROWS_EXCEPTION(WireFormatError, AccountInfo(doc.object()));
}

void TstMarketRecords::profileForms()
{
    QVERIFY(Profile(JsonObject()).toMap().isEmpty());
    QCOMPARE(Profile(JsonObject()).toString(), QByteArray("{}"));

    // The members stand here in another order than the text expected below, so the test would
    // notice if the profile merely echoed its input.
    JsonDocument doc(R"({"theme":"light","sltpType":2,"symbolListJson":{"a":1},"isTradeByLots":true})");
    const Profile profile(doc.object());
    // Present fields in the profile's own order.
    QCOMPARE(profile.toString(),
             QByteArray(R"({"sltpType":2,"isTradeByLots":true,"theme":"light","symbolListJson":{"a":1}})"));
    // The map holds the four members that were sent. Absent ones are left out and not stored as
    // empty entries.
    QCOMPARE(profile.toMap().size(), 4);
}

void TstMarketRecords::quoteNative()
{
    JsonDocument doc(
        R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.10011,"a":1.10019,"t":"20240102-03:04:05.250","high":1.2,"low":1.0,"open":1.1}})");
    // The last argument is the server's time shift. It is 600 here, and the time below still
    // equals the one in "t", because a native time is taken as UTC without a shift.
    const MarketData q = MarketData::fromL1(doc.object(), m_dict, 0, 600);
    QCOMPARE(q.type, MarketDataType::L1);
    QVERIFY(q.symbol);
    QCOMPARE(q.symbol->sym, QStringLiteral("EUR/USD"));
    QCOMPARE(q.bids.size(), 1);
    QCOMPARE(q.bids.first().p, 1.10011);
    // A level 1 quote carries no sizes, so its single entry on each side has size 0.
    QCOMPARE(q.bids.first().s, 0.0);
    QCOMPARE(q.asks.first().p, 1.10019);
    QCOMPARE(q.st(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 250), Qt::UTC));
    QCOMPARE(q.h, std::optional<double>(1.2));
    QCOMPARE(q.o, std::optional<double>(1.1));
    QVERIFY(!q.c.has_value());

    // A native quote without "t" carries the year-0 time.
    JsonDocument noTime(R"({"Q":{"s":"EUR/USD","b":1.1}})");
    QVERIFY(Util::isYearZero(MarketData::fromL1(noTime.object(), m_dict, 0, 0).st()));
}

void TstMarketRecords::quoteMTTimeShift()
{
    // The MT names have no slash, so "EURUSD" is not looked up in m_dict but in a dictionary
    // loaded from the MT list.
    SymbolDict dict;
    JsonDocument symbols(MdsFixtures::read("symbol_list_mt.json"));
    loadMtSymbols(symbols.object(), dict, 5);
    const qint64 t = 1704164645;
    JsonDocument doc(QByteArray(R"({"MT":"Q","Q":{"s":"EURUSD","b":1.0851,"a":1.0852,"t":)") +
                     QByteArray::number(t) + R"(,"day":{"h":1.09,"l":1.08,"o":1.081,"c":1.0855},"high":9})" +
                     "}");
    const MarketData q = MarketData::fromL1(doc.object(), dict, 5, 120);
    // The shift of 120 is in minutes: 120 * 60 * 1000 = 7200000 ms are taken off, so 03:04:05 on
    // the server's clock becomes 01:04:05 UTC.
    QCOMPARE(q.st().toMSecsSinceEpoch(), t * 1000 - 7200000);
    QCOMPARE(q.st().timeSpec(), Qt::UTC);
    // MT day values come from "day"; "high" is not read.
    QCOMPARE(q.h, std::optional<double>(1.09));
    QCOMPARE(q.c, std::optional<double>(1.0855));
}

// A quote for a symbol that is not listed, or a message without a quote body, is ignored: the
// record comes back without a symbol. A body that breaks the format throws. A missing time fails
// only for MT, since quoteNative accepts a native quote without one.
void TstMarketRecords::quoteIgnoredOrFailing_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<bool>("fails");
    QTest::addRow("unknown symbol ignored") << QByteArray(R"({"Q":{"s":"NOPE","b":1}})") << 0 << false;
    QTest::addRow("no inner object ignored") << QByteArray(R"({"MT":"Q"})") << 0 << false;
    QTest::addRow("missing s fails") << QByteArray(R"({"Q":{"b":1}})") << 0 << true;
    QTest::addRow("s not text fails") << QByteArray(R"({"Q":{"s":1}})") << 0 << true;
    QTest::addRow("price text fails") << QByteArray(R"({"Q":{"s":"EUR/USD","b":"1.1"}})") << 0 << true;
    QTest::addRow("native t number fails") << QByteArray(R"({"Q":{"s":"EUR/USD","t":5}})") << 0 << true;
    QTest::addRow("MT t missing fails") << QByteArray(R"({"Q":{"s":"EUR/USD","b":1.1}})") << 4 << true;
    QTest::addRow("MT t text fails") << QByteArray(R"({"Q":{"s":"EUR/USD","t":"1"}})") << 4 << true;
    QTest::addRow("Q not object fails") << QByteArray(R"({"Q":"EUR/USD"})") << 0 << true;
}

void TstMarketRecords::quoteIgnoredOrFailing()
{
    QFETCH(QByteArray, message);
    QFETCH(int, serverVersion);
    QFETCH(bool, fails);
    JsonDocument doc(message);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(WireFormatError, MarketData::fromL1(doc.object(), m_dict, serverVersion, 0));
    } else {
        // Callers tell an ignored quote by its null symbol, so that must be checked before the
        // record is used.
        QVERIFY(!MarketData::fromL1(doc.object(), m_dict, serverVersion, 0).symbol);
    }
}

void TstMarketRecords::quoteMemberRules_data()
{
    // Each member is read once, in any order; the answer is the record's
    // JSON form up to the times, or "fails".
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray eur = R"({"type":"L1","sym":"EUR/USD",)";
    // The whole numbers 2 and 4 come out as 2.0 and 4.0, since the record keeps prices as doubles.
    QTest::addRow("members in any order")
        << QByteArray(R"({"Q":{"close":4,"t":"20240102-03:04:05","a":1.3,"low":2,"s":"EUR/USD","b":1.2}})")
        << 0 << eur + R"("bid":1.2,"ask":1.3,"h":null,"l":2.0,"o":null,"c":4.0,)";
    // The second "b" has the wrong type and would throw if it were read, and the second "s" names
    // another symbol. Both must be passed over.
    QTest::addRow("first of two equal names counts")
        << QByteArray(R"({"Q":{"s":"EUR/USD","b":1.2,"b":"x","s":"GBP/USD"}})") << 0
        << eur + R"("bid":1.2,"ask":null,"h":null,"l":null,"o":null,"c":null,)";
    QTest::addRow("wrong first of two equal names fails")
        << QByteArray(R"({"Q":{"s":"EUR/USD","b":"x","b":1.2}})") << 0 << QByteArray("fails");
    // A null price counts as not sent, but a null name fails in the row after this one, because a
    // quote cannot do without its name.
    QTest::addRow("null price is absent")
        << QByteArray(R"({"Q":{"s":"EUR/USD","b":null,"a":1.3,"high":null}})") << 0
        << eur + R"("bid":null,"ask":1.3,"h":null,"l":null,"o":null,"c":null,)";
    QTest::addRow("null name fails") << QByteArray(R"({"Q":{"s":null,"b":1}})") << 0 << QByteArray("fails");
    // "b" comes first in the text and is wrong, yet nothing fails: the symbol is looked up before
    // the prices are checked, and an unknown one ends the reading.
    QTest::addRow("unknown name before a wrong price is ignored")
        << QByteArray(R"({"Q":{"b":"x","s":"NOPE"}})") << 0
        << QByteArray(
               R"({"type":"L1","sym":null,"bid":null,"ask":null,"h":null,"l":null,"o":null,"c":null,)");
    QTest::addRow("wrong day value after the time fails")
        << QByteArray(R"({"Q":{"t":"20240102-03:04:05","s":"EUR/USD","close":"1"}})") << 0
        << QByteArray("fails");
    // The day object belongs to the MT form. A native quote skips it, so even a number in its
    // place does no harm.
    QTest::addRow("native ignores day")
        << QByteArray(R"({"Q":{"s":"EUR/USD","day":5}})") << 0
        << eur + R"("bid":null,"ask":null,"h":null,"l":null,"o":null,"c":null,)";
    QTest::addRow("MT day not an object fails")
        << QByteArray(R"({"Q":{"s":"EUR/USD","t":1,"day":5}})") << 5 << QByteArray("fails");
    // "high" would throw if it were read, since it is text. In "day" the first "h" wins with 2,
    // and the null "c" counts as absent.
    QTest::addRow("MT ignores high and reads day once")
        << QByteArray(R"({"Q":{"s":"EUR/USD","t":1,"high":"x","day":{"h":2,"h":3,"c":null}}})") << 5
        << eur + R"("bid":null,"ask":null,"h":2.0,"l":null,"o":null,"c":null,)";
}

void TstMarketRecords::quoteMemberRules()
{
    QFETCH(QByteArray, message);
    QFETCH(int, serverVersion);
    QFETCH(QByteArray, expected);
    JsonDocument doc(message);
    if (expected == "fails") {
        QVERIFY_THROWS_EXCEPTION(WireFormatError, MarketData::fromL1(doc.object(), m_dict, serverVersion, 0));
        return;
    }
    const QByteArray json = MarketData::fromL1(doc.object(), m_dict, serverVersion, 0).toJson();
    // Only as much of the JSON as the row expects is compared, which leaves out the times that
    // follow the day values.
    QCOMPARE(json.left(expected.size()), expected);
}

void TstMarketRecords::depthBeyondInlineLevels()
{
    // More levels than the record holds inline, tags shared between levels.
    QByteArray levels;
    // Level i has the price 100 - i, the size i and the tag LP0, LP1 or LP2, so a lost, swapped or
    // wrongly shared level shows up in the checks below.
    for (int i = 0; i < 25; ++i) {
        levels += (i ? "," : "") + QByteArray(R"({"m":"LP)") + QByteArray::number(i % 3) + R"(","p":)" +
                  QByteArray::number(100 - i) + R"(,"s":)" + QByteArray::number(i) + "}";
    }
    // The ask names "p" twice, and the first, 101, counts. Its tag is empty and its size is
    // missing.
    JsonDocument doc(R"({"MD":{"s":"XAUUSD","b":[)" + levels + R"(],"a":[{"p":101,"p":7,"m":""}]}})");
    const MarketData depth = MarketData::fromL2(doc.object(), m_dict, 0);
    QCOMPARE(depth.bids.size(), 25);
    for (int i = 0; i < 25; ++i) {
        QCOMPARE(depth.bids.at(i).p, double(100 - i));
        QCOMPARE(depth.bids.at(i).s, double(i));
        QCOMPARE(depth.bids.at(i).m, QStringLiteral("LP%1").arg(i % 3));
    }
    QCOMPARE(depth.asks.size(), 1);
    QCOMPARE(depth.asks.first().p, 101.0);
    QVERIFY(depth.asks.first().m.isEmpty());

    // A copy, as the quote bookkeeping keeps, has the same levels.
    const MarketData kept = depth;
    QCOMPARE(kept.bids.size(), 25);
    // The last level is number 24, and 24 % 3 = 0 gives the tag LP0.
    QCOMPARE(kept.bids.last().m, QStringLiteral("LP0"));

    // The first level is good and the second has a number as its tag. The whole record must fail,
    // not just lose that level.
    JsonDocument badLevel(R"({"MD":{"s":"XAUUSD","b":[{"p":1},{"p":1,"m":5}]}})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, MarketData::fromL2(badLevel.object(), m_dict, 0));
}

void TstMarketRecords::depthBothDialects()
{
    // The message holds both "high" and "day", so the same text can be read in both dialects and
    // shows which of the two each one uses.
    JsonDocument native(
        R"({"MT":"MD","MD":{"s":"XAUUSD","t":"20240102-03:04:05","b":[{"p":2011.2,"s":5,"m":"LP1"},{"p":2011.1,"s":7.5}],"a":[{"p":2011.6,"s":2}],"high":2020,"day":{"h":1}}})");
    const MarketData n = MarketData::fromL2(native.object(), m_dict, 0);
    QCOMPARE(n.type, MarketDataType::L2);
    QCOMPARE(n.bids.size(), 2);
    QCOMPARE(n.bids.at(0).m, QStringLiteral("LP1"));
    QCOMPARE(n.bids.at(1).p, 2011.1);
    QCOMPARE(n.bids.at(1).s, 7.5);
    QCOMPARE(n.bids.at(1).m, QString());
    QCOMPARE(n.asks.size(), 1);
    QCOMPARE(n.h, std::optional<double>(2020));
    QCOMPARE(n.st(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    // MT depth: a FIX timestamp too (no shift), day values from "day".
    const MarketData m = MarketData::fromL2(native.object(), m_dict, 5);
    QCOMPARE(m.h, std::optional<double>(1));
    // fromL2 is given no time shift, and MT depth carries its time as text, unlike the number in
    // seconds of an MT level 1 quote.
    QCOMPARE(m.st(), n.st());

    JsonDocument badLevel(R"({"MD":{"s":"XAUUSD","b":[1.5]}})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, MarketData::fromL2(badLevel.object(), m_dict, 0));

    // updateOcHl copies absent values too.
    MarketData stored = m;
    // The day's high moves from 1, read in the MT way, to 2020, read in the native way from the
    // same message.
    stored.updateOcHl(n);
    QCOMPARE(stored.h, std::optional<double>(2020));
    QVERIFY(!stored.l.has_value());
}

namespace {

// A record with every level, for comparing the two readers.
QByteArray recordText(const MarketData &data)
{
    // The JSON has room for one bid and one ask, so the day values and all the levels are added
    // behind it. Seventeen digits are enough to tell any two doubles apart, so a rounding
    // difference between the readers becomes a difference in the text.
    QByteArray text = data.toJson();
    for (const std::optional<double> *day : {&data.h, &data.l, &data.o, &data.c}) {
        text += '|' + (*day ? QByteArray::number(**day, 'g', 17) : QByteArray("none"));
    }
    for (const MDEntries *side : {&data.bids, &data.asks}) {
        text += '|';
        for (const MDEntry &level : *side) {
            text += QByteArray::number(level.p, 'g', 17) + ' ' + QByteArray::number(level.s, 'g', 17) + ' ' +
                    level.m.toUtf8() + ';';
        }
    }
    return text;
}

// What the dispatcher reads of a frame through the document: one record (or
// "refused") per quote message; empty when the frame is no quote frame.
QStringList documentRecords(const QByteArray &frame, const SymbolDict &dict, int serverVersion)
{
    // Serves as the reference for quoteFrameReaderAgreesWithTheDocument: its list must equal the
    // one made from the reader's messages.
    QStringList records;
    std::optional<JsonDocument> doc;
    try {
        doc.emplace(frame);
    } catch (const WireFormatError &) {
        return {QStringLiteral("refused")};
    }
    // The exception is caught per message, so a bad body in a batch becomes "refused" in its place
    // and the messages after it are still read.
    const auto readOne = [&](const JsonObject &message) {
        try {
            const QString type = message.optText("MT").value_or(QString());
            // A type other than "MD", or none, is read as a level 1 quote. A missing body is
            // passed on as an empty value and left to the record's own reading.
            const MarketData data = type == QStringLiteral("MD")
                                        ? MarketData::fromL2Value(message.value("MD").value_or(JsonValue()),
                                                                  dict, serverVersion, 0)
                                        : MarketData::fromL1Value(message.value("Q").value_or(JsonValue()),
                                                                  dict, serverVersion, 120, 0);
            records << QString::fromUtf8(recordText(data));
        } catch (const WireFormatError &) {
            records << QStringLiteral("refused");
        }
    };
    const JsonObject root = doc->object();
    if (root.optText("MT") == QStringLiteral("MsgAry")) {
        for (const JsonValue element : root.array("MsgAry")) {
            readOne(element.toObject());
        }
    } else {
        readOne(root);
    }
    return records;
}

} // namespace

void TstMarketRecords::quoteFrameReaderAgreesWithTheDocument_data()
{
    // The reader takes the quote frames it is sure of, with the records the
    // document gives; everything else it leaves to the document path.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<bool>("taken");
    // These four bodies are used again below: alone, joined into a batch, and cut short or
    // extended for the frames that must be turned down.
    const QByteArray l1 =
        R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.10011,"a":1.10019,"t":"20240102-03:04:05.250",)"
        R"("high":1.2,"low":1.0,"open":1.1,"close":1.15}})";
    const QByteArray l1Mt =
        R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.0851,"a":1.0852,"t":1704164645,"day":{"h":1.09,"l":1.08,"o":1.081,"c":1.0855}}})";
    const QByteArray l2 = R"({"MD":{"a":[{"m":"SIM","p":2011.6,"s":2}],"b":[{"m":"LP1","p":2011.2,"s":5},)"
                          R"({"p":2011.1,"s":7.5}],"close":1,"high":2020,"low":3,"open":4,"s":"XAUUSD",)"
                          R"("t":"20240102-03:04:05"},"MT":"MD"})";
    const QByteArray l2Mt = R"({"MT":"MD","lastMsg":true,"MD":{"s":"XAUUSD","t":"20240102-03:04:05",)"
                            R"("b":[{"p":2011.2,"s":5,"m":"LP1"}],"a":[],"day":{"h":1,"c":null}}})";
    QTest::addRow("level 1") << l1 << 0 << true;
    QTest::addRow("level 1 MT") << l1Mt << 5 << true;
    // The body stands before "MT" here, so the reader meets the quote before it is told the type.
    QTest::addRow("level 2, members sorted") << l2 << 0 << true;
    QTest::addRow("level 2 MT, last message") << l2Mt << 5 << true;
    QTest::addRow("batch of both") << R"({"MT":"MsgAry","MsgAry":[)" + l1 + "," + l2 + "]}" << 0 << true;
    QTest::addRow("blanks everywhere")
        << QByteArray(" {\n\"MT\" : \"Q\" ,\t\"Q\" : { \"s\" : \"XAUUSD\" , \"b\" : 2011.5 } } \r\n") << 0
        << true;
    // A symbol that is not listed does not make the reader turn the frame down. It gives a record
    // without a symbol, just as the document does.
    QTest::addRow("unknown symbol") << QByteArray(R"({"MT":"Q","Q":{"s":"NOPE","b":1}})") << 0 << true;
    // Unknown members inside the body are skipped, even nested ones, and so is the "day" text,
    // since native quotes do not use it.
    QTest::addRow("extra members skipped")
        << QByteArray(R"({"MT":"Q","seq":1,"Q":{"s":"EUR/USD","z":{"y":[true,false]},"b":1,"day":"x"}})") << 0
        << true;
    // An extra number beside the body is accepted in the row above, but an array there sends the
    // frame to the document path.
    QTest::addRow("container beside the body")
        << QByteArray(R"({"MT":"Q","seq":[1],"Q":{"s":"EUR/USD","b":1}})") << 0 << false;
    QTest::addRow("first of two names, later of another type")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.2,"b":"x","s":"GBP/USD"}})") << 0 << true;
    QTest::addRow("null price and level members")
        << QByteArray(R"({"MT":"MD","MD":{"s":"XAUUSD","b":[{"p":null,"s":null,"m":null}],"a":null}})") << 0
        << true;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the readers must round it
    // alike. The integer -0 and the real -0.0 are both given because they may be read in different
    // ways.
    QTest::addRow("numbers: exponent, negative zero, integer")
        << QByteArray(
               R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.5e-3,"a":-0,"high":-0.0,"low":9007199254740993}})")
        << 0 << true;
    // 1e22 is the largest power of ten that a double holds exactly and 1e23 is the first it does
    // not. A shortcut that multiplies by exact powers works for the one and can be off in the last
    // bit for the other.
    QTest::addRow("numbers: many digits, exponents at and past exact powers")
        << QByteArray(
               R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.2345678901234567890123,"a":9007199254740993.5,)"
               R"("high":1e22,"low":1e23,"open":0.000000000000000000000000123,"close":-123456789012345678}})")
        << 0 << true;
    // 9007199254740993.0 lies exactly between two doubles, and the tie goes to the even one,
    // 9007199254740992. The 20 digits of "high" are more than a signed 64-bit integer can hold.
    QTest::addRow("numbers: rounding halfway, long integer part, upper-case exponent")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":9007199254740993.0,"a":1.0000000000000002220446,)"
                      R"("high":12345678901234567890e-10,"low":2.5E-3,"open":-0.0,"close":4.0e+2}})")
        << 0 << true;
    // These are the largest finite double and the smallest one above zero; neither may turn into
    // infinity or 0.
    QTest::addRow("number next to the double limits")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.7976931348623157e308,"a":4.9e-324}})") << 0
        << true;

    // Left to the document path.
    QTest::addRow("truncated") << l1.left(l1.size() - 3) << 0 << false;
    // The first element is whole and would be taken on its own, but the batch has no end, so the
    // reader must give up what it has read so far.
    QTest::addRow("truncated batch") << R"({"MT":"MsgAry","MsgAry":[)" + l1 + "," << 0 << false;
    QTest::addRow("trailing text") << l1 + "x" << 0 << false;
    // A frame the document would refuse is not refused by the reader itself. It only reports that
    // it did not take it, and the document path decides on the failure.
    QTest::addRow("price as text") << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":"1.1"}})") << 0 << false;
    QTest::addRow("native time as number")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","t":5}})") << 0 << false;
    QTest::addRow("MT time missing") << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":1.1}})") << 5 << false;
    QTest::addRow("name missing") << QByteArray(R"({"MT":"Q","Q":{"b":1}})") << 0 << false;
    QTest::addRow("name null") << QByteArray(R"({"MT":"Q","Q":{"s":null,"b":1}})") << 0 << false;
    QTest::addRow("MT day not an object")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","t":1,"day":5}})") << 5 << false;
    QTest::addRow("level not an object")
        << QByteArray(R"({"MT":"MD","MD":{"s":"XAUUSD","b":[1.5]}})") << 0 << false;
    QTest::addRow("level tag a number")
        << QByteArray(R"({"MT":"MD","MD":{"s":"XAUUSD","b":[{"p":1,"m":5}]}})") << 0 << false;
    // This is 2^64 - 1. It would fit an unsigned 64-bit integer but not a signed one, whose
    // largest value is 9223372036854775807.
    QTest::addRow("integer past 64 bits")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":18446744073709551615}})") << 0 << false;
    // The largest double is about 1.8e308, so 1e400 has no finite value to store.
    QTest::addRow("number past doubles")
        << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":1e400}})") << 0 << false;
    // JSON does not allow a number to start with a needless zero, so the frame is not valid and
    // the reader must not quietly read 1.1.
    QTest::addRow("leading zero") << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","b":01.1}})") << 0 << false;
    QTest::addRow("escaped name") << QByteArray(R"({"MT":"Q","Q":{"s":"EUR\/USD","b":1}})") << 0 << false;
    QTest::addRow("escaped key") << QByteArray(R"({"MT":"Q","Q":{"\u0073":"EUR/USD","b":1}})") << 0 << false;
    // The two bytes c3 a9 are é in UTF-8. They are written as escapes in an ordinary string
    // because a raw string would not turn them into bytes.
    QTest::addRow("non-ASCII name") << QByteArray("{\"MT\":\"Q\",\"Q\":{\"s\":\"EUR\xc3\xa9\",\"b\":1}}") << 0
                                    << false;
    QTest::addRow("bad time") << QByteArray(R"({"MT":"Q","Q":{"s":"EUR/USD","t":"2024AB02-03:04:05"}})") << 0
                              << false;
    // The quote body is fine by itself, but an error member beside it means the frame needs more
    // than a quote reader.
    QTest::addRow("error member") << QByteArray(R"({"MT":"Q","ErrInfo":{"code":1},"Q":{"s":"EUR/USD"}})") << 0
                                  << false;
    QTest::addRow("type and body differ") << QByteArray(R"({"MT":"MD","Q":{"s":"EUR/USD"}})") << 0 << false;
    QTest::addRow("no type") << QByteArray(R"({"Q":{"s":"EUR/USD","b":1}})") << 0 << false;
    QTest::addRow("other message") << QByteArray(R"({"MT":"pong"})") << 0 << false;
    // One element of another kind sends the whole batch to the document path, so a batch is not
    // split between the two readers.
    QTest::addRow("batch with another message")
        << R"({"MT":"MsgAry","MsgAry":[)" + l1 + R"(,{"MT":"pong"}]})" << 0 << false;
    QTest::addRow("batch with a text element")
        << R"({"MT":"MsgAry","MsgAry":[)" + l1 + R"(,"{}"]})" << 0 << false;
    QTest::addRow("lastMsg not a flag")
        << QByteArray(R"({"MT":"Q","lastMsg":1,"Q":{"s":"EUR/USD"}})") << 0 << false;
}

void TstMarketRecords::quoteFrameReaderAgreesWithTheDocument()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, serverVersion);
    QFETCH(bool, taken);
    QuoteFrameReader reader;
    const bool read =
        reader.read(std::string_view(frame.constData(), size_t(frame.size())), m_dict, serverVersion, 120);
    QCOMPARE(read, taken);
    if (!read) {
        // Whatever the reader had collected before it gave up must be gone, or a caller could
        // handle the first quotes of a batch twice.
        QCOMPARE(reader.size(), size_t(0));
        return;
    }
    QStringList records;
    for (size_t i = 0; i < reader.size(); ++i) {
        QuoteFrameReader::Message &message = reader.message(i);
        // The depth flag and the record's own type say the same thing in two places and must not
        // drift apart.
        QCOMPARE(message.depth, message.data.type == MarketDataType::L2);
        records << QString::fromUtf8(recordText(message.data));
    }
    // Comparing the lists checks the number and the order of the messages as well as their
    // contents.
    QCOMPARE(records, documentRecords(frame, m_dict, serverVersion));
    // A batch's elements keep their own text for a failure's log line.
    if (reader.batch()) {
        // The text is a view with a length of its own, so it is copied with that length. The check
        // on message 1 needs a batch of at least two, which the only batch taken above has.
        QVERIFY(QByteArray(reader.message(0).text.data(), qsizetype(reader.message(0).text.size()))
                    .startsWith("{"));
        QVERIFY(frame.contains(
            QByteArray(reader.message(1).text.data(), qsizetype(reader.message(1).text.size()))));
    }
}

void TstMarketRecords::quotesFindTheirRecordInEitherDictionary_data()
{
    // Symbols of 0, 2, 3 and 5 digits, listed by the own server (digits and
    // pips apart) and by the MT gateway (pips are the digits, time in seconds).
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("pip");
    QTest::addColumn<QByteArray>("bid");
    QTest::addColumn<double>("price");
    // The bid is given twice: as text, to go into the frame letter for letter, and as a number, to
    // compare with the price that was read.
    struct Row
    {
        const char *native;
        const char *mt;
        int digits;
        int nativePip;
        const char *bid;
        double price;
    };
    for (const Row &row :
         {Row{"JP225", "JP225", 0, 0, "38125", 38125}, Row{"XAUUSD", "XAUUSD", 2, 1, "2011.57", 2011.57},
          Row{"USD/JPY", "USDJPY", 3, 2, "151.123", 151.123},
          Row{"EUR/USD", "EURUSD", 5, 4, "1.08512", 1.08512}}) {
        // addRow formats its name like printf, so each row carries its digits and shows which case
        // failed.
        QTest::addRow("own server, %d digits", row.digits)
            << 0 << QByteArray(row.native) << row.digits << row.nativePip << QByteArray(row.bid) << row.price;
        // On the MT side the expected pip is the digits themselves. EURUSD gets 5 here, where
        // EUR/USD of the own server has 4.
        QTest::addRow("MT gateway, %d digits", row.digits)
            << 5 << QByteArray(row.mt) << row.digits << row.digits << QByteArray(row.bid) << row.price;
    }
}

void TstMarketRecords::quotesFindTheirRecordInEitherDictionary()
{
    QFETCH(int, serverVersion);
    QFETCH(QByteArray, name);
    QFETCH(int, digits);
    QFETCH(int, pip);
    QFETCH(QByteArray, bid);
    QFETCH(double, price);
    // Each name at another place in its list, after a symbol of another kind.
    const QList<QByteArray> names{"JP225", "XAUUSD", "USD/JPY", "EUR/USD",
                                  "JP225", "XAUUSD", "USDJPY",  "EURUSD"};
    // Runs parallel to the names: places 0 to 3 are the own server's list and places 4 to 7 the MT
    // list, so both lists must be changed together.
    const QList<int> listedDigits{0, 2, 3, 5, 0, 2, 3, 5};
    QByteArray list = serverVersion ? R"({"ConSymbolAry":[)" : R"({"CfgSymAry":[)";
    for (qsizetype i = serverVersion ? 4 : 0; i < (serverVersion ? 8 : 4); ++i) {
        const QByteArray d = QByteArray::number(listedDigits[i]);
        // The list still ends in "[" only before its first entry, so that one gets no comma. The
        // native pip is one less than the digits but not below 0, which keeps JP225 at 0 and not
        // -1.
        list += (list.endsWith('[') ? "" : ",") +
                (serverVersion
                     ? R"({"sym":")" + names[i] + R"(","digits":)" + d + R"(,"contract_size":100,"type":0})"
                     : R"({"sym":")" + names[i] + R"(","secType":3,"dec":)" + d + R"(,"pip":)" +
                           QByteArray::number(std::max(0, listedDigits[i] - 1)) + "}");
    }
    list += R"(],"SymbolsQuote":{}})";
    SymbolDict dict;
    JsonDocument listDoc(list);
    const QList<SymbolPtr> symbols = serverVersion ? loadMtSymbols(listDoc.object(), dict, serverVersion)
                                                   : loadNativeSymbols(listDoc.object(), dict);
    // The quotes are part of the native value, because its time is JSON text, while the MT time is
    // a bare number of seconds.
    const QByteArray time =
        serverVersion ? QByteArray("1704164645") : QByteArray(R"("20240102-03:04:05.250")");
    const QByteArray frame =
        R"({"MT":"Q","Q":{"s":")" + name + R"(","b":)" + bid + R"(,"a":)" + bid + R"(,"t":)" + time + "}}";

    QuoteFrameReader reader;
    QVERIFY(reader.read(std::string_view(frame.constData(), size_t(frame.size())), dict, serverVersion, 0));
    JsonDocument doc(frame);
    const MarketData byDocument = MarketData::fromL1(doc.object(), dict, serverVersion, 0, 0);
    // Both readers' records go through the same checks. The cast is there because a braced list
    // needs all its elements to be of one type, and the reader hands out a non-const message.
    for (const MarketData *record : {static_cast<const MarketData *>(&reader.message(0).data), &byDocument}) {
        QVERIFY(record->symbol);
        // The dictionary's own record, at its place in the list.
        QCOMPARE(record->symbol.get(), symbols.at(record->symbol->index).get());
        QCOMPARE(record->symbol->sym, QString::fromLatin1(name));
        QCOMPARE(record->symbol->dec, digits);
        QCOMPARE(record->symbol->pip, pip);
        QCOMPARE(record->bids.first().p, price);
        QCOMPARE(record->asks.first().p, price);
    }
    // The checks above cover the symbol and the first prices; this one also compares the time and
    // the rest of the record.
    QCOMPARE(recordText(reader.message(0).data), recordText(byDocument));
}

void TstMarketRecords::priceDirection()
{
    // Applying a price writes to the symbol's record in the dictionary, so this test uses its own
    // and leaves m_dict alone. The pointer eur refers to that record, which is why the effects of
    // each call show in it.
    SymbolDict dict;
    JsonDocument symbols(R"({"CfgSymAry":[{"sym":"EUR/USD","secType":3,"bodBid":1.1,"bodAsk":1.1002}]})");
    loadNativeSymbols(symbols.object(), dict);
    const SymbolPtr eur = dict.findSymByName(QStringLiteral("EUR/USD"));
    const auto apply = [&dict](const char *json) {
        JsonDocument doc(json);
        MarketData::fromL1(doc.object(), dict, 0, 0).applyPriceDirection();
    };

    // The first comparison is with the bid of 1.1 from the list, so 1.09 counts as a fall.
    apply(R"({"Q":{"s":"EUR/USD","b":1.09}})");
    QCOMPARE(eur->bid, 1.09);
    QCOMPARE(eur->bidChange, SymbolQuoteChangeType::down);
    QCOMPARE(eur->askChange, SymbolQuoteChangeType::none); // only "b": the ask stays
    QCOMPARE(eur->ask, 1.1002);

    apply(R"({"Q":{"s":"EUR/USD","b":1.09,"a":1.1003}})");
    QCOMPARE(eur->bidChange, SymbolQuoteChangeType::down); // equal bid keeps the direction
    QCOMPARE(eur->askChange, SymbolQuoteChangeType::up);

    // The ask falls from 1.1003 to 1.1001 while the zero bid is passed over, so the two sides are
    // handled independently. The bid keeps both its price and its direction.
    apply(R"({"Q":{"s":"EUR/USD","b":0,"a":1.1001}})");
    QCOMPARE(eur->bid, 1.09); // a bid of 0 changes nothing
    QCOMPARE(eur->bidChange, SymbolQuoteChangeType::down);
    QCOMPARE(eur->askChange, SymbolQuoteChangeType::down);

    // Depth moves the price as well: the first bid level, 1.0905, is above the kept 1.09, so the
    // direction turns to up. The ask side is empty.
    JsonDocument depth(R"({"MD":{"s":"EUR/USD","b":[{"p":1.0905}],"a":[]}})");
    MarketData::fromL2(depth.object(), dict, 0).applyPriceDirection();
    QCOMPARE(eur->bid, 1.0905);
    QCOMPARE(eur->bidChange, SymbolQuoteChangeType::up);
}

void TstMarketRecords::marketDataJson()
{
    // A record that was not read from a message must still give valid JSON, with null for every
    // value it lacks.
    MarketData empty;
    const QByteArray json = empty.toJson();
    const QByteArray head =
        R"({"type":"na","sym":null,"bid":null,"ask":null,"h":null,"l":null,"o":null,"c":null,"st":")";
    QVERIFY(json.startsWith(head));
    JsonDocument doc(R"({"Q":{"s":"EUR/USD","b":1.5,"t":"20240102-03:04:05"}})");
    JsonDocument back(MarketData::fromL1(doc.object(), m_dict, 0, 0).toJson());
    QCOMPARE(back.object().text("sym"), QStringLiteral("EUR/USD"));
    QCOMPARE(back.object().number("bid"), 1.5);
    // The JSON does contain "ask", but as null, and has() counts a null member as absent.
    QVERIFY(!back.object().has("ask"));
    // The time goes out in ISO form with milliseconds and a Z for UTC, not in the form it came in.
    QCOMPARE(back.object().text("st"), QStringLiteral("2024-01-02T03:04:05.000Z"));
}

QTEST_GUILESS_MAIN(TstMarketRecords)
#include "tst_market_records.moc"
