#pragma once

#include "core/storage/access_server.h"

#include <QList>
#include <QString>

#include <optional>

// The login record held by Session for the whole run: what was remembered from
// the last sign-in plus the tokens and switches of the signed-in account.
class UserInfo
{
public:
    QString defaultAccount; // the signed-in account
    QString account;        // the account shown now (may be a linked account)
    QString password;
    QString hostUrl;       // trading host that was signed in to
    QString wlHost;        // white-label host as shown on the sign-in page
    bool hostType = false; // live (true) or demo host
    bool isSaveUserInfo = true;
    QString token;   // trading-server token
    QString boToken; // back-office token
    bool showTradeInBigChart = true;
    bool viewOnly = false;
    bool viewOnlyPassword = false; // the sign-in used the view-only password
    bool enableTrading = true;
    bool enableLotTrading = true;
    int chartIndexInSymbols = -1;
    QString pfxPassword; // held in memory while signed in, never stored
    QList<AccessServer> accessServers;
    std::optional<bool> isInvestor;
    std::optional<bool> enableKYC;
    std::optional<bool> boSignedIn; // absent until the back-office sign-in was tried
    // The sign-in under way went through the new login process (Session's
    // isNewLoginProcess, which the log-out resets).
    bool newLoginProcess = false;

    // The per-account preference key suffix: MD5 of hostUrl "." account,
    // recomputed at every use so it follows the shown account.
    QString distinguish() const;
    // A stored sign-in that can be resumed; `serverKindKnown` tells whether
    // the trading-server kind in use is known (a server version was learnt),
    // which the signed-in state asks of the run's configuration.
    bool isLogin(bool serverKindKnown) const;
    // Whether the hidden developer menu is offered: a build option
    // (ZENDRA_DEVELOPER_MENU), never a list of account names.
    bool inBlacklist() const;
};
