/*
 * Turns numbers and symbol records into the texts, colours, sort values and cells of the books. A
 * null symbol is accepted wherever one is taken: the helpers then pass on std::nullopt, the
 * fallback text or zero instead of reading the record.
 */
#include "business/books/book_cell_texts.h"

#include "app/global/app_configs.h"
#include "business/books/book_common_function.h"
#include "business/common/order_common_function.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "core/storage/session.h"
#include "core/utils/string_utils.h"

namespace BookCells {

QString money(double value)
{
    return StringUtils::getDecimalPrice(2, value);
}

QString price(const SymbolPtr &symbol, double value, bool grouped, int zeroDecimals)
{
    return StringUtils::getDecimalPrice(symbol ? std::optional<int>(symbol->dec) : std::nullopt, value,
                                        grouped, zeroDecimals);
}

QString quantity(const SettingsDataManager &settings, const SymbolPtr &symbol, double quantity)
{
    return OrderCommonFunction::setQuantityValueByTradeLotSet(symbol ? std::optional<double>(symbol->lotSize)
                                                                     : std::nullopt,
                                                              quantity, true, settings.isTradeByLots());
}

double quantitySortValue(const SettingsDataManager &settings, const SymbolPtr &symbol, double quantity)
{
    if (!settings.isTradeByLots()) {
        return quantity;
    }
    // Rows sort by lots even when their symbols' lot sizes differ: with divisors of 100000 and
    // 100, 50000 units sort as 0.5 and 1000 units as 10.
    return quantity / OrderCommonFunction::handlingLotSize(symbol ? std::optional<double>(symbol->lotSize)
                                                                  : std::nullopt);
}

QString symbolName(const SymbolPtr &symbol, const QString &sym)
{
    return symbol ? symbol->sym : sym;
}

QColor signColor(double value)
{
    return BookCommonFunction::judgePriceColor(value);
}

double closingQuote(const SymbolPtr &symbol, OrderSide side)
{
    if (!symbol) {
        return 0;
    }
    // The price at which the holding would be closed, as a buy is closed by selling at the bid.
    return side == OrderSide::buy ? symbol->bid : symbol->ask;
}

DataCellTypeObj cell(BookTableTitleType type, const QString &text, std::optional<QColor> color)
{
    return DataCellTypeObj{100, type, text, color};
}

bool nativeServer(const AppConfigs &configs)
{
    // The exact complement of the serverVersion >= 1 test in BookPanelTabs::titleTypes; the two
    // must agree.
    return configs.serverVersion < 1;
}

bool ticketExecutionMode(Session &session)
{
    // An exact, case-sensitive match; for a third mode such as "na" this and positionExecutionMode
    // are both false.
    return session.executionMode() == QStringLiteral("ticket");
}

bool positionExecutionMode(Session &session)
{
    return session.executionMode() == QStringLiteral("position");
}

} // namespace BookCells
