#pragma once

#include "core/models/column_spec.h"

#include <QAbstractTableModel>
#include <QHash>

class Throttle;

// The base of every table of the terminal (books, market watch, histories).
// A model declares its columns once (ColumnTable), answers cells by column
// id, and reports changed cells through markChanged(): the base merges them
// and tells the views once per frame interval with one dataChanged per run
// of adjacent changed rows, so a burst of quotes repaints each visible cell
// at most once per frame and the rows never get rebuilt.
//
// Roles every table answers:
//   Qt::DisplayRole        the cell's text, already formatted for the screen
//   Qt::TextAlignmentRole  from the column's kind: numbers and times on the
//                          trailing edge, the rest on the leading edge (both
//                          follow right-to-left layout); a model may override
//   SortRole               the value the sort proxy orders by: a double for
//                          numbers, a qint64 for times, a QString for texts;
//                          the display text when the model gives none
//   RowKeyRole             the row's stable identity (ticket id, order id,
//                          symbol) as a QString: ties in sorting keep it in order
//                          and views find a row again after a re-sort
//   CellKindRole           the column's CellKind as an int
// Header DisplayRole is the column key's text in the current language; the
// headers are announced again when the language changes.
class TableModelBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        SortRole = Qt::UserRole + 1,
        RowKeyRole,
        CellKindRole,
        // Models add their own roles from here.
        FirstModelRole = Qt::UserRole + 64,
    };

    explicit TableModelBase(ColumnTable columns, QObject *parent = nullptr);
    ~TableModelBase() override;

    ColumnTable columns() const { return m_columns; }
    const ColumnSpec &columnAt(int section) const { return m_columns[std::size_t(section)]; }
    // The section of a column id; -1 when the table has no such column.
    int sectionOf(int columnId) const;
    template<typename Id>
    int sectionOf(Id columnId) const
    {
        return sectionOf(static_cast<int>(columnId));
    }

    int columnCount(const QModelIndex &parent = {}) const final;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const final;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A cell changed; the views hear of it with the next flush.
    void markChanged(int row, int columnId);
    template<typename Id>
    void markChanged(int row, Id columnId)
    {
        markChanged(row, static_cast<int>(columnId));
    }
    // Every cell of the row changed.
    void markRowChanged(int row);
    // Tells the views of pending changes now (a view about to be shown).
    void flushChanges();
    bool changesPending() const;
    Throttle &throttle() const { return *m_throttle; }

protected:
    // The value of one cell for a role; row and section are in range. An
    // invalid QVariant means "nothing for this role".
    virtual QVariant cellData(int row, const ColumnSpec &column, int role) const = 0;
    // The row's stable identity (RowKeyRole of every cell of the row).
    virtual QString rowKey(int row) const
    {
        Q_UNUSED(row);
        return {};
    }

private:
    void emitChanges();
    void dropChanges();

    ColumnTable m_columns;
    Throttle *m_throttle;
    // Changed rows -> bit per section of the changed cells (all bits for a whole row).
    QHash<int, quint64> m_changed;
};
