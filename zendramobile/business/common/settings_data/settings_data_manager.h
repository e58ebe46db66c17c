#pragma once

#include "core/utils/event_bus.h"

#include <QString>

#include <memory>
#include <optional>

class AppConfigs;
class Session;

// The account preferences of the signed-in account, one field per key of the
// stored record (order refresh and confirmation, price increment, lot and
// one-click trading, market depth, price alerts; the chart, order-entry
// message, sound, news, toast, time zone and header summary), held for the
// whole run. Every field is unset until the fetched record is applied; the
// ...OrDefault() readers give the value a reader uses meanwhile, the same the
// saved record would carry. Readers ask at each use; nothing here caches the
// server mode or the account's permissions: those come from the configuration
// (the server version) and the signed-in state (the execution mode, the
// account's lot-trading permission and its stored one-click switch) it is
// handed, which outlive it.
//
// Changes of the preferences are announced on its bus (changes(),
// settings_changed_event_bus.h tells what travels there): the views and view
// models handed these preferences listen there, the settings and the pages
// that change a preference fire there. The listeners go before it does.
class SettingsDataManager
{
public:
    SettingsDataManager(AppConfigs &configs, Session &session)
        : m_configs(&configs)
        , m_session(&session)
        , m_changes(std::make_unique<EventBus>(QStringLiteral("settingsChangedEventBus")))
    {}

    // Every field unset again, so the next account starts from its own record
    // (and never saves this account's preferences or price alerts as its own);
    // the bus and its listeners stay.
    void resetForLogout();

    // The bus the changes of these preferences are announced on. Listening
    // changes no preference, so a reader handed them read-only listens too.
    EventBus &changes() const { return *m_changes; }

    // These four switches stay texts as they travel in the record.
    std::optional<QString> orderRefreshText; // "order_refresh"
    std::optional<QString> orderConfirmText; // "order_entry_confirm"
    std::optional<QString> lotTradingText;   // "lot_trading"
    std::optional<QString> oneClickText;     // "trade_one_click"
    std::optional<int> priceIncrement;       // "price_increment", pips
    std::optional<int> marketDepth;          // "market_depth"
    std::optional<QString> priceAlertText;   // "price_alert", the encoded alert list

    // The window's switches are flags; they become "1"/"0" only in the record.
    std::optional<int> numberOfDays;           // "number_days"
    std::optional<bool> showTradeLevels;       // "show_trade_level"
    std::optional<bool> showAskPriceLine;      // "show_ask_price"
    std::optional<bool> showOrderEntryMessage; // "show_order_entry_message"
    std::optional<bool> showBSBtnOnChart;      // "show_buy_sell_button"
    std::optional<bool> expandBSBtnOnChart;    // "expand_buy_sell_button"
    std::optional<bool> sound;                 // "sound"
    std::optional<bool> showNewsUpdate;        // "show_news_update"
    std::optional<int> toastDuration;          // "toast_duration", seconds
    std::optional<int> toastTransparency;      // "toast_transparency", per cent
    std::optional<QString> timeZone;           // "timeZone", short zone name
    std::optional<bool> showSummaryHeader;     // "showSummaryHeader"

    // Amounts in lots: always on an MT4/MT5 gateway, never in position mode,
    // else the "lot_trading" choice (unset counts as on).
    bool tradeByLot() const;
    void setTradeByLot(bool byLot);
    // The one lots-or-quantity switch of every view: quantity where the
    // account has no lot-trading permission, else tradeByLot() (lots on an
    // MT4/MT5 gateway, quantity in position mode, else the choice).
    bool isTradeByLots() const;
    // Confirm orders and closing, cancelling, merging: on unless the text is set
    // to something other than "1".
    bool isOrderConfirm() const;
    // The stored text is off only when it is "0"; unset, the account's stored
    // one-click switch.
    bool oneClickTrading() const;
    // Also hands the flag to Session, which stores the per-account switch only
    // when it changes.
    void setOneClickTrading(bool on);
    void setShowOrderEntryConfirm(bool on) { orderConfirmText = switchText(on); }
    void setOrderRefresh(bool on) { orderRefreshText = switchText(on); }
    void setPip(int pips) { priceIncrement = pips; }

    // The values readers take while a field is unset.
    int priceIncrementOrDefault() const { return priceIncrement.value_or(1); }
    int marketDepthOrDefault() const { return marketDepth.value_or(3); }
    QString priceAlertTextOrDefault() const { return priceAlertText.value_or(QString()); }
    int numberOfDaysOrDefault() const { return numberOfDays.value_or(2); }
    bool showTradeLevelsOrDefault() const { return showTradeLevels.value_or(false); }
    bool showAskPriceLineOrDefault() const { return showAskPriceLine.value_or(false); }
    bool showOrderEntryMessageOrDefault() const { return showOrderEntryMessage.value_or(true); }
    bool showBSBtnOnChartOrDefault() const { return showBSBtnOnChart.value_or(false); }
    bool expandBSBtnOnChartOrDefault() const { return expandBSBtnOnChart.value_or(true); }
    bool soundOrDefault() const { return sound.value_or(false); }
    bool showNewsUpdateOrDefault() const { return showNewsUpdate.value_or(true); }
    int toastDurationOrDefault() const { return toastDuration.value_or(5); }
    int toastTransparencyOrDefault() const { return toastTransparency.value_or(20); }
    QString timeZoneOrDefault() const { return timeZone.value_or(QStringLiteral("EST")); }
    bool showSummaryHeaderOrDefault() const { return showSummaryHeader.value_or(true); }

    // Whether the trading server leaves no choice: lots on an MT4/MT5 gateway,
    // quantity in position mode; nullopt where the trader's choice counts.
    std::optional<bool> serverDecidesLots() const;
    // "1" or "0", as switches travel in the record.
    static QString switchText(bool on);

private:
    // Pointers, so that resetForLogout() can assign a fresh record.
    AppConfigs *m_configs;
    Session *m_session;
    std::unique_ptr<EventBus> m_changes;
};
