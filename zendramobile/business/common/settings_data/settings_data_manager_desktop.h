#pragma once

#include <QString>

#include <optional>

// The desktop account preferences of the signed-in account (chart, order-entry
// message, sound, news and desktop alerts, time zone, header summary), held
// for the whole run beside SettingsDataManager. Switches are flags here and
// become "1"/"0" only in the record. Every field is unset until the fetched
// record is applied; the ...OrDefault() readers give the value a reader uses
// meanwhile, the same the saved record would carry.
class SettingsDataManagerDesktop
{
public:
    static SettingsDataManagerDesktop &instance();
    // Tests only: a fresh instance with every field unset.
    static void resetForTest();

    // The log-out reset: every field of this and of SettingsDataManager unset.
    void resetForLogout();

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

    // The lots-or-quantity switch of the books, the lots editor and the trade
    // history: SettingsDataManager::isTradeByLots(), the one switch.
    bool tradeByLot() const;

    // Writers of the shared switches kept by SettingsDataManager.
    void setTradeByLot(bool byLot);
    void setShowOrderEntryConfirm(bool on);
    void setOrderRefresh(bool on);
    void setPip(int pips);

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

private:
    SettingsDataManagerDesktop() = default;
};
