#pragma once

#include <QCollator>
#include <QSortFilterProxyModel>

// The sorting of every table: a proxy over a TableModelBase that orders rows
// by the cells' SortRole (numbers and times by value, texts in the current
// language's order with numbers inside by value, case ignored) and breaks
// ties by RowKeyRole, so rows of equal value keep one order while quotes
// change them. Columns of kind Action do not sort. A cell without a value
// sorts after every cell with one, whichever the direction.
class TableSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TableSortProxy(QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // -1, 0 or 1 as left is before, equal to or after right in ascending order.
    int compareValues(const QVariant &left, const QVariant &right) const;

    QCollator m_collator;
};
