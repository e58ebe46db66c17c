// The texts the program hands to the chart page and reads back: the page
// address, the script calls' literals, the line records of orders and
// tickets (both directions), and the configuration's codes and lengths.
#include "chart_test_support.h"

#include "app/global/app_configs.h"
#include "business/chart/chart_config.h"
#include "business/chart/chart_page_script.h"
#include "business/chart/chart_page_url.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/chart_panel_books.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/util/wire_format_error.h"

#include <QUrlQuery>
#include <QtTest>

#include <optional>

namespace {

// The lot size defaults to 0 because only a test that shows sizes in lots needs one; the order
// tests pass just a name and the number of decimals that prices are rounded to.
SymbolPtr symbol(const QString &name, int digits, double lotSize = 0)
{
    auto made = std::make_shared<Symbol>();
    made->sym = name;
    made->dec = digits;
    made->lotSize = lotSize;
    return made;
}

// For looking up values by name only. A QVariantMap sorts its keys, so the order in which the
// members were written is lost here; keysInOrder checks that.
QVariantMap parsed(const QByteArray &json)
{
    return JsonDocument(json).object().toVariantMap();
}

// Walks the object member by member, so the list shows the order in the text. Each key arrives as
// a view with a length and no promised terminator, hence the copy made with an explicit size.
QStringList keysInOrder(const QByteArray &json)
{
    QStringList keys;
    JsonDocument(json).object().forEachMember([&keys](std::string_view key, const JsonValue &) {
        keys << QString::fromUtf8(key.data(), key.size());
    });
    return keys;
}

} // namespace

// Calls the address, script and record builders directly, with no page running. QtTest takes a
// slot ending in _data as the source of rows for the slot of the same name without that ending, so
// the two must be renamed together.
class TestChartProtocol : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // A preferences store never opened (nothing here is kept) and the
    // signed-in state the account's preferences belong to.
    SpUtils m_store;
    // Built from m_store, so it has to stay declared after it: members are initialised in the
    // order of declaration and destroyed in reverse.
    Session m_session{m_store};

    // The account's preferences the chart's lines read, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;

private Q_SLOTS:
    // QtTest calls this before every test function and again before every data row. The emplace
    // destroys the previous object first, so a setTradeByLot from one test is not carried in this
    // object into the next.
    void init() { m_accountSettings.emplace(m_configs, m_session); }

    void pageUrlCarriesEverySetting_data();
    void pageUrlCarriesEverySetting();
    void pageUrlValuesStayData();
    void pageUrlKeepsTheServersTokenPath();
    void pageUrlPassesOnlyHttpsStorage_data();
    void pageUrlPassesOnlyHttpsStorage();
    void scriptLiteralsCannotEndTheCall_data();
    void scriptLiteralsCannotEndTheCall();
    void scriptForms();
    void seriesStyleCodes();
    void intervalLengths();
    void orderLines_data();
    void orderLines();
    void ticketLines();
    void lineRecordsFromPageMessages();
    void lineRecordFromPageMessageNeedsTextId();
};

// Each row gives the whole query as "key=value" texts in the order the page address must carry
// them. The lists are compared as a whole, so a missing, extra or moved item fails the row.
void TestChartProtocol::pageUrlCarriesEverySetting_data()
{
    QTest::addColumn<bool>("bigChart");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("big chart") << true << int(MultiLanguage::enUS)
                               << QStringList{"lang=en_US",
                                              "theme=light",
                                              "timezone=-240",
                                              "btn_mode=bottom",
                                              "interval=5",
                                              "date_range=1d",
                                              "chart_type=2",
                                              "charts_storage_url=https://charts.example.com/settings",
                                              "client_id=trade.example.com:18443",
                                              "user_id=10001"};
    // Besides the language fallback, a small chart differs in three places: btn_mode is top
    // instead of bottom, and disabled_features and hideTool appear between btn_mode and interval.
    // The big chart's row proves that those two are left out there.
    QTest::addRow("small chart, zhHK reads zh_TW")
        << false << int(MultiLanguage::zhHK)
        << QStringList{"lang=zh_TW",
                       "theme=light",
                       "timezone=-240",
                       "btn_mode=top",
                       "disabled_features=legend_widget",
                       "hideTool=1",
                       "interval=5",
                       "date_range=1d",
                       "chart_type=2",
                       "charts_storage_url=https://charts.example.com/settings",
                       "client_id=trade.example.com:18443",
                       "user_id=10001"};
}

