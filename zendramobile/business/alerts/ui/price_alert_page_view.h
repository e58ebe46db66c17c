#pragma once

#include "business/alerts/price_alert_model.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

struct MainChartHooks;

class BookPanelViewModel;
class CommonHoverButton;
class EventBus;
class GlobalDataManager;
class HoverImageWidget;
class LoadingIndicator;
class PriceAlertDataManager;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SettingsDataManager;
class SymbolMap;
class TradeManager;

// One alert of the Price alerts page: the state button and symbol, the
// condition, the trigger counter, and the edit and delete buttons.
class PriceAlertsItemWidget : public QWidget
{
    Q_OBJECT
public:
    // The hooks (the session's, may be nullptr), the account's preferences
    // and the trading-server events (the session's) and the symbol map (the
    // session's, may be nullptr) go to the edit dialog.
    PriceAlertsItemWidget(PriceAlertPtr alert, std::shared_ptr<PriceAlertDataManager> manager,
                          const MainChartHooks *chartHooks, const SettingsDataManager &accountSettings,
                          EventBus &events, const SymbolMap *symbols, QWidget *parent = nullptr);

    const PriceAlertPtr &alert() const { return m_alert; }
    HoverImageWidget *stateButton() const { return m_state; }
    HoverImageWidget *editButton() const { return m_edit; }
    HoverImageWidget *deleteButton() const { return m_delete; }
    QLabel *counterLabel() const { return m_counter; }
    // The counter and the state image follow the alert.
    void refreshCounter();

private:
    PriceAlertPtr m_alert;
    std::shared_ptr<PriceAlertDataManager> m_manager;
    const MainChartHooks *m_chartHooks;
    const SettingsDataManager &m_accountSettings;
    EventBus &m_events;
    const SymbolMap *m_symbols;
    HoverImageWidget *m_state = nullptr;
    HoverImageWidget *m_edit = nullptr;
    HoverImageWidget *m_delete = nullptr;
    QLabel *m_counter = nullptr;
};

// The Price alerts page of the book panel: a search field and the create
// button over the alert list of PriceAlertDataManager. Choosing its tab
// reloads the list from the back office; choosing another tab writes the
// counters (told by the book panel's view model).
class PriceAlertPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 700;

    // The manager is the session's (it holds the alerts' data manager); the
    // chart hooks are the session's too (their symbol list goes to the
    // dialogs); without them the dialogs offer every known symbol. The
    // session's `trades` hold the market-watch tabs a new alert's symbol is
    // proposed from and the symbol map the dialogs read; without them none is
    // proposed and the dialogs know no symbol. The account's preferences
    // and the trading-server events are the session's; the dialogs read the
    // one and follow the symbol lists of the other.
    PriceAlertPageView(GlobalDataManager &global, const SettingsDataManager &accountSettings,
                       EventBus &events, QWidget *parent = nullptr, BookPanelViewModel *panel = nullptr,
                       const MainChartHooks *chartHooks = nullptr, const TradeManager *trades = nullptr);
    ~PriceAlertPageView() override;

    QLineEdit *searchField() const { return m_search; }
    CommonHoverButton *createButton() const { return m_create; }
    QList<PriceAlertsItemWidget *> rows() const;
    bool showsLoading() const;
    const std::shared_ptr<PriceAlertDataManager> &manager() const { return m_manager; }

private:
    // The symbol a new alert starts with (none without the session's trade manager).
    QString proposedSymbol() const;
    // The symbol map of the session's trade manager, for the dialogs (none without it).
    const SymbolMap *symbols() const;
    void rebuildRows();
    void retranslate();
    void applyTheme();

    GlobalDataManager &m_global;
    std::shared_ptr<PriceAlertDataManager> m_manager;
    QPointer<BookPanelViewModel> m_panel;
    const MainChartHooks *m_chartHooks;
    const TradeManager *m_trades;
    const SettingsDataManager &m_accountSettings;
    EventBus &m_events;
    QString m_observerName;
    QLineEdit *m_search = nullptr;
    CommonHoverButton *m_create = nullptr;
    QLabel *m_symbolTitle = nullptr;
    QLabel *m_conditionTitle = nullptr;
    QLabel *m_counterTitle = nullptr;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    LoadingIndicator *m_loading = nullptr;
    QHash<QString, QPointer<PriceAlertsItemWidget>> m_rowById;
};
