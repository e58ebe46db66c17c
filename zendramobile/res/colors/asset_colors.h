#pragma once

#include <QColor>

// Colours of the account values: the margin gauge and signed amounts.
class AssetColors
{
public:
    // The margin gauge by how close the account is to its margin call.
    static QColor gaugeSafe();
    static QColor gaugeCaution();
    static QColor gaugeWarning();
    static QColor gaugeDanger();

    // A signed amount: profit, loss, and exactly zero in the given theme.
    static QColor amountProfit();
    static QColor amountLoss();
    static QColor amountZero(bool dark);
};