// Fills every input with a value that can be recognised in the query. The series style goes out as
// its number, so line becomes chart_type=2, the same code seriesStyleCodes expects, and the time
// zone of -240 passes through with its sign.
void TestChartProtocol::pageUrlCarriesEverySetting()
{
    QFETCH(bool, bigChart);
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    ChartPageUrl page;
    page.serverUrl = QStringLiteral("http://127.0.0.1:40123");
    page.config.language = MultiLanguage::fromIndex(language);
    page.config.theme = QStringLiteral("light");
    page.config.timeZone = -240;
    page.config.interval = QStringLiteral("5");
    page.config.dateRange = QStringLiteral("1d");
    page.config.seriesStyle = ChartSeriesStyle::line;
    page.bigChart = bigChart;
    page.storageUrl = QStringLiteral("https://charts.example.com/settings");
    page.clientId = QStringLiteral("trade.example.com:18443");
    page.userId = QStringLiteral("10001");
    const QUrl url = page.build();
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url.port(), 40123);
    // The server address here has no path, and build must not add one, not even a slash.
    QCOMPARE(url.path(), QString());
    QStringList items;
    // Decoding fully lets the rows be written as plain text, such as the colon and slashes of the
    // storage address. The list is returned by value, so the loop does not depend on the temporary
    // query object.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        items << key + u'=' + value;
    }
    QCOMPARE(items, expected);
}

void TestChartProtocol::pageUrlValuesStayData()
{
    ChartPageUrl page;
    page.serverUrl = QStringLiteral("http://127.0.0.1:40123");
    // If the ampersand went out raw, the value would end at "1" and a second theme item would
    // follow. The count of theme items below would then be 2 instead of 1.
    page.config.interval = QStringLiteral("1&theme=x");
    page.userId = QStringLiteral("a+b c#d%e=f");
    page.clientId = QStringLiteral("host?x=1");
    const QUrl url = page.build();
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // A raw # would start the fragment and cut off the rest of the query. The check covers the
    // entire address, so it holds for every value put into it, not only for user_id.
    QVERIFY2(!encoded.contains(u'#') && !encoded.contains(u'+') && !encoded.contains(u' '),
             qPrintable(encoded));
    const QUrlQuery query(url);
    QCOMPARE(query.allQueryItemValues(QStringLiteral("theme"), QUrl::FullyDecoded).size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("interval"), QUrl::FullyDecoded),
             QStringLiteral("1&theme=x"));
    QCOMPARE(query.queryItemValue(QStringLiteral("user_id"), QUrl::FullyDecoded),
             QStringLiteral("a+b c#d%e=f"));
    QCOMPARE(query.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded),
             QStringLiteral("host?x=1"));
    // What the page reads from location.search: "+" must not turn into a blank there.
    QVERIFY(encoded.contains(QStringLiteral("user_id=a%2Bb%20c%23d%25e%3Df")));
}

