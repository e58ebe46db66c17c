#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>
#include <variant>

// The side or deal kind of a history row; the order is the stored index.
enum class HistoryOrderSide {
    all,
    buy,
    sell,
    withdraw,
    deposit,
    balance,
    credit,
    charge,
    correction,
    bonus,
    commission,
    commissionDaily,
    commissionMonthly,
    agentDaily,
    agentMonthly,
    interestRate,
    buyCanceled,
    sellCanceled,
    dividend,
    dividendFranked,
    tax,
    agent,
    soCompensation,
    soCompensationCredit,
};
constexpr int kHistoryOrderSideCount = 24;

enum class HistoryOrderStatus { open, partiallyClosed, closed, na };
constexpr int kHistoryOrderStatusCount = 4;

namespace HistoryOrderSides {
// The value's name ("all", "buy", "commissionDaily").
QString name(HistoryOrderSide side);
// The first value whose name equals the title, both lower-cased; all when none does.
HistoryOrderSide fromTitle(const QString &title);
// Own server: all, buy, sell, withdraw, deposit. MT: all, buy, sell, then
// balance .. soCompensationCredit, at the positions of the MT deal actions.
QList<HistoryOrderSide> availableValues(bool mtServer);
} // namespace HistoryOrderSides

// Reading a back-office record: a field of the wrong kind makes the whole
// reply unreadable (the error names the field).
struct HistoryReadError
{
    QString message;
};

// One trade element of the "ClosedTickets" list; every field may be absent.
// Written back with the same keys in the same order.
class HistoryDataModel
{
public:
    enum Field {
        SettlementDate,
        TicketNO,
        Account,
        OpenDate,
        OpenTime,
        ClOrderID,
        Side,
        Quantity,
        Symbol,
        OpenPrice,
        OpenConversionRate,
        AvgOpenPrice,
        AvgOpenConversionRate,
        SL,
        TP,
        LastUpdatedDate,
        LastUpdateTime,
        LastMarketPrice,
        LastConversionRate,
        OpenPL,
        QuantityClosed,
        AvgClosePrice,
        AvgCloseConversionRate,
        ClosedPL,
        PL,
        Commission,
        Swap,
        SwapClose,
        comment,
        syscomment,
        DateTime,
        recordType,
        kFieldCount
    };

    static const char *key(Field field);
    static std::variant<HistoryDataModel, HistoryReadError> fromJson(const QVariantMap &json);
    QVariantMap toJson() const;

    std::optional<QString> text(Field field) const;
    std::optional<double> number(Field field) const;

private:
    std::array<QVariant, kFieldCount> m_values;
};

// The detail of a dividend movement: fifteen texts.
class Dividend
{
public:
    static constexpr int kFieldCount = 15;
    static const char *key(int index);
    static std::variant<Dividend, HistoryReadError> fromJson(const QVariantMap &json);
    QVariantMap toJson() const;

    std::optional<QString> value(int index) const { return m_values[std::size_t(index)]; }
    void setValue(int index, std::optional<QString> value)
    {
        m_values[std::size_t(index)] = std::move(value);
    }
    std::optional<QString> symbol() const { return m_values[2]; }
    std::optional<QString> qty() const { return m_values[10]; }
    std::optional<QString> ticket() const { return m_values[14]; }

    bool operator==(const Dividend &other) const = default;

private:
    std::array<std::optional<QString>, kFieldCount> m_values;
};

// A deposit, withdrawal or other money movement of the "ClosedTickets" list.
struct HistoryDepositWithdrawModel
{
    std::optional<qint64> no;
    std::optional<QString> agent;
    std::optional<double> amount;
    std::optional<QString> id;
    std::optional<QString> txntime;
    std::optional<QString> type;
    std::optional<QString> txndate;
    std::optional<QString> account;
    std::optional<QString> dateTime;
    std::optional<QString> recordType;
    std::optional<QString> comment;
    std::optional<Dividend> dividend;
    std::optional<QString> ccy;

    static std::variant<HistoryDepositWithdrawModel, HistoryReadError> fromJson(const QVariantMap &json);
    QVariantMap toJson() const;
    bool operator==(const HistoryDepositWithdrawModel &other) const = default;
};

// One trade row of the History table.
struct MessageHistoryModel
{
    std::optional<qint64> id;
    std::optional<QString> ticketNo;
    QString symbol;
    std::optional<double> quantity;
    std::optional<QString> openTime;
    std::optional<QString> closeTime;
    HistoryOrderSide side = HistoryOrderSide::all;
    HistoryOrderStatus status = HistoryOrderStatus::closed;
    std::optional<double> openPL;
    std::optional<double> closedPL;
    std::optional<double> openPrice;
    std::optional<double> closePrice;
    std::optional<double> closedQuantity;
    std::optional<double> commission;
    std::optional<double> conversionRate;
    std::optional<double> swap;
    std::optional<double> tp;
    std::optional<double> sl;
    std::optional<int> digits;
    std::optional<QString> comment;

    bool operator==(const MessageHistoryModel &other) const = default;
};

// A row of the History table: a trade or a money movement.
using HistoryRow = std::variant<MessageHistoryModel, HistoryDepositWithdrawModel>;

// The totals of the range; absent fields show as 0.00.
struct HistoryTotalModel
{
    std::optional<double> totalProfitLoss;
    std::optional<double> totalDeposit;
    std::optional<double> totalWithdraw;
    std::optional<double> netTotal;
    std::optional<double> totalCommission;
    std::optional<double> totalSwap;
    std::optional<double> totalClosedPL;

    static std::variant<HistoryTotalModel, HistoryReadError> fromJson(const QVariantMap &json);
    void reset();
};

// The paging information of a back-office reply ("Tickets").
struct HistoryPageModel
{
    std::optional<qint64> total;
    std::optional<qint64> pages;
    std::optional<qint64> size;
    std::optional<bool> hasNextPage;
    std::optional<bool> isLastPage;
    std::optional<bool> hasPreviousPage;
    std::optional<qint64> pageSize;
    std::optional<bool> isFirstPage;
    std::optional<qint64> pageNum;

    static std::variant<HistoryPageModel, HistoryReadError> fromJson(const QVariantMap &json);
};

// Kinds of JSON values as the HTTP layer hands them over.
namespace HistoryJson {
bool isNumber(const QVariant &value);
bool isNull(const QVariant &value);
} // namespace HistoryJson
