#pragma once

#include "sim_back_office.h"
#include "sim_scenario.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// The back office's user record and commission settings of a login:
// - GET "/v1/users/<login>": the user record, with its commission members
//   and the personal members a real back office carries (made-up values);
// - GET "/v1/users/symbolcommissiongroupsetting/account?account=<login>":
//   {"list": [per-symbol commission settings]}.
// A caller reads its own login and its linked accounts only. Tests replace
// a login's record or list with setUserRecord / setCommissionList and count
// the requests.
class SimUserRecords
{
public:
    SimUserRecords(SimScenario &scenario, SimBackOffice &backOffice);

    void setUserRecord(const QString &login, const QJsonObject &record) { m_records.insert(login, record); }
    void setCommissionList(const QString &login, const QJsonArray &list) { m_lists.insert(login, list); }
    int userRequests() const { return m_userRequests; }
    int commissionRequests() const { return m_commissionRequests; }

    // What a login answers when nothing was set for it.
    static QJsonObject defaultUserRecord(const SimAccount &account);
    static QJsonArray defaultCommissionList();

private:
    bool mayRead(const QString &caller, const QString &account) const;

    SimScenario &m_scenario;
    QHash<QString, QJsonObject> m_records;
    QHash<QString, QJsonArray> m_lists;
    int m_userRequests = 0;
    int m_commissionRequests = 0;
};
