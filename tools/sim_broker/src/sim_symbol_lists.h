#pragma once

#include "sim_back_office.h"
#include "sim_http_server.h"
#include "sim_scenario.h"

#include <QHash>
#include <QJsonValue>
#include <QString>

// The market watch's back-office services:
// - GET and PUT "/v1/users/accountSymbolList?account=<login>": the account's
//   symbol-list JSON. An account that has stored none answers every shown
//   symbol as one array ("default_symbol_list": [names]) with EUR/USD as
//   favourite. Tests set any stored value with setSymbolList (an invalid
//   QJsonValue answers code 0 without "data") and inject failures through
//   SimFaults on the "bo" channel.
// - GET "/v1/options/symbolSetting2?symbol=&account=": the symbol's settings
//   with its swap and trading schedules.
// - POST "/v1/ZDSZQSAPI": the pass-through to the trading server, which
//   allows only the message "GetSystemSchedule".
// - GET "/webtrader/symbol_icons/<NAME>.png": a small round icon per name.
class SimSymbolLists
{
public:
    SimSymbolLists(SimScenario &scenario, SimBackOffice &backOffice);

    void installIcons(SimHttpServer &server);

    // The stored "data" of a login; an invalid value when none was stored.
    QJsonValue symbolList(const QString &login) const { return m_lists.value(login); }
    bool hasSymbolList(const QString &login) const { return m_lists.contains(login); }
    void setSymbolList(const QString &login, const QJsonValue &data) { m_lists.insert(login, data); }
    // Requests answered so far, by method ("GET", "PUT").
    int requestCount(const QString &method) const { return m_requests.value(method); }
    void resetCounts() { m_requests.clear(); }

    // A PNG of size x size pixels: a filled circle in a colour taken from the name.
    static QByteArray iconPng(const QString &name, int size = 32);

private:
    bool mayRead(const QString &caller, const QString &account) const;
    QJsonValue defaultList() const;

    SimScenario &m_scenario;
    QHash<QString, QJsonValue> m_lists;
    QHash<QString, int> m_requests;
};
