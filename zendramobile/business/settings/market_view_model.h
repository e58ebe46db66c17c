#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct MarketWatchPort;
class BusinessManager;
class GlobalDataManager;

// One symbol of the settings' market-watch choice.
struct SettingsSymbolModel
{
    QString symbol;
    bool selected = false;
};

// One group of the choice: one asset-class tab of the market watch.
struct SettingsSymbolListModel
{
    QString title;
    QString tabKey;
    QList<SettingsSymbolModel> symbols;
    bool isExpanded = true;

    // True when every symbol is selected (and for a group without symbols).
    bool selectAll() const;
    void setSelectAll(bool on);
};

// The model of the settings' market-watch panel: copies the market watch's
// choice into groups when the settings window opens, holds the trader's
// edits, filters rows by a search text, tells whether the choice differs
// from the one at opening, puts that one back, and on apply writes the choice
// into the running market watch, the stored symbol list (uploaded to the back
// office), the chart's default symbol and the quote subscription.
//
//     MarketViewModel model;
//     model.onInit();                       // the groups and the opening choice
//     model.allSymbolList()[0].symbols[1].selected = false;
//     model.notify();
//     if (model.marketChange()) model.updateSymbolData([] { /* fire the event */ });
class MarketViewModel : public QObject
{
    Q_OBJECT
public:
    // The manager (the main chart takes the new default symbol), the market
    // watch's port and the holder of the trading client (the new choice is
    // subscribed with it; may be null) are the session's; they outlive the
    // view model.
    MarketViewModel(GlobalDataManager &global, const MarketWatchPort &port, BusinessManager *business,
                    QObject *parent = nullptr);
    ~MarketViewModel() override;

    // Builds the groups and the opening choice.
    void onInit();
    // The groups, built first when absent; views edit them in place and call notify().
    QList<SettingsSymbolListModel> &allSymbolList();
    bool hasGroups() const { return m_allSymbolList.has_value(); }

    bool selectAll() const;
    void setSelectAll(bool on);
    void searchAction(const QString &text);
    std::optional<QString> searchText() const { return m_searchText; }
    bool searchResult(const SettingsSymbolModel &symbol) const;
    bool marketChange() const;
    void restoreAction();
    // Applies the choice; the callback runs once, before this returns.
    void updateSymbolData(std::function<void()> callBack);
    void clear();

    // Tells the views that the groups changed.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    QList<SettingsSymbolListModel> init();
    const SettingsSymbolModel *origin(const QString &name) const;

    GlobalDataManager &m_global;
    const MarketWatchPort &m_port;
    BusinessManager *m_business = nullptr;
    std::optional<QList<SettingsSymbolListModel>> m_allSymbolList;
    QList<SettingsSymbolModel> m_originSymbols;
    QHash<QString, qsizetype> m_originIndex; // name -> place in m_originSymbols
    std::optional<QString> m_searchText;
};
