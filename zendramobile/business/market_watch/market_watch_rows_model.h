#pragma once

#include "business/trade/symbol_model.h"
#include "business/trade/trade_list_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <limits>
#include <memory>

class SymbolModelChanges;
class Throttle;

// The rows of one market-watch page: tab headers and symbols, as the
// market-watch controller lists them. A quote changes a symbol's texts in
// place; the model then tells its views that the row's prices changed, at
// most once per frame for all rows together, so a burst of quotes repaints
// the visible rows once and never rebuilds anything. A new row list comes
// only with a notification of the controller (setRows).
class MarketWatchRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        // Whether the row is a tab header.
        IsTabRole = Qt::UserRole + 1,
        // The row's serial (unique for the run).
        SerialRole,
        // Named by the notices of changed prices: the row's texts changed,
        // never its size, so no view needs to lay its rows out again.
        PricesRole,
    };

    // Listens to `changes`, the channel of the rows' symbol models, which outlives it.
    explicit MarketWatchRowsModel(const SymbolModelChanges &changes, QObject *parent = nullptr);
    ~MarketWatchRowsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces the rows. Rows that stay in place keep their views' state.
    void setRows(QList<std::shared_ptr<TradeSymbolInterface>> rows);
    const QList<std::shared_ptr<TradeSymbolInterface>> &rows() const { return m_rows; }

    // The tab or symbol of a row (nullptr when the row is the other kind or out of range).
    TradeListModelPtr tabAt(int row) const;
    SymbolModelPtr symbolAt(int row) const;
    // The row of a symbol object, or -1.
    int rowOf(const SymbolModel *symbol) const;

    // The rows a view shows, first to last (last < first: none). Quotes of
    // other rows owe no repaint: a row scrolled into view is painted from
    // its current texts. All rows until a view tells.
    void setShownRows(int first, int last);
    // Repaints owed to quotes are sent now (tests, a view about to be shown).
    void flushPriceChanges();
    // Rows whose prices changed and whose repaint is still owed.
    int pendingPriceRows() const { return int(m_dirty.size()); }
    // The symbol rows whose removal is under way.
    const QSet<int> &removingRows() const { return m_removing; }

Q_SIGNALS:
    // A symbol's removal started or ended, or the rows changed.
    void removingRowsChanged();
    // The rows whose prices changed since the last notice, ascending; sent
    // just before the dataChanged notice of the same rows (PricesRole).
    void pricesChanged(const QList<int> &rows);

private:
    void watch(const SymbolModelPtr &symbol, int row);
    void removingChanged(int row, bool removing);
    void markDirty(int row);
    void flush();

    QList<std::shared_ptr<TradeSymbolInterface>> m_rows;
    QHash<const SymbolModel *, int> m_rowOf;
    QSet<int> m_dirty;
    QSet<int> m_removing;
    int m_shownFirst = 0;
    int m_shownLast = std::numeric_limits<int>::max();
    Throttle *m_throttle;
};
