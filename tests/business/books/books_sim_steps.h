#pragma once

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/books/book_action_hooks.h"
#include "business/common/order_request_slot.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_manager.h"
#include "core/storage/session.h"
#include "support/test_decimal.h"
#include "zendra_ams/zendra_ams.h"

#include <QDebug>
#include <QString>
#include <QStringList>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What the books' simulated-broker tests do alike, once signed in through
// SimAppFixture: symbols known to the market watch's map, market and limit
// orders through the request slot they are handed (the one the order results
// end), waiting for the slot to be free.
namespace BooksSimSteps {

inline const QString kPositionAccount = QStringLiteral("10001");
inline const QString kTicketAccount = QStringLiteral("10002");
inline const QString kMtAccount = QStringLiteral("50001");
inline const QString kEur = QStringLiteral("EUR/USD");
inline const QString kGbp = QStringLiteral("GBP/USD");

// The client's symbol `business` holds; the market watch's map `symbols`
// learns it too (the chart's modify checks read the model there), read
// against `configs` and the signed-in state `session`.
inline SymbolPtr symbol(SymbolMap &symbols, const BusinessManager &business, const AppConfigs &configs,
                        const Session &session, const QString &name)
{
    const SymbolPtr found = business.ams()->findSymbolByName(name);
    if (!symbols.contains(name)) {
        symbols.insert(name, SymbolModel::fromSym(found, configs, session));
    }
    return found;
}

inline bool waitIdle(const OrderRequestSlot &slot)
{
    return QTest::qWaitFor([&slot] { return !slot.orderRequestPending(); }, 10000);
}

// Sends through the slot and waits until the order's report ended the
// request; the answer, or none when the slot or the server refused.
inline std::optional<OrderRequestResult> send(OrderRequestSlot &slot, const OrderRequestSlot::Sender &request)
{
    const std::optional<OrderRequestResult> answer = QCoro::waitFor(slot.send(request));
    if (!answer || !answer->success) {
        qWarning() << "order refused:" << (answer ? answer->message : QStringLiteral("none"));
        return std::nullopt;
    }
    waitIdle(slot);
    return answer;
}

inline bool market(SymbolMap &symbols, OrderRequestSlot &slot, const AppConfigs &configs,
                   const Session &session, const QString &account, OrderSide side, const QString &name,
                   double quantity)
{
    const SymbolPtr sym = symbol(symbols, *slot.business(), configs, session, name);
    return send(slot,
                [&] {
                    return slot.business()->ams()->placeOrder({.acct = account,
                                                               .type = OrderType::market,
                                                               .side = side,
                                                               .symbol = sym,
                                                               .quantity = dec(quantity),
                                                               .execInst = ExecInst::PartialFill});
                })
        .has_value();
}

// The new order's id, or empty when it was refused.
inline QString placeLimit(SymbolMap &symbols, OrderRequestSlot &slot, const AppConfigs &configs,
                          const Session &session, const QString &account, OrderSide side, const QString &name,
                          double quantity, double price)
{
    const SymbolPtr sym = symbol(symbols, *slot.business(), configs, session, name);
    const std::optional<OrderRequestResult> answer = send(slot, [&] {
        return slot.business()->ams()->placeOrder({.acct = account,
                                                   .type = OrderType::limit,
                                                   .side = side,
                                                   .symbol = sym,
                                                   .quantity = dec(quantity),
                                                   .execInst = ExecInst::PartialFill,
                                                   .limitPrice = dec(price)});
    });
    return answer ? answer->clOrdId : QString();
}

// Book hooks (of the given kind) that answer YES to every question and
// write the questions down.
template<class Hooks>
class YesHooks : public Hooks
{
public:
    using Hooks::Hooks;

    void ask(QWidget *, const QString &question, std::function<void()> onYes) override
    {
        questions << question;
        if (onYes) {
            onYes();
        }
    }

    QStringList questions;
};

} // namespace BooksSimSteps
