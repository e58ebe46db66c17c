/*
 * Collects changed cells and announces them to the views in a few merged signals, and answers
 * reads of cells and headers from the column table. A mark sets bits in a per-row mask and asks
 * the throttle for a run; that run, or an explicit flush, takes the whole record and emits it. Row
 * numbers are only meaningful while the rows stand still, so the constructor ties the record to
 * the model's own signals of structural change, which empty it. Reads are checked here first, then
 * handed to the subclass by row and column.
 */
#include "core/models/table_model_base.h"

#include "core/languages/message_utils.h"
#include "core/models/throttle.h"

#include <QList>

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr int kMaskBits = 64;
constexpr quint64 kWholeRow = ~quint64(0);

// Section 2 gives 4, the third bit. A section from 64 on has no bit of its own, and shifting that
// far is undefined, so it marks the whole row instead. The section must not be negative;
// markChanged() checks that.
quint64 sectionBit(int section)
{
    return section < kMaskBits ? quint64(1) << section : kWholeRow;
}

} // namespace

// The column table is a span, so the array behind it must outlive the model. The throttle is a
// child object and goes with the model.
TableModelBase::TableModelBase(ColumnTable columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
    , m_throttle(new Throttle([this]() { emitChanges(); }, this))
{
    connect(&Message::instance(), &Message::languageChanged, this, [this]() {
        // An empty table would announce the range 0 to -1.
        if (!m_columns.empty()) {
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
        }
    });
    // Rows that move or go away take their pending changes with them; the
    // views repaint after such a change anyway.
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, &TableModelBase::dropChanges);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TableModelBase::dropChanges);
    connect(this, &QAbstractItemModel::rowsAboutToBeMoved, this, &TableModelBase::dropChanges);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, &TableModelBase::dropChanges);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, &TableModelBase::dropChanges);
}

TableModelBase::~TableModelBase() = default;

int TableModelBase::sectionOf(int columnId) const
{
    // The first match wins, so an id listed twice is found only at its first section.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].id == columnId) {
            return int(i);
        }
    }
    return -1;
}

int TableModelBase::columnCount(const QModelIndex &parent) const
{
    // Cells have no children: a valid parent gets 0 columns, as Qt expects of a flat table.
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModelBase::data(const QModelIndex &index, int role) const
{
    // An index of a proxy carries the proxy's row numbers and would read the wrong row here, hence
    // the check of the model. Past this point cellData() and rowKey() may rely on a row and
    // section in range.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount() ||
        index.column() >= columnCount()) {
        return {};
    }
    const ColumnSpec &column = columnAt(index.column());
    switch (role) {
    case CellKindRole:
        return int(column.kind);
    case RowKeyRole:
        return rowKey(index.row());
    case Qt::TextAlignmentRole: {
        QVariant alignment = cellData(index.row(), column, role);
        if (alignment.isValid()) {
            return alignment;
        }
        const bool trailing = column.kind == CellKind::Number || column.kind == CellKind::Time;
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                   (trailing ? Qt::AlignTrailing : Qt::AlignLeading));
    }
    case SortRole: {
        QVariant value = cellData(index.row(), column, SortRole);
        return value.isValid() ? value : cellData(index.row(), column, Qt::DisplayRole);
    }
    default:
        return cellData(index.row(), column, role);
    }
}

QVariant TableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    const ColumnSpec &column = columnAt(section);
    switch (role) {
    case Qt::DisplayRole:
        // Looked up on each call, so a language change needs no more than the signal from the
        // constructor.
        return Message::text(QString::fromLatin1(column.key));
    case CellKindRole:
        return int(column.kind);
    default:
        return {};
    }
}

QHash<int, QByteArray> TableModelBase::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(SortRole, QByteArrayLiteral("sortValue"));
    names.insert(RowKeyRole, QByteArrayLiteral("rowKey"));
    names.insert(CellKindRole, QByteArrayLiteral("cellKind"));
    return names;
}

void TableModelBase::markChanged(int row, int columnId)
{
    // Unknown columns and negative rows are ignored here; a row past the end is only sorted out in
    // emitChanges().
    const int section = sectionOf(columnId);
    if (row < 0 || section < 0) {
        return;
    }
    // A row not yet in the hash starts at 0, so marking sections 1 and 3 leaves the mask 2 | 8 =
    // 10.
    m_changed[row] |= sectionBit(section);
    m_throttle->request();
}

void TableModelBase::markRowChanged(int row)
{
    if (row < 0 || m_columns.empty()) {
        return;
    }
    m_changed[row] = kWholeRow;
    m_throttle->request();
}

void TableModelBase::flushChanges()
{
    m_throttle->flushNow();
}

bool TableModelBase::changesPending() const
{
    // Looks at the record, not at the throttle: after dropChanges() this is false although a run
    // may still be waiting.
    return !m_changed.isEmpty();
}

void TableModelBase::dropChanges()
{
    // The throttle is left alone; a run that still waits finds the record empty and returns.
    m_changed.clear();
}

void TableModelBase::emitChanges()
{
    if (m_changed.isEmpty()) {
        return;
    }
    // Taken first: a listener that changes cells again starts the next round.
    const QHash<int, quint64> changed = std::exchange(m_changed, {});
    QList<int> rows = changed.keys();
    std::sort(rows.begin(), rows.end());
    const int rowLimit = rowCount();
    const int lastSection = columnCount() - 1;
    const auto emitRun = [&](int first, int last, quint64 mask) {
        // Mask 10 gives left 1 and right 63 - 60 = 3, so section 2 between them is announced too.
        // A whole-row mask goes to the last section, which may lie beyond bit 63. The mask is not
        // 0, since a row enters the record only with a bit set.
        const int left = std::countr_zero(mask);
        const int right =
            mask == kWholeRow ? lastSection : std::min(kMaskBits - 1 - std::countl_zero(mask), lastSection);
        Q_EMIT dataChanged(index(first, std::min(left, lastSection)), index(last, right));
    };
    int runFirst = -1;
    int runLast = -1;
    quint64 runMask = 0;
    // Adjacent rows join into one run and their masks merge. Rows 3, 4 and 7 with masks 2, 8 and 1
    // give two signals: rows 3 to 4 over sections 1 to 3, then row 7 at section 0.
    for (const int row : std::as_const(rows)) {
        // The rows are sorted, so the first one past the end rules out the rest.
        if (row >= rowLimit) {
            break;
        }
        const quint64 mask = changed.value(row);
        if (runFirst >= 0 && row == runLast + 1) {
            runLast = row;
            runMask |= mask;
            continue;
        }
        if (runFirst >= 0) {
            emitRun(runFirst, runLast, runMask);
        }
        runFirst = runLast = row;
        runMask = mask;
    }
    // The loop emits a run only when a later row starts a new one, so the last run is still open
    // here.
    if (runFirst >= 0) {
        emitRun(runFirst, runLast, runMask);
    }
}
