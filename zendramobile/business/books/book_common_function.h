#pragma once

#include <QColor>
#include <QString>

#include <cmath>

// Small shared rules of the desktop books and the account page.
class BookCommonFunction
{
public:
    // The colour of a signed amount: green above 0, red below 0 and for a
    // value that is not a number; at 0 (also -0.0) grey, or with
    // isGrayNormal false the plain text colour, of the current theme.
    static QColor judgePriceColor(double amount, bool isGrayNormal = true);

    // Negative, 0 or positive, as the values' own comparison.
    template<class T>
    static int compareValues(const T &a, const T &b)
    {
        if (a < b) {
            return -1;
        }
        if (b < a) {
            return 1;
        }
        return 0;
    }
};

// The sections of the account page.
enum class AccountTableTitleType { summary, margin, profitLoss, statistics };

struct AccountTableTitle
{
    static QString key(AccountTableTitleType type);
    // The section title: its translation, in capitals in English, Spanish and
    // Portuguese.
    static QString value(AccountTableTitleType type);
};
