#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class AppConfigs;
class Session;

// The account values as the desktop account views show them, read from the
// values the account pool calculated.
class AssetAccountInfo
{
public:
    // The distinct security types of the server's symbol list, in order of
    // first appearance; one list for the whole application (empty at start).
    static QList<SecurityType> &availableSecList();

    // The margin level in per cent, grouped with 2 decimals, "%" after it (before
    // it in the configuration's right-to-left layout); "%" alone for a level
    // of 0 or below.
    static QString marginLevel(const AccountInfo &info, const AppConfigs &configs);
    // The margin gauge: how full it is drawn and in which colour, by the margin ratio.
    static std::pair<double, QColor> pctValueDesktop(const AccountInfo &info);
    // The leverage cut to a whole number, followed by ":1".
    static QString leverageRatio(const AccountInfo &info);

    // The position value of one asset class, as formatPositionSize writes it.
    static QString fxValue(const AccountInfo &info, const Session &session);
    static QString metalValue(const AccountInfo &info, const Session &session);
    static QString cfdValue(const AccountInfo &info, const Session &session);
    static QString stockValue(const AccountInfo &info, const Session &session);
    static QString cryptoValue(const AccountInfo &info, const Session &session);

    // With the account-value decimals of the signed-in state `session`; none
    // gives "0.00"-style zeros.
    static QString formatPositionSize(std::optional<double> value, const Session &session);
};
