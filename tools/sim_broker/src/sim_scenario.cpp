/*
 * Turns scenario JSON into symbols, accounts and feed settings, and answers lookups on them
 * afterwards. Missing or wrongly typed fields keep their defaults, while a symbol or account
 * without its essential fields rejects the whole scenario. fromFile() and demo() only fetch the
 * bytes and hand them to fromJson(). The lists stay open to change after loading, so symbol()
 * checks its remembered positions before it uses them.
 */
#include "sim_scenario.h"

#include "sim_json.h"

#include <QFile>
#include <QJsonArray>

namespace {

// The three readers accept only the exact JSON type: "digits": "3" is a string, so num() answers
// the fallback, and no error is reported.
QString str(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

double num(const QJsonObject &o, const char *key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

bool flag(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

} // namespace

QString SimSymbol::secTypeName() const
{
    static const char *const names[] = {"na",        "Stock", "Options", "FOR",           "Futures",
                                        "Metals",    "NDF",   "CFD",     "PhysicalForex", "FXSwap",
                                        "FXForward", "Bond",  "Crypto"};
    // Codes outside 0 to 12 answer "na", as code 0 does, which keeps the index inside the table.
    return secType >= 0 && secType <= 12 ? QString::fromLatin1(names[secType]) : QStringLiteral("na");
}

SimSymbol SimSymbol::fromJson(const QJsonObject &json)
{
    SimSymbol s;
    s.name = str(json, "name", s.name);
    s.secType = int(num(json, "secType", s.secType));
    s.baseCcy = str(json, "baseCcy", s.baseCcy);
    s.termCcy = str(json, "termCcy", s.termCcy);
    s.marginCcy = str(json, "marginCcy", s.marginCcy);
    s.digits = int(num(json, "digits", s.digits));
    // Must follow the digits line, since the default pip is one decimal less: digits 3 gives pip 2
    // unless the JSON names its own.
    s.pip = int(num(json, "pip", s.digits - 1));
    s.contractSize = num(json, "contractSize", s.contractSize);
    s.minQty = num(json, "minQty", s.minQty);
    s.maxQty = num(json, "maxQty", s.maxQty);
    s.minLot = num(json, "minLot", s.minLot);
    s.qtyDec = int(num(json, "qtyDec", s.qtyDec));
    s.price = num(json, "price", s.price);
    s.spread = num(json, "spread", s.spread);
    s.volatility = num(json, "volatility", s.volatility);
    s.mtPath = str(json, "mtPath", s.mtPath);
    s.tradable = flag(json, "tradable", s.tradable);
    // Only codes 3 and 5 take currencies from the name. "EUR/USD" gives EUR and USD; "XAUUSD" has
    // no slash, so the whole name becomes the base and the term currency stays as it was. A base
    // given in the JSON skips this block, even if the term currency is empty.
    if (s.baseCcy.isEmpty() && (s.secType == 3 || s.secType == 5)) {
        const QStringList parts = s.name.split(QLatin1Char('/'));
        s.baseCcy = parts.value(0);
        if (s.termCcy.isEmpty() && parts.size() > 1) {
            s.termCcy = parts.value(1);
        }
    }
    // Runs after the base currency is settled, so that a currency taken from the name also becomes
    // the margin currency.
    if (s.marginCcy.isEmpty()) {
        s.marginCcy = s.baseCcy;
    }
    return s;
}

QJsonObject SimSymbol::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("secType"), secType},
                       {QStringLiteral("baseCcy"), baseCcy},
                       {QStringLiteral("termCcy"), termCcy},
                       {QStringLiteral("digits"), digits},
                       {QStringLiteral("pip"), pip},
                       {QStringLiteral("contractSize"), contractSize},
                       {QStringLiteral("minQty"), minQty},
                       {QStringLiteral("maxQty"), maxQty},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("spread"), spread}};
}

