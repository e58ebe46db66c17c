#pragma once

#include "business/history/history_request_view_model.h"
#include "business/history/history_tab_model.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class AppUtils;
class BusinessManager;
class EventBus;
class HttpUtils;
class QNetworkAccessManager;
class Session;
class SettingsDataManager;
class SpUtils;
class SymbolMap;
class ViewModelRegistry;

// The History tab's data side: finds or makes the table model and the
// request model, turns the request's rows into cells, runs the filter bar's
// search, reacts to the lots and language settings, deposits and account
// changes, and downloads the report as a workbook.
class HistoryPageDataManager : public QObject
{
    Q_OBJECT
public:
    static inline const QString downloadState = QStringLiteral("download");
    static inline const QString loadingState = QStringLiteral("loading");
    static inline const QString reportFileName = QStringLiteral("History_Report.xlsx");

    // pageModels: the session's (GlobalDataManager::pageModels), where the
    // history tab model stays while the chart is full screen. business: the
    // session's holder of the trading client (may be null), handed to the
    // models the manager makes; their history reads go through http. events:
    // the session's serverEvents, where the deposits' notices come, handed to
    // the request model the manager makes. app:
    // the session's, which tells the time zone of the date ranges. configs
    // and accountSettings: the session's configuration (an MT gateway or the
    // own server) and account preferences (lots or quantity). session and
    // preferences: the signed-in state (the shown account, the back-office
    // token) and the preferences store, handed to the models the manager
    // makes, as is symbols, the session's symbol map. All outlive the manager. presenter: asks where the
    // report goes and quiets the HTTP layer's toasts, handed to the models too (none: no report is saved).
    HistoryPageDataManager(ViewModelRegistry &pageModels, BusinessManager *business, EventBus &events,
                           const AppUtils &app, HttpUtils &http, const AppConfigs &configs,
                           const SettingsDataManager &accountSettings, const Session &session,
                           const SymbolMap &symbols, const SpUtils &preferences,
                           std::shared_ptr<HistoryPresenter> presenter, QObject *parent = nullptr);
    ~HistoryPageDataManager() override;

    void initManager();
    void finishLoading();
    void setHistoryValue(bool updateTitle = false);
    void searchAction(std::optional<int> currentPage = std::nullopt);
    QString getHistorySymbolName() const;
    void setDownloadLoading(bool loading);
    // The report of the range the date inputs show, as a workbook, saved
    // where the trader picks (asked through the HistoryPresenter).
    QCoro::Task<> downLoadHistoryDataToExcelByRequest();
    // The workbook request's query: "account"; with both dates of the inputs
    // (custom ones moved to the server's clock) also "beginDateTime",
    // "endDateTime", "sorting" and the symbol filter.
    QVariantMap workbookParameters() const;
    static QString proposedReportPath();
    void clear();

    const std::shared_ptr<HistoryTabModel> &viewModel() const { return m_viewModel; }
    const std::shared_ptr<HistoryRequestViewModel> &historyViewModel() const { return m_historyViewModel; }
    const QString &downloadStateText() const { return m_downloadState; }

    bool isMtServer() const;
    static bool looksLikeWorkbook(const QByteArray &bytes);

Q_SIGNALS:
    // The table's cells, columns or the request's state changed.
    void changed();
    void downloadStateChanged();
    // A centred toast that goes by itself.
    void toastRequested(const QString &text);
    // A message the trader closes (the custom range's refusals).
    void platformToastRequested(const QString &text);

private:
    void saveWorkbook(const QByteArray &bytes);

    ViewModelRegistry &m_pageModels;
    BusinessManager *m_business = nullptr;
    EventBus &m_events;
    const AppUtils &m_app;
    HttpUtils &m_http;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_accountSettings;
    const Session &m_session;
    const SymbolMap &m_symbols;
    const SpUtils &m_preferences;
    std::shared_ptr<HistoryPresenter> m_presenter;
    QString m_key;
    std::shared_ptr<HistoryTabModel> m_viewModel;
    std::shared_ptr<HistoryRequestViewModel> m_historyViewModel;
    QString m_downloadState = downloadState;
    bool m_cleared = false;
    QNetworkAccessManager *m_downloadClient = nullptr;
};