// The chart server serves its files only under its token: the page's address
// keeps the path the server gave, or the page would load nothing.
void TestChartProtocol::pageUrlKeepsTheServersTokenPath()
{
    ChartPageUrl page;
    // The slash at the end matters. Resolving a relative name replaces whatever follows the last
    // slash, so without it chart_page.js would take the place of the token instead of landing
    // below it.
    page.serverUrl = QStringLiteral("http://127.0.0.1:40123/0f1e2d3c4b5a69788796a5b4c3d2e1f0/");
    page.config.interval = QStringLiteral("5");
    const QUrl url = page.build();
    QCOMPARE(url.path(), QStringLiteral("/0f1e2d3c4b5a69788796a5b4c3d2e1f0/"));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("interval")), QStringLiteral("5"));
    // The page's own files resolve under the token.
    QCOMPARE(url.resolved(QUrl(QStringLiteral("chart_page.js"))).path(),
             QStringLiteral("/0f1e2d3c4b5a69788796a5b4c3d2e1f0/chart_page.js"));
}

// An empty second column means that the address is withheld from the page. The bare literals fit
// the QString columns because QtTest's stream operator turns a const char pointer into a QString.
void TestChartProtocol::pageUrlPassesOnlyHttpsStorage_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("passed");
    QTest::addRow("https") << "https://cs.example.com/settings"
                           << "https://cs.example.com/settings";
    QTest::addRow("http") << "http://cs.example.com/settings"
                          << "";
    QTest::addRow("script scheme") << "javascript:alert(1)"
                                   << "";
    QTest::addRow("bare host") << "cs.example.com"
                               << "";
    // The scheme is right but there is no host, so a check of the scheme alone would let this row
    // through and fail it.
    QTest::addRow("https without host") << "https:///settings"
                                        << "";
    QTest::addRow("none") << ""
                          << "";
}

// queryItemValue answers with an empty text for an item that is absent, so the rows with nothing
// passed need no case of their own.
void TestChartProtocol::pageUrlPassesOnlyHttpsStorage()
{
    QFETCH(QString, storage);
    QFETCH(QString, passed);
    ChartPageUrl page;
    page.serverUrl = QStringLiteral("http://127.0.0.1:1");
    page.storageUrl = storage;
    QCOMPARE(QUrlQuery(page.build()).queryItemValue(QStringLiteral("charts_storage_url"), QUrl::FullyDecoded),
             passed);
}

// Each argument holds something that would end or alter a string literal if it were pasted in raw.
// Both quote styles are tried, so the test does not depend on which one the script uses.
void TestChartProtocol::scriptLiteralsCannotEndTheCall_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addRow("single quote") << QStringLiteral("');alert(1);('");
    QTest::addRow("double quote") << QStringLiteral("\");alert(1);(\"");
    // JavaScript reads a backslash followed by a quote as the quote alone. If the backslash were
    // not escaped itself, the argument would come back without it.
    QTest::addRow("backslash") << QStringLiteral("a\\');alert(1)//");
    QTest::addRow("line feed and tab") << QStringLiteral("a\nb\tc\r");
    QTest::addRow("line separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::addRow("script end tag") << QStringLiteral("</script><script>alert(1)</script>");
    // Text outside ASCII has to come back unchanged too, whether the script carries it raw or
    // escaped.
    QTest::addRow("arabic and cjk") << QStringLiteral("\u0627\u0644\u0630\u0647\u0628 \u9ec4\u91d1");
}

// Makes a round trip: guarded writes the call, PageCall reads it back, and the argument must
// return exactly as it went in.
void TestChartProtocol::scriptLiteralsCannotEndTheCall()
{
    QFETCH(QString, argument);
    const QString script = ChartPageScript::guarded(QStringLiteral("switchSymbol"), argument);
    // No raw line terminator may reach the script text.
    for (const QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)}) {
        QVERIFY(!script.contains(c));
    }
    // The optional is checked before it is used, and the script is printed when it cannot be read.
    // Comparing the whole argument list also catches an argument that was split in two.
    const std::optional<PageCall> call = PageCall::parse(script);
    QVERIFY2(call, qPrintable(script));
    QCOMPARE(call->function, QStringLiteral("switchSymbol"));
    QCOMPARE(call->arguments, QStringList{argument});
}

