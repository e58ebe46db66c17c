#pragma once

#include "business/books/book_table_types.h"
#include "business/history/history_records.h"
#include "business/history/msg_history_data_manager.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class Session;
class SettingsDataManager;
class SymbolMap;

// The three parts of a closed trade's stop-loss/take-profit cell; a marked
// part carries its colour (the level that closed the trade).
struct SlTpParts
{
    QString sl;
    QString tp;
    std::optional<QColor> slColor;
    std::optional<QColor> tpColor;
};

// One row of the History table: its cells, one per column, and the parts of
// its SL/TP cell.
struct HistoryCellRow
{
    BookRow cells;
    SlTpParts slTp;
};

// The History tab's table: columns, widths, cells, the selected range label,
// the symbol last picked and the dates of the date inputs (in the trading
// server's clock). Registered under "_historyPageDataManager".
class HistoryTabModel : public MsgHistoryDataManager
{
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("_historyPageDataManager");
    static constexpr double kMinCommentWidth = 60;

    // `accountSettings`, `session` and `symbols` (the session's account
    // preferences, signed-in state and symbol map, outliving the model) give
    // the lots editor's decimals of a dividend's symbol.
    HistoryTabModel(BusinessManager *business, const SettingsDataManager &accountSettings,
                    const Session &session, const SymbolMap &symbols, QObject *parent = nullptr);

    // Columns (the lots column only when trading by lots), their widths and
    // sort models (none: the rows keep the order of the request).
    void setupTitles(bool tradeByLot);
    // The selected range label and the date inputs of a range (`now` local).
    void setupDate(DateRangeType range, const QDateTime &now, int serverOffsetMinutes);
    bool selectTimeCustom() const;
    void calTableWidth();
    void clearValues();
    void clear() override;

    struct CellContext
    {
        bool mtServer = false;
        bool dark = true;
    };
    // Rebuilds every row of cells from the request's rows.
    void setHistoryValue(const QList<HistoryRow> &rows, const CellContext &context);

    // The SL/TP parts of a trade row; marks only on the own server.
    static SlTpParts slTpParts(const MessageHistoryModel &row, bool mtServer);
    // Green above 0, red below (or not a number), grey at 0.
    static QColor plColor(double value, bool dark);

    const QList<BookTableTitleType> &columns() const { return m_columns; }
    const QList<double> &columnWidths() const { return m_columnWidths; }
    const QList<ColumnSortModel> &sortModels() const { return m_sortModels; }
    const QList<HistoryCellRow> &cells() const { return m_cells; }
    double tableWidth() const { return m_tableWidth; }

    QString rangeLabel;
    QString pickedSymbol;

private:
    BookRow tradeCells(const MessageHistoryModel &row, const CellContext &context, SlTpParts &slTp) const;
    BookRow otherDealCells(const MessageHistoryModel &row, const CellContext &context, double &commentWidth);
    BookRow movementCells(const HistoryDepositWithdrawModel &row, const CellContext &context,
                          double &commentWidth);
    QString lotsOf(const QString &quantity, const QString &symbol) const;

    const SettingsDataManager &m_accountSettings;
    const Session &m_session;
    const SymbolMap &m_symbols;
    QList<BookTableTitleType> m_columns;
    QList<double> m_columnWidths;
    QList<ColumnSortModel> m_sortModels;
    QList<HistoryCellRow> m_cells;
    double m_tableWidth = 0;
    std::optional<int> m_lotsDecimals;
};
