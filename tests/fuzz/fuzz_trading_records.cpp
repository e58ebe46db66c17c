// The record parsers of the trading-server client, each fed a JSON text the
// way the dispatcher hands it a message: symbols, quotes and depth, orders,
// tickets, net positions, execution reports, account values, chart history,
// events, error information and the MT gateway's trade records. A parser may
// refuse a message by throwing (the dispatcher catches, logs and goes on);
// anything else that goes wrong is a fault.
//
// The quote parsers' texts also go through the quote frame reader, which
// reads quote frames without a document: whatever it takes, the document path
// must read to the same records, or the reader is at fault.
//
// Input: one byte choosing the parser, then the JSON text.
#include "fuzz_support.h"

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/depo_wthd_model.h"
#include "zendra_mds/business/dividend_model.h"
#include "zendra_mds/business/event.h"
#include "zendra_mds/business/execution_all_data.h"
#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/korrin_ord_rej_info.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/mt_session_trade.h"
#include "zendra_mds/business/mt_trade_record.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/net_ticket.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/quote_frame_reader.h"
#include "zendra_mds/business/req_confirm_info.h"
#include "zendra_mds/business/server_info.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/business/ticket_summary.h"
#include "zendra_mds/business/trade.h"
#include "zendra_mds/business/trade_history_request.h"
#include "zendra_mds/util/json_reader.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace {

SymbolPtr symbol(const char *name, SecurityType type, int digits, double lotSize)
{
    auto s = std::make_shared<Symbol>();
    s->sym = QString::fromLatin1(name);
    s->secType = type;
    s->dec = digits;
    s->pip = digits - 1;
    s->lotSize = lotSize;
    s->contractSz = lotSize;
    s->bid = 1.1;
    s->ask = 1.2;
    return s;
}

// A few symbols of the kinds the parsers tell apart, so lookups by name hit.
const SymbolDict &dictionary()
{
    static const SymbolDict dict = [] {
        SymbolDict d;
        d.add(symbol("EUR/USD", SecurityType::FOR, 5, 100000));
        d.add(symbol("USD/JPY", SecurityType::FOR, 3, 100000));
        d.add(symbol("XAUUSD", SecurityType::FOR, 2, 100));
        d.add(symbol("US30", SecurityType::CFD, 1, 1));
        return d;
    }();
    return dict;
}

void parse(uint8_t choice, const JsonObject &o)
{
    const SymbolDict &dict = dictionary();
    switch (choice % 20) {
    case 0:
        Symbol(0, o);
        break;
    case 1:
        Symbol::fromMT(0, o, o, choice & 0x20 ? 4 : 5);
        break;
    case 2:
        Order::from(o, dict);
        Order::fromList(o, dict);
        break;
    case 3:
        Order::fromMT(o, Method(choice % 5), dict);
        break;
    case 4:
        Ticket::from(o, dict);
        Ticket::fromList(o, dict);
        break;
    case 5:
        Ticket::fromMT(o, Method(choice % 5), choice & 0x20 ? 4 : 5, dict,
                       choice & 0x40 ? MtTradeRecordType::deal : MtTradeRecordType::position, o);
        break;
    case 6:
        NetPosition::fromList(o, dict);
        NetTicket::fromList(o, dict);
        break;
    case 7:
        ExecutionReport::from(o, dict);
        break;
    case 8:
        ExecutionAllData::from(o, dict);
        break;
    case 9:
        AccountInfo{o};
        break;
    case 10:
        AccountInfo::fromMT(o);
        AcctSetting::fromMT(o);
        AcctValue::fromMT(o, o);
        LinkedAccount::from(o);
        break;
    case 11:
        MarketData::fromL1(o, dict, choice & 0x20 ? 5 : 0, choice & 0x40 ? 180 : 0);
        break;
    case 12:
        MarketData::fromL2(o, dict, choice & 0x20 ? 5 : 0);
        break;
    case 13:
        ChartData::from(o);
        ChartData::fromMT(o, choice & 0x20 ? 7200000 : 0);
        break;
    case 14:
        KorrinErrInfo::fromKorrin6(o);
        KorrinErrInfo::fromKorrin6OrdRej(o);
        KorrinOrdRejInfo::fromMT(o, KorrinErrInfo::fromKorrinMT(o));
        break;
    case 15:
        ServerInfo::fromMT(o);
        ReqConfirmInfo::fromJson(o);
        break;
    case 16:
        Event::fromList(o, dict);
        break;
    case 17:
        MtTradeRecord::fromTradeRecordMsg(o, dict, choice & 0x20 ? 4 : 5);
        break;
    case 18:
        TicketSummary::from(o);
        Trade::fromJson(o);
        TradeHistoryRequest::from(o);
        break;
    case 19:
        DepoWthdModel::from(o);
        DividendModel::from(o);
        for (const char *key : {"session_trade", "s"}) {
            if (const std::optional<JsonValue> value = o.value(key)) {
                MTSessionTrade::from(*value);
            }
        }
        break;
    }
}

bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameNumber(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || sameNumber(*a, *b));
}

bool sameLevels(const MDEntries &a, const MDEntries &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameNumber(a[i].p, b[i].p) || !sameNumber(a[i].s, b[i].s) || a[i].m != b[i].m) {
            return false;
        }
    }
    return true;
}

bool sameRecord(const MarketData &a, const MarketData &b)
{
    return a.type == b.type && a.symbol == b.symbol && a.stMs == b.stMs && sameLevels(a.bids, b.bids) &&
           sameLevels(a.asks, b.asks) && sameNumber(a.h, b.h) && sameNumber(a.l, b.l) &&
           sameNumber(a.o, b.o) && sameNumber(a.c, b.c);
}

// What the reader took, read again through the document as the dispatcher
// reads it; a refusal or another record there is the reader's fault.
void checkQuoteReader(std::string_view text, int serverVersion, int srvTzMinutes)
{
    static QuoteFrameReader reader;
    if (!reader.read(text, dictionary(), serverVersion, srvTzMinutes)) {
        return;
    }
    try {
        const JsonDocument document(text);
        const JsonObject root = document.object();
        size_t next = 0;
        const auto compare = [&](const JsonObject &message) {
            const bool depth = message.optText("MT") == QStringLiteral("MD");
            const MarketData expected =
                depth ? MarketData::fromL2Value(message.value("MD").value_or(JsonValue()), dictionary(),
                                                serverVersion, 0)
                      : MarketData::fromL1Value(message.value("Q").value_or(JsonValue()), dictionary(),
                                                serverVersion, srvTzMinutes, 0);
            if (next >= reader.size() || reader.message(next).depth != depth ||
                !sameRecord(reader.message(next).data, expected)) {
                std::abort();
            }
            ++next;
        };
        if (reader.batch()) {
            for (const JsonValue element : root.array("MsgAry")) {
                compare(element.toObject());
            }
        } else {
            compare(root);
        }
        if (next != reader.size()) {
            std::abort();
        }
    } catch (const std::exception &) {
        std::abort(); // the reader took what the document refuses
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    dictionary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    if (data[0] % 20 == 11 || data[0] % 20 == 12) {
        checkQuoteReader(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1),
                         data[0] & 0x20 ? 5 : 0, data[0] & 0x40 ? 180 : 0);
    }
    try {
        const JsonDocument document(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
        parse(data[0], document.object());
    } catch (const std::exception &) {
        // A refused message: what the dispatcher logs and acknowledges.
    }
    return 0;
}