// Pins the exact text of both forms. The guarded one tests for the function first, so a call to a
// function the page does not have does nothing, while the unguarded one would raise an error in
// the page. Arguments are sent as quoted strings, even "0", and several are joined by a comma and
// a blank.
void TestChartProtocol::scriptForms()
{
    QCOMPARE(ChartPageScript::guarded(QStringLiteral("resetHistory"), QStringLiteral("0")),
             QStringLiteral("if (typeof window.resetHistory === 'function') {window.resetHistory(\"0\");}"));
    QCOMPARE(ChartPageScript::unguarded(QStringLiteral("removeAllTicketLines"), QStringLiteral("0")),
             QStringLiteral("window.removeAllTicketLines(\"0\")"));
    QCOMPARE(ChartPageScript::guarded(QStringLiteral("changeElementVisible"),
                                      QStringList{QStringLiteral(".stub"), QStringLiteral("off")}),
             QStringLiteral("if (typeof window.changeElementVisible === 'function') "
                            "{window.changeElementVisible(\".stub\", \"off\");}"));
}

// Candles is missing from the table on purpose: its number is taken from code() further down, so
// the test fixes only that it converts back to candles.
void TestChartProtocol::seriesStyleCodes()
{
    const QList<std::pair<ChartSeriesStyle, int>> named{
        {ChartSeriesStyle::bars, 0},          {ChartSeriesStyle::line, 2},
        {ChartSeriesStyle::area, 3},          {ChartSeriesStyle::heikinAshi, 8},
        {ChartSeriesStyle::hollowCandles, 9}, {ChartSeriesStyle::baseline, 10}};
    // Both directions are checked, since a code written for one style and read as another would
    // change the chart without any error.
    for (const auto &[style, code] : named) {
        QCOMPARE(ChartSeriesStyles::code(style), code);
        QCOMPARE(ChartSeriesStyles::fromCode(code), style);
    }
    // Candles has a code of its own, and every other code reads as candles.
    const int candles = ChartSeriesStyles::code(ChartSeriesStyle::candles);
    QCOMPARE(ChartSeriesStyles::fromCode(candles), ChartSeriesStyle::candles);
    // These values lie below, between and above the codes in the table, so an unknown number from
    // outside ends as a style that can be drawn.
    for (const qint64 other : {-1LL, 1LL, 4LL, 7LL, 11LL, 1000LL}) {
        QCOMPARE(ChartSeriesStyles::fromCode(other), ChartSeriesStyle::candles);
    }
}