SimAccount SimAccount::fromJson(const QJsonObject &json)
{
    SimAccount a;
    a.login = str(json, "login", a.login);
    a.password = str(json, "password", a.password);
    // The login serves as display name when none is given, so it has to be read first.
    a.name = str(json, "name", a.login);
    const QString dialect = str(json, "dialect", QStringLiteral("native")).toLower();
    // The comparison ignores case, and an unknown dialect name ends up as native instead of
    // failing.
    a.dialect = dialect == QLatin1String("mt4")   ? SimServerDialect::Mt4
                : dialect == QLatin1String("mt5") ? SimServerDialect::Mt5
                                                  : SimServerDialect::Native;
    a.execMode = str(json, "execMode", a.execMode);
    a.currency = str(json, "currency", a.currency);
    a.balance = num(json, "balance", a.balance);
    a.marginRate = num(json, "marginRate", a.marginRate);
    a.demo = flag(json, "demo", a.demo);
    a.viewOnly = flag(json, "viewOnly", a.viewOnly);
    a.enable2FA = flag(json, "enable2FA", a.enable2FA);
    a.enableKYC = flag(json, "enableKYC", a.enableKYC);
    a.lessAck = flag(json, "lessAck", a.lessAck);
    a.tradingEnabled = flag(json, "tradingEnabled", a.tradingEnabled);
    a.domain = int(num(json, "domain", a.domain));
    for (const QJsonValue &v : json.value(QLatin1String("linked")).toArray()) {
        // toText() is used here instead of str(), which would turn a login written as a JSON
        // number into its fallback.
        a.linkedLogins.append(SimJson::toText(v));
    }
    a.profile = json.value(QLatin1String("profile")).toObject();
    a.certificatePem = str(json, "certificatePem", {}).toUtf8();
    a.requireSignature = flag(json, "requireSignature", a.requireSignature);
    a.encryptToken = flag(json, "encryptToken", a.encryptToken);
    return a;
}

std::optional<SimScenario> SimScenario::fromJson(const QByteArray &text, QString *error)
{
    const std::optional<QJsonObject> parsed = SimJson::parseObject(text, error);
    if (!parsed) {
        return std::nullopt;
    }
    const QJsonObject &json = *parsed;
    SimScenario s;
    // The seed travels as a double, which holds whole numbers exactly only up to 2^53; larger
    // seeds may be rounded.
    s.seed = quint64(num(json, "seed", double(s.seed)));
    s.quoteIntervalMs = int(num(json, "quoteIntervalMs", s.quoteIntervalMs));
    // At least one bar per chunk, so zero or a negative value in the file becomes 1.
    s.chartChunkSize = qMax(1, int(num(json, "chartChunkSize", s.chartChunkSize)));
    s.gzipFrames = flag(json, "gzipFrames", s.gzipFrames);
    s.gzipThreshold = int(num(json, "gzipThreshold", s.gzipThreshold));
    s.quoteBatchSize = int(num(json, "quoteBatchSize", s.quoteBatchSize));
    s.serverTimezoneMinutes = int(num(json, "serverTimezoneMinutes", s.serverTimezoneMinutes));
    s.wlVersion = int(num(json, "wlVersion", s.wlVersion));
    s.whiteLabel = json.value(QLatin1String("whiteLabel")).toObject();
    s.about = json.value(QLatin1String("about")).toObject();
    s.liveHost = flag(json, "liveHost", s.liveHost);
    s.hostRequires2FA = flag(json, "hostRequires2FA", s.hostRequires2FA);
    s.legacyLoginReply = flag(json, "legacyLoginReply", s.legacyLoginReply);
    for (const QJsonValue &v : json.value(QLatin1String("symbols")).toArray()) {
        const SimSymbol symbol = SimSymbol::fromJson(v.toObject());
        // A price that is missing keeps the default of 1.0 and passes; only an explicit price of
        // zero or less, or an empty name, fails here.
        if (symbol.name.isEmpty() || symbol.price <= 0) {
            if (error) {
                *error = QStringLiteral("symbol without name or price");
            }
            return std::nullopt;
        }
        s.symbols.append(symbol);
    }
    for (const QJsonValue &v : json.value(QLatin1String("accounts")).toArray()) {
        const SimAccount account = SimAccount::fromJson(v.toObject());
        if (account.login.isEmpty() || account.password.isEmpty()) {
            if (error) {
                *error = QStringLiteral("account without login or password");
            }
            return std::nullopt;
        }
        // toLongLong() answers 0 for text that is not a number, so this one test turns away "abc",
        // "0" and "-5" alike.
        if (account.isMt() && (account.login.toLongLong() <= 0)) {
            if (error) {
                *error = QStringLiteral("MT account logins are numbers: ") + account.login;
            }
            return std::nullopt;
        }
        s.accounts.append(account);
    }
    return s;
}

