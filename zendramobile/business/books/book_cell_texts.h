#pragma once

#include "business/books/book_table_types.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/symbol.h"

#include <QColor>
#include <QString>

class AppConfigs;
class Session;
class SettingsDataManager;

// The cell texts and sort values the three books share.
namespace BookCells {

// An amount with 2 decimals, thousands grouped ("0.00" for zero).
QString money(double value);
// A price at the symbol's digits (6 without a symbol record).
QString price(const SymbolPtr &symbol, double value, bool grouped = true, int zeroDecimals = 2);
// A quantity in lots of the symbol's lot size when trading by lots (the
// switch of the account's preferences `settings`), else in units; always
// units without a symbol record.
QString quantity(const SettingsDataManager &settings, const SymbolPtr &symbol, double quantity);
// The quantity a column sorts by: divided by the lot size when trading by lots.
double quantitySortValue(const SettingsDataManager &settings, const SymbolPtr &symbol, double quantity);
// The symbol record's name, else the record's own symbol text.
QString symbolName(const SymbolPtr &symbol, const QString &sym);
// The sign colour of an amount, grey at zero.
QColor signColor(double value);
// The live price a ticket or position is valued at: the bid for a buy, the ask
// for a sell; 0 without a symbol record.
double closingQuote(const SymbolPtr &symbol, OrderSide side);

DataCellTypeObj cell(BookTableTitleType type, const QString &text,
                     std::optional<QColor> color = std::nullopt);

// Whether the book shows the native server's columns (server version 0 of `configs`).
bool nativeServer(const AppConfigs &configs);
// Whether the signed-in state `session` runs in ticket (hedging) execution mode.
bool ticketExecutionMode(Session &session);
// Whether the signed-in state `session` runs in position execution mode.
bool positionExecutionMode(Session &session);

} // namespace BookCells