// Plain numbers are minutes, so "240" is 240 times 60,000, or 14,400,000 milliseconds. "1M" is 21
// times the length of "1D". An interval that is not in the table gives 0, which a caller must rule
// out before dividing by it. Case counts: "1D" is a day, but "1d", used elsewhere as a date range,
// gives 0.
void TestChartProtocol::intervalLengths()
{
    const QList<std::pair<QString, qint64>> table{{"1", 60'000},
                                                  {"5", 300'000},
                                                  {"15", 900'000},
                                                  {"30", 1'800'000},
                                                  {"60", 3'600'000},
                                                  {"240", 14'400'000},
                                                  {"1D", 86'400'000},
                                                  {"1W", 604'800'000},
                                                  {"1M", 1'814'400'000},
                                                  {"2", 0},
                                                  {"", 0},
                                                  {"1d", 0}};
    for (const auto &[interval, length] : table) {
        QCOMPARE(ChartConfig::intervalToMilliseconds(interval), length);
    }
    // Interval and days start at values other than those expected after the reset, so the
    // comparisons cannot pass on untouched fields. The reset touches the history settings only;
    // series style and theme must survive it.
    ChartConfig config;
    config.interval = QStringLiteral("240");
    config.days = 9;
    config.seriesStyle = ChartSeriesStyle::area;
    config.theme = QStringLiteral("light");
    config.resetHistorySettings();
    QCOMPARE(config.interval, QStringLiteral("1"));
    QCOMPARE(config.days, 3);
    QCOMPARE(config.dateRange, QStringLiteral("1h"));
    QCOMPARE(config.seriesStyle, ChartSeriesStyle::area);
    QCOMPARE(config.theme, QStringLiteral("light"));
}

// The prices follow from the order built in the test: 1.1234567 rounds to 1.12346 with 5 decimals
// and to 1.123457 with 6, and the stop price 1.0987654 rounds to 1.09877.
void TestChartProtocol::orderLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withSymbol");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("digit");
    QTest::addRow("limit order at its price") << int(OrderType::limit) << true << 1.12346 << 5;
    QTest::addRow("stop order at its stop price") << int(OrderType::stop) << true << 1.09877 << 5;
    QTest::addRow("no symbol record: 6 decimals") << int(OrderType::limit) << false << 1.123457 << 6;
}

// The order carries a limit price and a stop price that differ, so a line that took the wrong one
// for its type would show at once.
void TestChartProtocol::orderLines()
{
    QFETCH(int, type);
    QFETCH(bool, withSymbol);
    QFETCH(double, price);
    QFETCH(int, digit);
    Order order;
    order.clOrdId = QStringLiteral("ord-7");
    order.sym = QStringLiteral("EUR/USD");
    order.symbol = withSymbol ? symbol(QStringLiteral("EUR/USD"), 5) : nullptr;
    order.side = OrderSide::sell;
    order.ordType = OrderType(type);
    order.px = 1.1234567;
    order.stopPx = 1.0987654;
    order.ordQty = 25000;
    // With lots switched off, the quantity is the plain amount; 25000 is then written as the text
    // "25,000", with its thousands separator.
    m_accountSettings->setTradeByLot(false);
    const ChartPanelOrder line = ChartPanelOrder::from(*m_accountSettings, order);
    // Without a symbol record the field stays empty, yet the JSON still carries a digit of 6. The
    // fallback is applied when writing, so code that reads the field itself must handle the empty
    // case.
    QCOMPARE(line.digit.has_value(), withSymbol);
    // QCOMPARE allows doubles only a tiny relative difference, which covers binary rounding but
    // not a price left unrounded.
    QCOMPARE(line.price, price);
    QCOMPARE(line.action, ChartPanelBooksAction::na);
    const QByteArray json = line.toJson();
    // The action is part of the record but not of what the page receives. The comparison fixes
    // both the set of members and their order.
    QCOMPARE(keysInOrder(json), (QStringList{"side", "price", "digit", "quantity", "orderId", "type"}));
    const QVariantMap map = parsed(json);
    QCOMPARE(map.value("side").toString(), QStringLiteral("sell"));
    QCOMPARE(map.value("price").toDouble(), price);
    QCOMPARE(map.value("digit").toInt(), digit);
    QCOMPARE(map.value("quantity").toString(), QStringLiteral("25,000"));
    QCOMPARE(map.value("orderId").toString(), QStringLiteral("ord-7"));
    QCOMPARE(map.value("type").toString(),
             type == int(OrderType::stop) ? QStringLiteral("stop") : QStringLiteral("limit"));
}

// Runs the same ticket twice, first without a summary and then with one, so the source of the
// stop-loss and take-profit is the only thing that changes.
void TestChartProtocol::ticketLines()
{
    Ticket ticket;
    ticket.tktId = QStringLiteral("T-42");
    // Two decimals and a lot size of 100 give the figures below: 2345.678 becomes 2345.68, and a
    // quantity of 200 is shown as 2 lots.
    ticket.symbol = symbol(QStringLiteral("XAUUSD"), 2, 100);
    m_accountSettings->setTradeByLot(true);
    ticket.side = OrderSide::buy;
    ticket.opPx = 2345.678;
    ticket.opQty = 200;
    ticket.sl = 2000;
    ticket.tp = 2500;
    ChartPanelTicket held = ChartPanelTicket::from(*m_accountSettings, ticket);
    QCOMPARE(held.price, 2345.68);
    QCOMPARE(held.stopLoss, 2000.0);
    QCOMPARE(held.takeProfit, 2500.0);
    QCOMPARE(held.lineType, QStringLiteral("TP"));
    // Trading by lots, the size is shown in lots of the symbol's lot size.
    QCOMPARE(held.quantity, QStringLiteral("2 Lots"));

    // A summary's stop-loss and take-profit win over the ones the ticket holds.
    TicketSummary summary;
    // Both values differ from the ticket's 2000 and 2500 and have a third decimal, so the test
    // shows where they come from and that they are rounded: 2100.004 to 2100.00 and 2600.006 to
    // 2600.01.
    summary.SL = 2100.004;
    summary.TP = 2600.006;
    ticket.ticketSummary = summary;
    const ChartPanelTicket line = ChartPanelTicket::from(*m_accountSettings, ticket);
    QCOMPARE(line.stopLoss, 2100.0);
    QCOMPARE(line.takeProfit, 2600.01);
    const QByteArray json = line.toJson();
    QCOMPARE(keysInOrder(json), (QStringList{"side", "price", "digit", "quantity", "ticketId", "sl", "tp"}));
    const QVariantMap map = parsed(json);
    QCOMPARE(map.value("side").toString(), QStringLiteral("buy"));
    QCOMPARE(map.value("digit").toInt(), 2);
    QCOMPARE(map.value("ticketId").toString(), QStringLiteral("T-42"));
    QCOMPARE(map.value("tp").toDouble(), 2600.01);
    // The map is narrower than the JSON: it has no ticket id, stop-loss or take-profit.
    QCOMPARE(line.toMap().keys(), (QStringList{"digit", "price", "quantity", "side"}));
}

// A message from the page names the line and, at most, its price and type. The other fields keep
// their neutral values, so such a record must not be taken for a complete order or ticket.
void TestChartProtocol::lineRecordsFromPageMessages()
{
    const JsonDocument order(R"({"orderId":"ord-1","price":1.2345})");
    const ChartPanelOrder fromOrder = ChartPanelOrder::fromPageMessage(order.object());
    QCOMPARE(fromOrder.id, QStringLiteral("ord-1"));
    QCOMPARE(fromOrder.price, 1.2345);
    QCOMPARE(fromOrder.side, OrderSide::na);
    QCOMPARE(fromOrder.orderType, OrderType::na);
    QCOMPARE(fromOrder.quantity, QString());
    QVERIFY(!fromOrder.digit);

    // A missing price reads as 0 and a missing type as TP, with no error, so the receiver cannot
    // tell a price left out from one sent as 0.
    const JsonDocument noPrice(R"({"ticketId":"T-1"})");
    const ChartPanelTicket ticket = ChartPanelTicket::fromPageMessage(noPrice.object());
    QCOMPARE(ticket.price, 0.0);
    QCOMPARE(ticket.lineType, QStringLiteral("TP"));
    QCOMPARE(ticket.stopLoss, 0.0);

    const JsonDocument stopLoss(R"({"ticketId":"T-1","price":1.1,"type":"SL"})");
    QCOMPARE(ChartPanelTicket::fromPageMessage(stopLoss.object()).lineType, QStringLiteral("SL"));
}

// Unlike the price, the id has no fallback, because without it the message could not be matched to
// an order.
void TestChartProtocol::lineRecordFromPageMessageNeedsTextId()
{
    // The id is absent, a number and null in turn. The number 7 is refused rather than turned into
    // the text "7".
    for (const char *text : {R"({"price":1.1})", R"({"orderId":7,"price":1.1})", R"({"orderId":null})"}) {
        const JsonDocument value(text);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, ChartPanelOrder::fromPageMessage(value.object()));
    }
}

// Runs with a core application only, so this test needs no display and must not create widgets.
QTEST_GUILESS_MAIN(TestChartProtocol)
#include "tst_chart_protocol.moc"
