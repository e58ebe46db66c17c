#pragma once

#include "business/shell/global_data_manager_item.h"
#include "business/trade/trade_list_model.h"
#include "business/trade/trade_list_view_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppConfigs;
class EventBus;
class ConnectedStatusCode;
class GlobalDataManager;
class MainDataModel;
class QuoteHub;
class Session;
class SymbolModelChanges;
class TradeManager;

enum class TradeEditMode { normal, search, delete_ };

// The controller behind the market-watch panel: owns the symbol lists and
// gives the views the rows to draw (tab headers and symbol rows), the edit
// modes, the selected (expanded) symbol, adding a hidden symbol to the shown
// list, removing a shown one (after the back office stored it) and toggling
// a favourite. The session's GlobalDataManager makes it on first use and
// clears it at log-out.
//
// updated() is its notification: views rebuild from currentTradeList().
// scrollRequested() asks the list view to jump to an offset (pixels).
class TradeViewModel final : public GlobalDataManagerItem
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 38;

    // The manager is the session's (its main chart takes the default
    // symbol), and so are the channel the listed symbols report their changes
    // on, the quotes of the lists, the trading server's events the lists hear
    // (serverEvents), the manager of the market watch's symbol
    // lists and the connection status the lists keep, the run's
    // configuration the lists read the server kind from, and the signed-in
    // state the chart's symbol index is kept in and the lists read the
    // sign-in process of, and the bus the account preferences' changes are
    // announced on (SettingsDataManager::changes()), where the applied
    // market-watch choice redraws the lists; all outlive the view model.
    TradeViewModel(GlobalDataManager &global, SymbolModelChanges &symbolChanges, QuoteHub &quotes,
                   EventBus &events, TradeManager &trades, ConnectedStatusCode &connection,
                   const AppConfigs &configs, Session &session, EventBus &settingsChanges);
    ~TradeViewModel() override;

    // Makes the symbol lists and starts listening to the settings bus.
    void onReady();

    TradeEditMode editMode() const { return m_editMode; }
    const std::optional<QString> &searchText() const { return m_searchText; }
    bool isLoaded() const { return m_isLoaded; }
    TradeListViewModel *tradeListViewModel() const { return m_tradeListViewModel; }
    const SymbolModelPtr &selectedSymbol() const { return m_selectedSymbol; }
    const QList<std::shared_ptr<TradeSymbolInterface>> &allRows() const { return m_allRows; }

    // The tabs in use without the leading favourites tab(s).
    QList<TradeListModelPtr> usedTradeList() const;
    QList<TradeListModelPtr> unUseTradeList() const;
    QList<SymbolModelPtr> useSymbolModels() const;
    TradeListModelPtr favoriteListModel() const;
    // The rows to draw: every tab in use with its symbols when expanded; in
    // search mode every tab with its shown and hidden symbols.
    QList<std::shared_ptr<TradeSymbolInterface>> currentTradeList() const;
    // Tabs always pass; a symbol passes when its name holds the search text (any case).
    bool searchResult(const TradeSymbolInterface &row) const;

    void updateListModel(const TradeListModelPtr &tab);
    void searchAction(const QString &text);
    void cancelSearchMode();
    void startDeleteMode();
    void cancelDeleteMode();
    void resetMode();
    void openSymbol(const SymbolModelPtr &model);
    void closeSymbol(const SymbolModelPtr &model);
    // Toggles the symbol among the favourites.
    void collectionSymbolModel(const QString &name);
    // Moves a hidden symbol into its tab of the shown list (sorted by name) and selects it.
    void addSymbolModel(const QString &name);
    // Moves a shown symbol to the hidden list once the back office stored the change.
    void removeSymbolModel(const QString &name);
    // Account switch: forgets the selection and reads the back office's list again.
    void getBoSymbolListForDesktop();
    void clear() override;

    // -1 without names; the stored index when inside the list; else the
    // position of "EUR/USD", else 0.
    static int chartSymbolIndexFrom(const QStringList &names, int storedIndex);
    // The offset that shows the selected row (0 when none).
    int scrollOffset() const;

Q_SIGNALS:
    void updated();
    void scrollRequested(int offset);

private:
    void onListsRebuilt(bool value);
    void chooseExpandedSymbol();
    void rebuildAllRows();
    void initChartPanelSymbols();
    void notify() { Q_EMIT updated(); }

    MainDataModel *mainChartModel() const;

    GlobalDataManager &m_global;
    SymbolModelChanges &m_symbolChanges;
    QuoteHub &m_quotes;
    EventBus &m_events;
    TradeManager &m_trades;
    ConnectedStatusCode &m_connection;
    const AppConfigs &m_configs;
    Session &m_session;
    EventBus &m_settingsChanges;
    TradeEditMode m_editMode = TradeEditMode::normal;
    std::optional<QString> m_searchText;
    bool m_isLoaded = false;
    // Counts the rebuilds: only the latest one's chart turn runs.
    quint64 m_chartGeneration = 0;
    QPointer<TradeListViewModel> m_tradeListViewModel;
    SymbolModelPtr m_selectedSymbol;
    QList<std::shared_ptr<TradeSymbolInterface>> m_allRows;
    QString m_settingsKey;
};
