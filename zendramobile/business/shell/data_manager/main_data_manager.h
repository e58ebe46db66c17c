#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppConfigs;
class GlobalDataManager;
class MainDataModel;
class Session;
class SettingsDataManager;
class SpUtils;
struct MainChartHooks;

// The chart and order-entry manager of the main window (and of the order-entry
// window, which makes one without tabs and without a chart query). It makes
// its MainDataModel and tells itself apart by its observer tag,
// "_mainDataModel" + symbol + time stamp. The session reaches the main
// window's model through the manager it holds:
//
//     auto manager = std::make_shared<MainDataManager>(context.mainChart, *context.configs,
//                                                      *context.accountSettings, *context.session,
//                                                      *context.preferencesStore, symbol, true, storedTabs);
//     context.session->mainTabTag = manager->observerTag();
//     context.globalData.setMainDataManager(manager);
//     context.globalData.mainDataModel()->onLanguageChanged();
class MainDataManager
{
public:
    static inline const QString kModule = QStringLiteral("_mainDataModel");

    // The hooks are the session's (SessionContext::mainChart), and so are the
    // configuration, the account's preferences, the signed-in state and the
    // preferences store its model reads; they outlive the manager.
    MainDataManager(const MainChartHooks &hooks, const AppConfigs &configs,
                    SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                    const QString &symbol, bool queryChart = true, const QStringList &symbols = {});
    ~MainDataManager();
    MainDataManager(const MainDataManager &) = delete;
    // Hands a new language to the chart of the main window's model `global`
    // holds when called, until that manager's clear(); `global` (the
    // session's) outlives the listener.
    static std::function<void()> languageListener(const GlobalDataManager &global);
    MainDataManager &operator=(const MainDataManager &) = delete;

    const QString &observerTag() const { return m_observerTag; }
    MainDataModel *dataManager() const { return m_dataManager.get(); }
    std::shared_ptr<MainDataModel> dataModel() const { return m_dataManager; }
    // The model until clear(), then nullptr: what the session's feeds and
    // hooks reach as the main window's chart.
    std::shared_ptr<MainDataModel> activeModel() const { return *m_cleared ? nullptr : m_dataManager; }

    // The symbol shown by the order panel: the chart's current symbol.
    QString title() const;
    void setTitle(const QString &title);
    // The order-entry window picked another symbol.
    void onSymbolChanged(const QString &name);

    // Stops the model's subscriptions, ends activeModel(), then clears the model.
    void clear();

    QString toString() const { return QStringLiteral("MainDataManager"); }

private:
    void addLookupInstance(const MainChartHooks &hooks, const AppConfigs &configs,
                           SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                           const QString &symbol);
    void removeLookupInstance();

    QString m_observerTag;
    std::shared_ptr<MainDataModel> m_dataManager;
    // Set by clear().
    std::shared_ptr<bool> m_cleared = std::make_shared<bool>(false);
};
