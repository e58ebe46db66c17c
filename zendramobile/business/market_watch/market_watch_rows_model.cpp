/*
 * Serves tab headers and symbols as one flat list and turns symbol changes into row notices. A
 * hash from symbol object to row finds the row of a changed symbol; rows on screen are collected
 * in a dirty set, which the throttle later sends through flush. Removal changes skip the throttle
 * and are told at once. Row numbers in the hash and both sets are valid only for the current list,
 * so setRows rebuilds them together.
 */
#include "business/market_watch/market_watch_rows_model.h"

#include "business/shell/data/symbol_model_changes.h"
#include "core/models/throttle.h"

#include <algorithm>

namespace {

// Beyond this many changed rows one range covers them all.
constexpr int kSingleRowSignals = 16;

} // namespace

MarketWatchRowsModel::MarketWatchRowsModel(const SymbolModelChanges &changes, QObject *parent)
    : QAbstractListModel(parent)
    , m_throttle(new Throttle([this] { flush(); }, this))
{
    // One connection for all rows: a connection per symbol costs more than the row itself.
    connect(&changes, &SymbolModelChanges::textsChanged, this, [this](const SymbolModel *symbol) {
        // The notice names a symbol only; one that is not among the rows is ignored.
        const auto it = m_rowOf.constFind(symbol);
        if (it != m_rowOf.cend()) {
            markDirty(*it);
        }
    });
    connect(&changes, &SymbolModelChanges::isRemovingChanged, this,
            [this](const SymbolModel *symbol, bool removing) {
                const auto it = m_rowOf.constFind(symbol);
                if (it != m_rowOf.cend()) {
                    removingChanged(*it, removing);
                }
            });
}

MarketWatchRowsModel::~MarketWatchRowsModel() = default;

int MarketWatchRowsModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarketWatchRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const std::shared_ptr<TradeSymbolInterface> &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // isTab decides a row's concrete type; the static casts here, in setRows, tabAt and
        // symbolAt rely on it.
        if (row->isTab()) {
            return static_cast<const TradeListModelAbstract &>(*row).titleForWeb();
        }
        return static_cast<const SymbolModel &>(*row).name();
    case IsTabRole:
        return row->isTab();
    case SerialRole:
        return row->serial();
    default:
        return {};
    }
}

void MarketWatchRowsModel::setRows(QList<std::shared_ptr<TradeSymbolInterface>> rows)
{
    // Old row numbers mean nothing in the new list. A flush still waiting would report them, so it
    // is cancelled along with the dirty set.
    m_rowOf.clear();
    m_dirty.clear();
    const bool wasRemoving = !m_removing.isEmpty();
    m_removing.clear();
    m_throttle->cancel();
    const bool sameCount = rows.size() == m_rows.size();
    // A changed count needs a full reset, and the reset must begin before m_rows is replaced.
    if (!sameCount) {
        beginResetModel();
    }
    m_rows = std::move(rows);
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_rows.at(row)->isTab()) {
            watch(std::static_pointer_cast<SymbolModel>(m_rows.at(row)), row);
        }
    }
    if (!sameCount) {
        endResetModel();
    } else if (!m_rows.isEmpty()) {
        // Same number of rows: the views keep their scroll position and lay
        // the rows out again (an opened row changes its height).
        Q_EMIT layoutAboutToBeChanged();
        Q_EMIT layoutChanged();
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    // Also sent when removals existed only before, so listeners drop the old rows.
    if (wasRemoving || !m_removing.isEmpty()) {
        Q_EMIT removingRowsChanged();
    }
}

void MarketWatchRowsModel::watch(const SymbolModelPtr &symbol, int row)
{
    const SymbolModel *raw = symbol.get();
    if (m_rowOf.contains(raw)) {
        return; // one symbol listed twice keeps its first row
    }
    m_rowOf.insert(raw, row);
    if (raw->isRemoving()) {
        m_removing.insert(row);
    }
}

void MarketWatchRowsModel::removingChanged(int row, bool removing)
{
    const QModelIndex at = index(row);
    // Sent even when the set already agrees, since the row must repaint; the signal below is only
    // for a real change of the set.
    Q_EMIT dataChanged(at, at);
    if (m_removing.contains(row) == removing) {
        return;
    }
    if (removing) {
        m_removing.insert(row);
    } else {
        m_removing.remove(row);
    }
    Q_EMIT removingRowsChanged();
}

TradeListModelPtr MarketWatchRowsModel::tabAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row)->isTab()) {
        return nullptr;
    }
    return std::static_pointer_cast<TradeListModelAbstract>(m_rows.at(row));
}

SymbolModelPtr MarketWatchRowsModel::symbolAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row)->isTab()) {
        return nullptr;
    }
    return std::static_pointer_cast<SymbolModel>(m_rows.at(row));
}

int MarketWatchRowsModel::rowOf(const SymbolModel *symbol) const
{
    return m_rowOf.value(symbol, -1);
}

void MarketWatchRowsModel::setShownRows(int first, int last)
{
    m_shownFirst = first;
    m_shownLast = last;
}

void MarketWatchRowsModel::markDirty(int row)
{
    // With rows 10 to 25 shown, a quote for row 30 ends here. Several quotes for one shown row
    // leave a single entry in the set.
    if (row < m_shownFirst || row > m_shownLast) {
        return; // off screen: no timer, no notice
    }
    m_dirty.insert(row);
    m_throttle->request();
}

void MarketWatchRowsModel::flushPriceChanges()
{
    // Cancelled first, so the waiting request does not fire after the rows have been sent.
    m_throttle->cancel();
    flush();
}

void MarketWatchRowsModel::flush()
{
    if (m_dirty.isEmpty()) {
        return;
    }
    static const QList<int> kPriceRoles{PricesRole};
    // Copied and cleared before any signal, so rows marked by a slot start a new batch instead of
    // being lost.
    QList<int> rows(m_dirty.cbegin(), m_dirty.cend());
    m_dirty.clear();
    // The set has no order; the signal promises ascending rows, and the range below needs the
    // smallest first and the largest last.
    std::sort(rows.begin(), rows.end());
    Q_EMIT pricesChanged(rows);
    // Three changed rows send three notices. Seventeen rows lying between 4 and 40 send one for 4
    // to 40, which also covers unchanged rows in between.
    if (rows.size() <= kSingleRowSignals) {
        for (const int row : std::as_const(rows)) {
            const QModelIndex at = index(row);
            Q_EMIT dataChanged(at, at, kPriceRoles);
        }
    } else {
        Q_EMIT dataChanged(index(rows.first()), index(rows.last()), kPriceRoles);
    }
}
