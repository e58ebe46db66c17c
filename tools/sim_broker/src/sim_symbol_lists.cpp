/*
 * Adds back-office routes for an account's symbol list, one symbol's settings and the trading
 * schedule, and draws symbol icons for the web server. The list and settings routes first ask
 * mayRead() whether the caller may see the account named in the query. A list that was PUT is kept
 * in memory and returned by later GETs; until then defaultList() builds one from the scenario.
 * Icons are computed from the name alone, so no image files are needed.
 */
#include "sim_symbol_lists.h"

#include "sim_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>

#include <zlib.h>

#include <cmath>

SimSymbolLists::SimSymbolLists(SimScenario &scenario, SimBackOffice &backOffice)
    : m_scenario(scenario)
{
    const QString listPath = QStringLiteral("/v1/users/accountSymbolList");
    // The handlers that capture `this` run long after the constructor, so this object must live as
    // long as the back office can call them.
    backOffice.addRoute(QStringLiteral("GET"), listPath, true, [this](const SimBackOffice::Call &call) {
        // Counted before the access check, so refused requests are included.
        ++m_requests[QStringLiteral("GET")];
        const QString account = call.http.query.queryItemValue(QStringLiteral("account"), QUrl::FullyDecoded);
        if (!mayRead(call.login, account)) {
            return SimBackOffice::Answer{403, QStringLiteral("Forbidden."), QJsonValue()};
        }
        // Testing for the key, not the value, keeps a stored invalid value apart from an account
        // that has no list yet.
        if (!m_lists.contains(account)) {
            return SimBackOffice::Answer{0, QStringLiteral("success"), defaultList()};
        }
        // A stored invalid value stands for an answer without "data".
        const QJsonValue data = m_lists.value(account);
        if (data.isUndefined()) {
            return SimBackOffice::Answer{
                0,
                {},
                QJsonValue(),
                QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("message"), {}}}};
        }
        return SimBackOffice::Answer{0, QStringLiteral("success"), data};
    });
    backOffice.addRoute(QStringLiteral("PUT"), listPath, true, [this](const SimBackOffice::Call &call) {
        ++m_requests[QStringLiteral("PUT")];
        const QString account = call.http.query.queryItemValue(QStringLiteral("account"), QUrl::FullyDecoded);
        if (!mayRead(call.login, account)) {
            return SimBackOffice::Answer{403, QStringLiteral("Forbidden."), QJsonValue()};
        }
        // The body is stored as it came, without a check of its shape, and replaces the former
        // list completely; nothing is merged.
        m_lists.insert(account, call.body);
        return SimBackOffice::Answer{0, QStringLiteral("success"), QJsonValue()};
    });

    backOffice.addRoute(
        QStringLiteral("GET"), QStringLiteral("/v1/options/symbolSetting2"), true,
        [this](const SimBackOffice::Call &call) {
            const QString account =
                call.http.query.queryItemValue(QStringLiteral("account"), QUrl::FullyDecoded);
            const QString name = call.http.query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
            // Access is checked before the symbol is looked up, so a caller without rights gets
            // 403 even for an unknown symbol.
            if (!mayRead(call.login, account)) {
                return SimBackOffice::Answer{403, QStringLiteral("Forbidden."), QJsonValue()};
            }
            const SimSymbol *symbol = m_scenario.symbol(name);
            if (!symbol) {
                return SimBackOffice::Answer{5, QStringLiteral("Symbol not found."), QJsonValue()};
            }
            // Digits, pip, lot size and quantities come from the scenario, with the position limit
            // at ten times the largest order: 10000000 gives 100000000. Margins and swaps are the
            // same for every symbol.
            const QJsonObject settings{
                {QStringLiteral("Number_of_Deciamal"), symbol->digits},
                {QStringLiteral("Pip_Decimal"), symbol->pip},
                {QStringLiteral("Lot_Size"), symbol->contractSize},
                {QStringLiteral("Max_Trade_Quantity"), symbol->maxQty},
                {QStringLiteral("Min_Trade_Quantity"), symbol->minQty},
                {QStringLiteral("Position_Limit"), symbol->maxQty * 10},
                {QStringLiteral("Initial_Margin"), 1.0},
                {QStringLiteral("Maintenace_Margin"), 0.5},
                {QStringLiteral("Liquidation_Margin"), 0.25},
                {QStringLiteral("Swap_Mode"), QStringLiteral("Points")},
                {QStringLiteral("Swap_Long"), -2.5},
                {QStringLiteral("Swap_Short"), 0.8},
                {QStringLiteral("Swap_Cost_Value_CCY"), QStringLiteral("USD")},
            };
            QJsonArray swaps;
            QJsonArray trades;
            for (int day = 1; day <= 5; ++day) {
                // Day 3 counts three times, so the five rows add up to seven days of swap: 1 + 1 +
                // 3 + 1 + 1.
                swaps.append(
                    QJsonObject{{QStringLiteral("day"), day}, {QStringLiteral("factor"), day == 3 ? 3 : 1}});
                QJsonObject trade{{QStringLiteral("Day"), day}, {QStringLiteral("DEST"), name}};
                // Each hour has its own key, "0" to "23". Hours 0 to 21 get the full range and
                // hours 22 and 23 an empty one.
                for (int hour = 0; hour < 24; ++hour) {
                    trade.insert(QString::number(hour),
                                 hour < 22 ? QStringLiteral("00:00-59:59") : QStringLiteral("00:00-00:00"));
                }
                trades.append(trade);
            }
            return SimBackOffice::Answer{0, QStringLiteral("success"),
                                         QJsonObject{{QStringLiteral("Symbol"), settings},
                                                     {QStringLiteral("SwapSchedule"), swaps},
                                                     {QStringLiteral("TradeSchedule"), trades}}};
        });

    backOffice.addRoute(
        QStringLiteral("POST"), QStringLiteral("/v1/ZDSZQSAPI"), true, [](const SimBackOffice::Call &call) {
            // The pass-through forwards nothing but the schedule query.
            const std::optional<QJsonObject> message =
                SimJson::parseObject(call.body.value(QLatin1String("postData")).toString().toUtf8());
            // `!message` has to come before the MsgType test, because text that does not parse
            // leaves nothing to read from.
            if (call.body.value(QLatin1String("serverType")).toString() != QLatin1String("zds") || !message ||
                message->value(QLatin1String("MsgType")).toString() != QLatin1String("GetSystemSchedule")) {
                return SimBackOffice::Answer{403, QStringLiteral("Not allowed."), QJsonValue()};
            }
            QJsonArray days;
            for (const char *day :
                 {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
                // Only Saturday has an empty schedule; Sunday gets the same hours as the weekdays.
                const bool weekend = qstrcmp(day, "Saturday") == 0;
                days.append(
                    QJsonObject{{QStringLiteral("Day"), QString::fromLatin1(day)},
                                {QStringLiteral("Schedule"),
                                 weekend ? QJsonArray() : QJsonArray{QStringLiteral("00:00-21:59")}}});
            }
            const QJsonObject inner{{QStringLiteral("TradingSchedule"), days}};
            // The schedule is sent as JSON text inside a string, so a client must parse the reply
            // and then parse "responseData" again.
            return SimBackOffice::Answer{
                0,
                {},
                QJsonValue(),
                QJsonObject{{QStringLiteral("responseData"),
                             QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Compact))}}};
        });
}

