#pragma once

#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class BusinessManager;
class Session;

// What the market watch does with the trading-server client that
// BusinessManager holds at the moment of each call. Without a client the
// queries answer nothing and the commands send nothing. Tests give a fake.
class TradeClientPort
{
public:
    virtual ~TradeClientPort() = default;

    // The port over the client `manager` holds, whose shown account is that of
    // the signed-in state `session`; both outlive the port.
    static std::shared_ptr<TradeClientPort> over(const BusinessManager &manager, const Session &session);

    virtual bool hasClient() const = 0;
    // A client is held, logged in, and the connection code is 0.
    virtual bool canExecuteCommands() const = 0;
    // The client's symbol list is empty or being reloaded.
    virtual bool isSymbolListEmpty() const = 0;
    // The application window is in the foreground (true when the client cannot tell).
    virtual bool atForeground() const = 0;

    // The client's symbol dictionary, in dictionary order.
    virtual QList<SymbolPtr> allSymbols() const = 0;
    // The shown account's settlement currency ("USD" when unknown).
    virtual QString accountCurrency() const = 0;
    // The shown account's profile symbol-list JSON (new sign-in process), absent when none.
    virtual std::optional<QVariantMap> accountSymbolListJson() const = 0;

    // ---- depth ---------------------------------------------------------------------
    virtual void clearSubscriptionCntL2(const Symbol &symbol) = 0;
    virtual QCoro::Task<BizApiRet3> subscribeMarketData(SymbolPtr symbol, bool toUnsubscribe) = 0;

    // ---- level-1 quote needs ----------------------------------------------------------
    virtual void
    initSymNamesMap(const QList<std::pair<EssentialSymbolType, QStringList>> &namesByCategory) = 0;
    virtual void addSymName(const QString &name, EssentialSymbolType category) = 0;
    virtual void removeSymName(const QString &name, EssentialSymbolType category) = 0;
};
