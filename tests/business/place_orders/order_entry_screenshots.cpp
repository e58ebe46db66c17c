// Screenshots of the order-entry panel: every tab, dark and light, English
// and Arabic, with a quote on a currency pair and a stop loss entered.
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "support/gallery_main.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

// The preferences store (never opened) and the signed-in state every look's
// panel reads, kept for the whole run.
struct RunState
{
    // Must stay above session, which is constructed from it; members are initialized in the order
    // they are declared.
    SpUtils store;
    Session session{store};
};

// Built on the first call, not during static initialization, and then shared by every look until
// the program ends.
RunState &runState()
{
    static RunState state;
    return state;
}

// Fills in a currency pair, wraps it in a model and stores it under its own name, the same
// "EUR/USD" the panel is opened with. The quote, 1.08512 to 1.08527, is set on the symbol and on
// the model.
void putSymbol(SymbolMap &symbols, const AppConfigs &configs, Session &session)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = QStringLiteral("EUR/USD");
    symbol->secType = SecurityType::FOR;
    symbol->baseCCY = QStringLiteral("EUR");
    symbol->termCCY = QStringLiteral("USD");
    symbol->dec = 5;
    symbol->pip = 4;
    symbol->lotSize = 100000;
    symbol->minQty = 1000;
    symbol->maxQty = 10000000;
    symbol->bid = 1.08512;
    symbol->ask = 1.08527;
    SymbolModelPtr model = SymbolModel::fromSym(symbol, configs, session);
    model->setBid(1.08512);
    model->setAsk(1.08527);
    symbols.insert(symbol->sym, model);
}

// Draws one look: sets theme and language, builds a fresh panel around a quoted symbol and saves
// one picture per tab. The map, the http object and the context are declared before the panel, so
// they outlive it.
void render(AppConfigs &configs, const QString &folder, bool dark, bool arabic)
{
    Gallery::applyLook(dark, arabic);
    configs.serverVersion = 0;
    Session &session = runState().session;
    session.setSvrAddress(QStringLiteral("localhost"));
    session.setExecutionMode(QStringLiteral("position"));
    // The look's symbol map, handed to the panel through the context.
    SymbolMap symbols;
    putSymbol(symbols, configs, session);
    const QString suffix = QStringLiteral("_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) +
                           QStringLiteral("_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral(".png");
    HttpUtils http{session};
    // One for every look, as the run has one.
    static SettingsDataManager accountSettings(configs, session);
    SessionContext context;
    context.http = &http;
    context.session = &session;
    context.preferencesStore = &runState().store;
    context.configs = &configs;
    context.accountSettings = &accountSettings;
    context.symbols = &symbols;
    // The order requests get the map separately from the context's own symbols pointer.
    context.orderRequests.setSymbols(symbols);
    PlaceOrderEntryWidget panel(QStringLiteral("EUR/USD"), context);
    panel.setLayoutDirection(Gallery::direction(arabic));
    panel.resize(1000, 860);
    panel.show();
    // Must follow the panel's tab order and have a name for every tab, because names.at(tab) needs
    // a valid index. Tab 1 in Arabic and dark gives order_entry_limit_ar_dark.png.
    static const QStringList names = {QStringLiteral("market"), QStringLiteral("limit"),
                                      QStringLiteral("stop"), QStringLiteral("threshold")};
    for (int tab = 0; tab < panel.tabCount(); ++tab) {
        panel.selectTab(tab);
        if (tab == 1) {
            // Toggling starts from the initial state because the panel is new for each look. The
            // stop loss is 108300 units at 5 decimals, 1.08300, which is below the bid of 1.08512.
            panel.form(1)->slTpSection()->slRow()->toggleRadio();
            panel.form(1)->slTpSection()->slRow()->stepper()->toSetValue(Decimal::fromUnits(108300, 5));
        }
        if (tab == 2) {
            // Opened only on the stop tab, so the other pictures show the options as the panel
            // first lays them out.
            panel.form(2)->options()->toggleExpanded();
        }
        Gallery::save(&panel, folder + QStringLiteral("/order_entry_") + names.at(tab) + suffix);
    }
}

} // namespace

// Hands render to the gallery runner together with the looks to draw, and returns the runner's
// result as the exit code.
int main(int argc, char *argv[])
{
    return Gallery::run(argc, argv, QStringLiteral("order_entry_screenshots"), Gallery::allLooks(), render);
}