// Links count in one direction: if A lists B, A may read B, but B may read A only if its own
// record lists A. A caller without an account record can still read its own login.
bool SimSymbolLists::mayRead(const QString &caller, const QString &account) const
{
    if (caller == account) {
        return true;
    }
    const SimAccount *own = m_scenario.account(caller);
    return own && own->linkedLogins.contains(account);
}

QJsonValue SimSymbolLists::defaultList() const
{
    QJsonArray names;
    bool hasEurUsd = false;
    // Names keep the scenario's order, and symbols that are not tradable are left out. EUR/USD
    // becomes a favorite only if it made it into this list, so a favorite never points to a
    // missing entry.
    for (const SimSymbol &symbol : std::as_const(m_scenario.symbols)) {
        if (symbol.tradable) {
            names.append(symbol.name);
            hasEurUsd = hasEurUsd || symbol.name == QLatin1String("EUR/USD");
        }
    }
    QJsonArray favorites;
    if (hasEurUsd) {
        favorites.append(QStringLiteral("EUR/USD"));
    }
    return QJsonObject{{QStringLiteral("default_symbol_list"), names},
                       {QStringLiteral("fav_symbol_list"), favorites}};
}

void SimSymbolLists::installIcons(SimHttpServer &server)
{
    const QString prefix = QStringLiteral("/webtrader/symbol_icons/");
    server.addPrefixRoute(
        QStringLiteral("GET"), prefix,
        [prefix](const SimHttpRequest &request, const std::shared_ptr<SimHttpExchange> &exchange) {
            // Decoding comes before the pattern test, so an encoded slash is seen as a slash and
            // refused.
            const QString file = QUrl::fromPercentEncoding(request.path.mid(prefix.size()).toUtf8());
            // Allows 1 to 40 characters before ".png"; being static, the expression is compiled
            // once and reused for later requests.
            static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._-]{1,40}\\.png$"));
            if (!valid.match(file).hasMatch() || file.startsWith(QLatin1Char('.'))) {
                exchange->reply(404, QByteArray());
                return;
            }
            // chopped(4) removes ".png", so "EURUSD.png" draws the icon for "EURUSD".
            exchange->reply(200, iconPng(file.chopped(4)), "image/png");
        });
}

