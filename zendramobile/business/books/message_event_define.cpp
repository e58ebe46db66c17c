/*
 * Turns an exec-type code into a trade event by table lookup. A row holds one code and its event
 * in the six situations, and each public function reads one fixed column through lookup. Where the
 * code alone does not settle the event, the cell holds a marker, and the function for that column
 * decides from the comment. The table is constant and no state is kept, so the functions can be
 * called in any order.
 */
#include "business/books/message_event_define.h"

#include <array>

namespace {

using E = TradeEventType;

// One column per reading; `byComment` marks the cells that the comment decides.
enum Column { order, closeNone, closeSet, modifySet, modifyZero, modifyNone, columnCount };

struct Row
{
    const char *code;
    // Indexed by Column, so a row's values must stay in the order of that enum.
    std::array<E, columnCount> events;
};

// The marker borrows the value allEvent, so no cell can use allEvent as a real result. It stands
// only in the order and modifyNone columns; the other four functions return the lookup unchecked,
// so a marker in their columns would come out as an event.
constexpr E byComment = E::allEvent;

// clang-format off
constexpr std::array<Row, 14> kRows{{
    {"0",  {E::enter, E::enter, E::enter, E::enter, E::enter, E::enter}},
    {"1",  {E::filled, E::filled, E::filled, E::filled, E::filled, E::filled}},
    {"2",  {E::filled, E::filled, E::filled, E::filled, E::filled, E::filled}},
    {"F",  {E::filled, E::filled, E::filled, E::na, E::na, E::na}},
    {"4",  {E::x, E::x, E::enter, E::modifyConfirmed, E::modifyConfirmed, byComment}},
    {"5",  {byComment, E::enter, E::enter, E::modify, E::modifyConfirmed, byComment}},
    {"6",  {E::cancel, E::cancel, E::enter, E::modifyConfirmed, E::modify, E::modify}},
    {"8",  {byComment, E::rejectEnter, E::rejectEnter, E::modifyRejected, E::modifyRejected, E::modifyRejected}},
    {"E",  {E::replace, E::replace, E::enter, E::modify, E::replace, E::replace}},
    {"RC", {E::rejectCancel, E::rejectCancel, E::rejectEnter, E::modifyRejected, E::modifyRejected, E::modifyRejected}},
    {"RP", {E::rejectReplace, E::rejectReplace, E::rejectEnter, E::modifyRejected, E::modifyRejected, E::modifyRejected}},
    {"RE", {E::rejectEnter, E::na, E::na, E::na, E::na, E::na}},
    {"K",  {E::distributed, E::distributed, E::distributed, E::distributed, E::distributed, E::distributed}},
    {"J",  {E::allocated, E::allocated, E::allocated, E::allocated, E::allocated, E::allocated}},
}};
// clang-format on

E lookup(Column column, const QString &code)
{
    for (const Row &row : kRows) {
        if (code == QLatin1String(row.code)) {
            return row.events[column];
        }
    }
    return E::na;
}

} // namespace

namespace MessageEventDefine {

TradeEventType getOrderEventStrByExecType(const QString &code, const QString &comment)
{
    const E event = lookup(order, code);
    if (event != byComment) {
        return event;
    }
    // Only the rows 5 and 8 carry the marker in this column, so past this test the code is 8.
    if (code == QLatin1String("5")) {
        return comment.isEmpty() ? E::x : E::replace;
    }
    return comment == QLatin1String("Reject Cancel") ? E::rejectCancel : E::rejectEnter;
}

TradeEventType closeTicketInitialNoSLAndTPEventStrByExecType(const QString &code)
{
    return lookup(closeNone, code);
}

TradeEventType closeTicketInitialExitSLAndTPEventStrByExecType(const QString &code)
{
    return lookup(closeSet, code);
}

TradeEventType modifyTicketInitialExitSLAndTPEventStrByExecType(const QString &code)
{
    return lookup(modifySet, code);
}

TradeEventType modifyTicketZeroSettingSLAndTPEventStrByExecType(const QString &code)
{
    return lookup(modifyZero, code);
}

TradeEventType modifyTicketInitialNoSLAndTPEventStrByExecType(const QString &code, const QString &comment)
{
    const E event = lookup(modifyNone, code);
    if (event != byComment) {
        return event;
    }
    // Reached for codes 4 and 5 only: 4 with the comment X gives modifyConfirmed, 4 with another
    // comment or none gives modifyRejected.
    return comment == QLatin1String("X") ? E::modifyConfirmed : E::modifyRejected;
}

} // namespace MessageEventDefine
