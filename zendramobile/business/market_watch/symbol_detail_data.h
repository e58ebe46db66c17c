#pragma once

#include "zendra_mds/business/symbol.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

// A label and its text: one row of the info table or one day column of a week table.
using SymbolDetailPair = std::pair<QString, QString>;
using SymbolDetailPairs = QList<SymbolDetailPair>;

// How the symbol-detail window turns the back office's and the server's
// answers into its rows. Labels are translated at the time of the call.
namespace SymbolDetailData {
// The short weekday label of a back-office day code "0" (Sunday) .. "6";
// the empty text for any other code.
QString dayLabelOfCode(const QString &code);
// The short weekday label of an English day name ("sunday" .. "saturday",
// any case); the empty text for any other name.
QString dayLabelOfName(const QString &name);

// A member as text: "" when absent, numbers in their plain form, "," removed.
QString valueText(const QVariant &value);
// The text of a number read from the member, rounded to `digits` decimals
// when it has more (shortest form, a whole number keeps ".0"); other texts unchanged.
QString roundedText(const QVariant &value, int digits);
// A quantity: the member read as a number (0 when it is not one), thousands grouped.
QString quantityText(const QVariant &value);

// The info rows of the back office's "Symbol" member; `digits` is the
// symbol's price digits (2 when unknown or below 1).
SymbolDetailPairs infoRows(const QString &name, const QVariantMap &settings, int digits);
// The swap schedule of "SwapSchedule": (day label of "day", "factor").
SymbolDetailPairs swapRows(const QVariantList &items);
// The trading schedule of "TradeSchedule" for the symbol; empty when no item
// has a text (the window then asks for the system schedule).
SymbolDetailPairs tradeScheduleRows(const QVariantList &items, const QString &symbol);
// The trading schedule of the system schedule's "TradingSchedule" items.
SymbolDetailPairs systemScheduleRows(const QVariantList &items);
// The system schedule answer: "responseData" holds JSON text in turn. Empty
// when it cannot be read.
QVariantList systemScheduleItems(const QVariant &body);

// MT gateway: the info rows and the trading sessions of the server's record.
SymbolDetailPairs mtInfoRows(const Symbol &symbol);
SymbolDetailPairs mtScheduleRows(const Symbol &symbol);

// The value as the info table shows it: in right-to-left layouts a value
// ending with "%" shows the "%" first, in left-to-right ones a value starting
// with "%" shows it last.
QString percentShown(const QString &value, bool rtl);

// The JSON text of the system-schedule request's "postData".
QString systemScheduleMessage();
} // namespace SymbolDetailData