// Draws a filled circle on a transparent square and packs it as a PNG by hand: pixel rows first,
// then compression, then the chunks.
QByteArray SimSymbolLists::iconPng(const QString &name, int size)
{
    // Upper-casing gives "eurusd" and "EURUSD" one colour, and the fixed hash seed keeps it from
    // changing with each start.
    const uint hash = qHash(name.toUpper(), 7u);
    // The hash is split into base-160 digits, one per channel, each between 64 and 223. A hash of
    // 1000 gives 40, 6 and 0, hence red 104, green 70 and blue 64.
    const uchar red = uchar(64 + hash % 160);
    const uchar green = uchar(64 + (hash / 160) % 160);
    const uchar blue = uchar(64 + (hash / 25600) % 160);
    QByteArray raw;
    // A row takes four bytes per pixel plus one leading filter byte, so size 32 needs 129 * 32 =
    // 4128 bytes.
    raw.reserve((size * 4 + 1) * size);
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0 - 0.5;
    for (int y = 0; y < size; ++y) {
        raw.append(char(0)); // no filter
        for (int x = 0; x < size; ++x) {
            const double distance = std::hypot(x - centre, y - centre);
            // Softens the rim over one pixel: full up to half a pixel inside the radius, none from
            // half a pixel outside it. Exactly on the radius alpha is 0.5, stored as 127.
            const double alpha = std::clamp(radius - distance + 0.5, 0.0, 1.0);
            raw.append(char(red)).append(char(green)).append(char(blue)).append(char(uchar(alpha * 255)));
        }
    }
    // compressBound() gives the worst case for the buffer; compress() then writes the real length
    // into packedSize, and the resize cuts off the unused tail.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(int(packedSize), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
    packed.resize(int(packedSize));

    // PNG wants the length to count the data alone, but the checksum to cover type and data. The
    // empty IEND therefore has length 0 and a checksum over its four letters.
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray out;
        uchar length[4];
        qToBigEndian<quint32>(quint32(data.size()), length);
        out.append(reinterpret_cast<const char *>(length), 4);
        const QByteArray typed = QByteArray(type, 4) + data;
        out.append(typed);
        uchar crc[4];
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), crc);
        out.append(reinterpret_cast<const char *>(crc), 4);
        return out;
    };
    // Width and height fill the first eight bytes in big-endian order. The last three stay zero,
    // which means deflate, the standard filter set and no interlacing.
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(size), header.data());
    qToBigEndian<quint32>(quint32(size), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", QByteArray());
}
