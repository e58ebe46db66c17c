/*
 * Picks the colour of a signed amount and the translated titles of the account page's sections.
 */
#include "business/books/book_common_function.h"

#include "core/languages/language_utils.h"
#include "res/colors/book_colors.h"
#include "res/current_theme.h"

QColor BookCommonFunction::judgePriceColor(double amount, bool isGrayNormal)
{
    // NaN compares false with every number, so without its own test it would pass both comparisons
    // and get the zero colour.
    if (std::isnan(amount) || amount < 0) {
        return BookColors::amountBelow();
    }
    if (amount > 0) {
        return BookColors::amountAbove();
    }
    // The theme on show: views recolour while it changes, before the stored
    // preference follows.
    const bool dark = CurrentTheme::isDark();
    return isGrayNormal ? BookColors::amountZeroGrey(dark) : BookColors::amountZeroPlain(dark);
}

QString AccountTableTitle::key(AccountTableTitleType type)
{
    switch (type) {
    case AccountTableTitleType::summary:
        return QStringLiteral("wallet_subtitle_summary");
    case AccountTableTitleType::margin:
        return QStringLiteral("wallet_subtitle_margin");
    case AccountTableTitleType::profitLoss:
        return QStringLiteral("wallet_subtitle_profit_loss");
    case AccountTableTitleType::statistics:
        return QStringLiteral("wallet_subtitle_statistics");
    }
    // Reached only by a value outside the four enumerators. With no default case the compiler can
    // warn when a new section lacks a key.
    return QString();
}

QString AccountTableTitle::value(AccountTableTitleType type)
{
    return LanguageUtils::upperEngLan(key(type));
}
