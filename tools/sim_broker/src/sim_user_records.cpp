/*
 * Serves per-login user records and commission lists over two GET routes of the back office, with
 * built-in sample data behind them. A request passes a permission check against the scenario's
 * accounts, then looks for an override stored under the login, and falls back to the default when
 * there is none. The route handlers keep a pointer to this object and use the scenario by
 * reference, so both must outlive any request the back office still dispatches.
 */
#include "sim_user_records.h"

#include <QUrl>

SimUserRecords::SimUserRecords(SimScenario &scenario, SimBackOffice &backOffice)
    : m_scenario(scenario)
{
    backOffice.addRoute(QStringLiteral("GET"),
                        QStringLiteral("/v1/users/symbolcommissiongroupsetting/account"), true,
                        [this](const SimBackOffice::Call &call) {
                            // Counted before the permission check, so a request refused with 403
                            // counts too.
                            ++m_commissionRequests;
                            const QString account =
                                call.http.query.queryItemValue(QStringLiteral("account"), QUrl::FullyDecoded);
                            if (!mayRead(call.login, account)) {
                                return SimBackOffice::Answer{403, QStringLiteral("Forbidden."), QJsonValue()};
                            }
                            // The lookup goes by key, so a list deliberately set to empty is
                            // returned empty and does not bring back the default.
                            const QJsonArray list = m_lists.value(account, defaultCommissionList());
                            return SimBackOffice::Answer{0, QStringLiteral("success"),
                                                         QJsonObject{{QStringLiteral("list"), list}}};
                        });
    const QString prefix = QStringLiteral("/v1/users/");
    backOffice.addPrefixRoute(
        QStringLiteral("GET"), prefix, true, [this, prefix](const SimBackOffice::Call &call) {
            // The path still carries the "/BOAPI" mount point, so 6 + 10 characters are cut:
            // "/BOAPI/v1/users/1001" leaves "1001". Decoding comes after the cut, so an escaped
            // slash is a plain one by the time of the check below.
            const QString login = QUrl::fromPercentEncoding(
                call.http.path.mid(QStringLiteral("/BOAPI").size() + prefix.size()).toUtf8());
            const SimAccount *account = m_scenario.account(login);
            // A remainder with a slash is a deeper path, not a login. The null test must stay
            // ahead of the default record, which dereferences the account.
            if (!account || login.contains(QLatin1Char('/'))) {
                return SimBackOffice::Answer{404, QStringLiteral("Not found."), QJsonValue()};
            }
            // Unknown logins have already left with 404 and are not counted, while refused ones
            // are.
            ++m_userRequests;
            if (!mayRead(call.login, login)) {
                return SimBackOffice::Answer{403, QStringLiteral("Forbidden."), QJsonValue()};
            }
            return SimBackOffice::Answer{0, QStringLiteral("success"),
                                         m_records.value(login, defaultUserRecord(*account))};
        });
}

// Access runs one way and one step: the caller's own linkedLogins must name the account. Being
// named in the other account's list gives nothing, and links of links are not followed. A caller
// reading itself passes without a scenario lookup; any other caller the scenario does not know is
// refused.
bool SimUserRecords::mayRead(const QString &caller, const QString &account) const
{
    if (caller == account) {
        return true;
    }
    const SimAccount *own = m_scenario.account(caller);
    return own && own->linkedLogins.contains(account);
}

QJsonObject SimUserRecords::defaultUserRecord(const SimAccount &account)
{
    // Numbers come partly as strings ("3", "1.5") and partly as JSON numbers (0.5, 2500), so a
    // reader of this record has to accept both forms. Only login, domain, viewonly, depositccy and
    // cfdfeebyshare vary with the account.
    return QJsonObject{
        {QStringLiteral("id"), 7001},
        {QStringLiteral("login"), account.login},
        {QStringLiteral("domain"), QString::number(account.domain)},
        {QStringLiteral("viewonly"), account.viewOnly ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("depositccy"), account.currency},
        {QStringLiteral("firstname"), QStringLiteral("Avery")},
        {QStringLiteral("lastname"), QStringLiteral("Sample")},
        {QStringLiteral("birthday"), QStringLiteral("1980-02-29")},
        {QStringLiteral("ssn"), QStringLiteral("000-00-0000")},
        {QStringLiteral("phone"), QStringLiteral("+1 555 0100")},
        {QStringLiteral("email"), QStringLiteral("avery@example.test")},
        {QStringLiteral("street"), QStringLiteral("1 Sample Street")},
        {QStringLiteral("city"), QStringLiteral("Springfield")},
        {QStringLiteral("idno_s"), QStringLiteral("X1234567")},
        {QStringLiteral("fxperunitfee"), QStringLiteral("3")},
        {QStringLiteral("fxbaseusdamount"), QStringLiteral("100000")},
        {QStringLiteral("fxfeebyshare"), 0},
        {QStringLiteral("cfdperunitfee"), 0.5},
        {QStringLiteral("cfdbaseusdamount"), 2500},
        {QStringLiteral("cfdfeebyshare"), account.execMode == QLatin1String("ticket") ? 1 : 0},
        {QStringLiteral("cfdfeeminpershare"), QStringLiteral("1.5")},
        {QStringLiteral("cfdfeeinccy"), QStringLiteral("1")},
    };
}

QJsonArray SimUserRecords::defaultCommissionList()
{
    const auto row = [](const char *symbol, int assetType, QJsonObject extra) {
        QJsonObject item{{QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                         {QStringLiteral("assettype"), assetType},
                         {QStringLiteral("commissionperunitfee"), 3},
                         {QStringLiteral("commissionbaseusdamount"), 100000},
                         {QStringLiteral("cfdfeebyshare"), 0}};
        // insert() replaces an existing key, so extras override the base values as well as add to
        // them: AAPL ends with commissionperunitfee 0.01 instead of 3, while "metals" is simply
        // added.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            item.insert(it.key(), it.value());
        }
        return item;
    };
    // The rows differ in which keys they carry: cfdfeeinccy is 1 for US30, 0 for BTC/USD and
    // absent from the others, which lets a client be tried on a missing key as well as on a zero.
    return QJsonArray{
        row("EUR/USD", 3, {{QStringLiteral("metals"), 0}}),
        row("GBP/USD", 3, {{QStringLiteral("metals"), 0}, {QStringLiteral("cfdfeebyshare"), 1}}),
        row("XAU/USD", 3, {{QStringLiteral("metals"), 1}}),
        row("US30", 7,
            {{QStringLiteral("subType"), 1},
             {QStringLiteral("commissionperunitfee"), 1500},
             {QStringLiteral("cfdfeeminpershare"), 2},
             {QStringLiteral("cfdfeeinccy"), 1}}),
        row("AAPL", 1,
            {{QStringLiteral("cfdfeebyshare"), 1},
             {QStringLiteral("commissionperunitfee"), 0.01},
             {QStringLiteral("commissionbaseusdamount"), 1},
             {QStringLiteral("cfdfeeminpershare"), 1}}),
        row("BTC/USD", 12, {{QStringLiteral("subType"), 10}, {QStringLiteral("cfdfeeinccy"), 0}}),
    };
}
