/*
 * Sorts a table by the type of its values instead of by their text alone. A sort request first has
 * to pass the check for button columns; then the base proxy asks lessThan() about pairs of rows,
 * which settles empty cells and ties itself and leaves the rest to compareValues(). The base
 * reverses lessThan() for a descending sort, so rules that hold in both directions have to be
 * answered reversed there. The collator follows the application's language, and a change of
 * language sorts again.
 */
#include "core/models/table_sort_proxy.h"

#include "core/languages/message_utils.h"
#include "core/models/table_model_base.h"

#include <QDateTime>

#include <cmath>

namespace {

// Goes by the stored type: a number held as a string is compared as text.
bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A cell without a sortable value: no value at all, an empty text, or a number that is none.
bool isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
        // NaN is neither less nor greater than any number, so compare3 would call it equal to all
        // of them and the order would be inconsistent. Counted as empty, it gets a fixed place.
        return std::isnan(value.toDouble());
    case QMetaType::QString:
        return value.toString().isEmpty();
    default:
        return false;
    }
}

template<typename T>
int compare3(T left, T right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

QLocale collatorLocale()
{
    const Message &message = Message::instance();
    return QLocale(message.languageCode() + u'_' + message.countryCode());
}

} // namespace

TableSortProxy::TableSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_collator(collatorLocale())
{
    setSortRole(TableModelBase::SortRole);
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    connect(&Message::instance(), &Message::languageChanged, this, [this]() {
        m_collator.setLocale(collatorLocale());
        // The present order was built with the old collation. The sort column is -1 while nothing
        // is sorted, and then there is no order to rebuild.
        if (sortColumn() >= 0) {
            invalidate();
        }
    });
}

void TableSortProxy::sort(int column, Qt::SortOrder order)
{
    if (column >= 0 && sourceModel()) {
        const QVariant kind = sourceModel()->headerData(column, Qt::Horizontal, TableModelBase::CellKindRole);
        // A refused request leaves the current sort column and direction in place. A header
        // without a kind counts as sortable, and column -1 goes through to the base, which
        // restores the source order.
        if (kind.isValid() && kind.toInt() == int(CellKind::Action)) {
            return;
        }
    }
    QSortFilterProxyModel::sort(column, order);
}

bool TableSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant leftValue = left.data(sortRole());
    const QVariant rightValue = right.data(sortRole());
    const bool leftEmpty = isEmptyValue(leftValue);
    const bool rightEmpty = isEmptyValue(rightValue);
    // Empty cells go last in both directions: the proxy flips lessThan for
    // a descending sort, so flip the answer for them as well.
    const bool descending = sortOrder() == Qt::DescendingOrder;
    if (leftEmpty != rightEmpty) {
        // For an empty left cell against 5 this gives false ascending and true descending; after
        // the reversal the empty cell is last both times.
        return descending ? leftEmpty : rightEmpty;
    }
    // Two empty cells count as equal, so their row keys decide.
    int order = leftEmpty ? 0 : compareValues(leftValue, rightValue);
    if (order == 0) {
        // Ties keep the order of their keys in both directions.
        order = compareValues(left.data(TableModelBase::RowKeyRole), right.data(TableModelBase::RowKeyRole));
        // For keys T1 and T2 this gives true ascending and false descending, which puts T1 first
        // either way. Equal keys give false in both directions.
        return descending ? order > 0 : order < 0;
    }
    return order < 0;
}

int TableSortProxy::compareValues(const QVariant &left, const QVariant &right) const
{
    if (isNumeric(left) && isNumeric(right)) {
        // Two 64-bit integers are compared as they are: a double is exact only up to 2^53, so
        // 9007199254740993 would equal 9007199254740992.
        if (left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong) {
            return compare3(left.toLongLong(), right.toLongLong());
        }
        return compare3(left.toDouble(), right.toDouble());
    }
    if (left.typeId() == QMetaType::QDateTime && right.typeId() == QMetaType::QDateTime) {
        return compare3(left.toDateTime(), right.toDateTime());
    }
    // Takes every other pair, also a number against a text, by their string forms.
    const int order = m_collator.compare(left.toString(), right.toString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
