#pragma once

// Names the one preference whose change is announced on the settings bus.
// The order is fixed; listeners compare values and ignore the rest.
enum class UserSettingsChange {
    numberOfDays,
    showTradeLevels,
    showAskPriceLine,
    pip,
    orderRefresh,
    showOrderEntryConfirm,
    showOrderEntryMessage,
    tradeByLot,
    showBSBtnOnChart,
    sound,
    language,
    theme,
    showNewsUpdate,
    toastDuration,
    toastTransparency,
};
