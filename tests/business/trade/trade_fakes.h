/*
 * Fakes the trading-server client and the back office's symbol list, so a test sets plain fields
 * for the answers it wants and reads back what was asked. The client fake answers queries from its
 * fields at the moment of the call and appends commands as text to one list, in the order they
 * came. The back-office fake takes GET answers from a queue, while a PUT can be suspended on a
 * signal, which lets a test look at the state between request and answer.
 */
#pragma once

#include "business/trade/symbol_list_back_office.h"
#include "business/trade/trade_client_port.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <memory>

// A trading-server client as the market watch sees it: commands are written
// to `calls` ("clearL2 EUR/USD", "sub EUR/USD", "unsub EUR/USD", "add market
// EUR/USD", "remove favorite EUR/USD") and the last level-1 categories kept.
class FakeTradeClientPort final : public TradeClientPort
{
public:
    bool client = true;
    bool canExecute = true;
    bool listEmpty = false;
    bool foreground = true;
    bool subscribeSucceeds = true;
    QList<SymbolPtr> symbols;
    QString currency = QStringLiteral("USD");
    std::optional<QVariantMap> profileJson;
    QStringList calls;
    QList<std::pair<EssentialSymbolType, QStringList>> categories;

    bool hasClient() const override { return client; }
    bool canExecuteCommands() const override { return canExecute; }
    bool isSymbolListEmpty() const override { return listEmpty; }
    bool atForeground() const override { return foreground; }
    QList<SymbolPtr> allSymbols() const override { return symbols; }
    QString accountCurrency() const override { return currency; }
    std::optional<QVariantMap> accountSymbolListJson() const override { return profileJson; }
    void clearSubscriptionCntL2(const Symbol &symbol) override { calls.append("clearL2 " + symbol.sym); }
    QCoro::Task<BizApiRet3> subscribeMarketData(SymbolPtr symbol, bool toUnsubscribe) override
    {
        calls.append((toUnsubscribe ? "unsub " : "sub ") + symbol->sym);
        // An unsubscribe succeeds even with `subscribeSucceeds` false; the flag decides subscribes
        // only.
        co_return BizApiRet3{toUnsubscribe || subscribeSucceeds, QStringLiteral("answer"), {}};
    }
    void initSymNamesMap(const QList<std::pair<EssentialSymbolType, QStringList>> &namesByCategory) override
    {
        // Replaces the whole table. Later adds and removes are written to `calls` but leave the
        // table as it is, so category() shows what the last init gave.
        categories = namesByCategory;
        calls.append(QStringLiteral("init"));
    }
    void addSymName(const QString &name, EssentialSymbolType category) override
    {
        calls.append(QStringLiteral("add ") + categoryName(category) + " " + name);
    }
    void removeSymName(const QString &name, EssentialSymbolType category) override
    {
        calls.append(QStringLiteral("remove ") + categoryName(category) + " " + name);
    }

    QStringList category(EssentialSymbolType type) const
    {
        for (const auto &[t, names] : categories) {
            if (t == type) {
                return names;
            }
        }
        // A category that was not given reads the same as one given without names.
        return {};
    }
    // Empties the record while handing it over, so the next check sees only the calls made since.
    QStringList takeCalls() { return std::exchange(calls, {}); }

private:
    static QString categoryName(EssentialSymbolType category)
    {
        switch (category) {
        case EssentialSymbolType::market:
            return QStringLiteral("market");
        case EssentialSymbolType::favorite:
            return QStringLiteral("favorite");
        default:
            return QStringLiteral("other");
        }
    }
};

// Releases held PUT answers.
class PutGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// The back office's symbol list: GET answers come from `getAnswers` in turn
// (code -1 when none is left); PUTs are recorded and, while `holdPuts`, wait
// for release() before they answer `putSucceeds`.
class FakeSymbolListBackOffice final : public SymbolListBackOffice
{
public:
    QList<std::pair<int, std::optional<QVariantMap>>> getAnswers;
    int gets = 0;
    QList<QVariantMap> puts;
    bool putSucceeds = true;
    bool holdPuts = false;
    int answeredPuts = 0;

    QCoro::Task<std::pair<int, std::optional<QVariantMap>>> get() override
    {
        ++gets;
        if (getAnswers.isEmpty()) {
            co_return std::pair<int, std::optional<QVariantMap>>{-1, std::nullopt};
        }
        co_return getAnswers.takeFirst();
    }
    QCoro::Task<bool> put(QVariantMap json) override
    {
        // Recorded before the wait: a held PUT is already in `puts` but not yet in `answeredPuts`.
        puts.append(json);
        if (holdPuts) {
            // The signal is not remembered: release() resumes the PUTs waiting at that moment, and
            // a later one waits for the next release(). Clearing `holdPuts` does not free a PUT
            // already waiting here.
            co_await qCoro(m_gate.get(), &PutGate::released);
        }
        ++answeredPuts;
        // Read after the wait, so a test can still choose the answer while the PUT is held.
        co_return putSucceeds;
    }
    // Answers every held PUT.
    void release() { Q_EMIT m_gate->released(); }

private:
    std::shared_ptr<PutGate> m_gate = std::make_shared<PutGate>();
};