std::optional<SimScenario> SimScenario::fromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    return fromJson(file.readAll(), error);
}

SimScenario SimScenario::demo()
{
    QFile file(QStringLiteral(":/sim_broker/demo.json"));
    QString error;
    std::optional<SimScenario> scenario;
    if (file.open(QIODevice::ReadOnly)) {
        scenario = fromJson(file.readAll(), &error);
    }
    // The demo file is compiled in; failing to read it is a build fault.
    Q_ASSERT_X(scenario.has_value(), "SimScenario::demo", qPrintable(error));
    // Where assertions are compiled out, a failed load yields a default scenario with no symbols
    // and no accounts.
    return scenario.value_or(SimScenario{});
}

// The pointer leads into `accounts`, so it must not be kept across a call that adds to or replaces
// that list.
SimAccount *SimScenario::account(const QString &login)
{
    for (SimAccount &a : accounts) {
        if (a.login == login) {
            return &a;
        }
    }
    return nullptr;
}

const SimAccount *SimScenario::account(const QString &login) const
{
    // The shared search only reads, so dropping const here changes nothing in the scenario.
    return const_cast<SimScenario *>(this)->account(login);
}

const SimSymbol *SimScenario::symbol(const QString &name) const
{
    const auto place = symbolPlaces.constFind(name);
    // A remembered place counts only if it is still inside the list and still holds this name.
    // After a removal or reordering the check fails and the scan below takes over. A name that is
    // not listed costs a full scan each time.
    if (place != symbolPlaces.cend() && *place < symbols.size() && symbols.at(*place).name == name) {
        return &symbols.at(*place);
    }
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        if (symbols.at(i).name == name) {
            // The list changed since the places were noted: note them all again.
            symbolPlaces.clear();
            // Going backwards lets the first of several equal names win, because insert()
            // overwrites: with duplicates at 5 and 2, place 5 is noted first and then replaced by
            // 2, the one the scan also finds.
            for (qsizetype j = symbols.size() - 1; j >= 0; --j) {
                symbolPlaces.insert(symbols.at(j).name, j);
            }
            return &symbols.at(i);
        }
    }
    return nullptr;
}

void SimScenario::addAccount(const SimAccount &account)
{
    // An account with the same login is overwritten in place, which keeps its position and leaves
    // no duplicate. `this->` is needed because the parameter hides the method's name.
    if (SimAccount *existing = this->account(account.login)) {
        *existing = account;
        return;
    }
    accounts.append(account);
}

void SimScenario::fillSymbols(int count)
{
    QSet<QString> names;
    // Only names present beforehand need noting, since the rising serial keeps generated names
    // apart from each other.
    for (const SimSymbol &s : std::as_const(symbols)) {
        names.insert(s.name);
    }
    // `count` is the total wanted, not the number to add: with 10 symbols and a count of 12, two
    // are added, and with a count of 10 or less none. A skipped name uses up a serial but not a
    // place.
    for (int serial = 1; symbols.size() < count; ++serial) {
        SimSymbol symbol;
        symbol.name = QStringLiteral("FX%1/USD").arg(serial, 4, 10, QLatin1Char('0'));
        if (names.contains(symbol.name)) {
            continue;
        }
        // Spreads the prices from 1.000 to 1.996 without randomness: serial 1 gives 1.001, serial
        // 996 gives 1.996 and serial 997 starts again at 1.000.
        symbol.price = 1.0 + (serial % 997) / 1000.0;
        symbol.spread = 0.00015;
        symbol.volatility = 0.00005;
        symbol.mtPath = QStringLiteral("Forex\\Generated\\") + symbol.name;
        symbols.append(symbol);
    }
}

void SimScenario::addSymbol(const SimSymbol &symbol)
{
    for (SimSymbol &s : symbols) {
        if (s.name == symbol.name) {
            s = symbol;
            return;
        }
    }
    symbols.append(symbol);
}
