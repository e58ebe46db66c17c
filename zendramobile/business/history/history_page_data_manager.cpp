/*
 * Stands between the table model and the request model: a completed request's rows are turned into
 * cells and announced through changed(). Both models are looked up in the shared registry before
 * new ones are made. searchAction() turns the filter state into a query, while the workbook
 * download is a coroutine that sends the request, checks the bytes and hands them on to be saved.
 * clear() ends the manager's work: it drops the subscriptions and takes both models out of the
 * registry, and the calls that load, search or download do nothing afterwards.
 */
#include "business/history/history_page_data_manager.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/history_request_view_model_interface.h"
#include "business/common/back_office/af_url.h"
#include "business/common/buses/account_changed_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/buses/user_settings_change.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/view_model_registry.h"
#include "business/history/history_presenter.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/network/zendra_http_overrides.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

} // namespace

// m_key holds the object's address in hex, so two managers alive at once subscribe under different
// keys and off(m_key) drops only the handlers of this one.
HistoryPageDataManager::HistoryPageDataManager(ViewModelRegistry &pageModels, BusinessManager *business,
                                               EventBus &events, const AppUtils &app, HttpUtils &http,
                                               const AppConfigs &configs,
                                               const SettingsDataManager &accountSettings,
                                               const Session &session, const SymbolMap &symbols,
                                               const SpUtils &preferences,
                                               std::shared_ptr<HistoryPresenter> presenter, QObject *parent)
    : QObject(parent)
    , m_pageModels(pageModels)
    , m_business(business)
    , m_events(events)
    , m_app(app)
    , m_http(http)
    , m_configs(configs)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_symbols(symbols)
    , m_preferences(preferences)
    , m_presenter(std::move(presenter))
    , m_key(QStringLiteral("HistoryPageDataManager@") + QString::number(quintptr(this), 16))
{
    initManager();
}

// Only the subscriptions end here. The models stay in the registry unless clear() has run.
HistoryPageDataManager::~HistoryPageDataManager()
{
    m_accountSettings.changes().off(m_key);
    m_events.off(m_key);
    m_session.accountChanges().off(m_key);
}

bool HistoryPageDataManager::isMtServer() const
{
    // Versions from 1 up count as MT. The view offers the download and the pager only when this is
    // false.
    return m_configs.serverVersion >= 1;
}

// Catches an error text or an empty body that comes in place of the file. Just the first four
// bytes are compared, so any other ZIP passes too.
bool HistoryPageDataManager::looksLikeWorkbook(const QByteArray &bytes)
{
    // A workbook is a ZIP package: it starts with a local file header.
    return bytes.startsWith(QByteArray("PK\x03\x04", 4));
}

// The table model has to be in place before the request model is dealt with, because
// finishLoading() can run within this call and writes into it.
void HistoryPageDataManager::initManager()
{
    ViewModelRegistry &registry = m_pageModels;
    m_viewModel = registry.find<HistoryTabModel>(HistoryTabModel::tag);
    if (!m_viewModel) {
        m_viewModel = registry.put(
            std::make_shared<HistoryTabModel>(m_business, m_accountSettings, m_session, m_symbols),
            HistoryTabModel::tag);
        // A new model needs its titles, range and symbols before first use. A found one skips this
        // and keeps the range and filter it had.
        m_viewModel->setupTitles(m_accountSettings.isTradeByLots());
        m_viewModel->setupDate(DateRangeType::day, AppClock::current().currentDateTime(), m_app.timezone());
        m_viewModel->initFilterSymbols();
    }
    const QString &requestTag = HistoryRequestViewModelInterface::historyRequestViewModelTag;
    m_historyViewModel = registry.find<HistoryRequestViewModel>(requestTag);
    // The registry shares the request model, which may therefore outlive this manager. The
    // callback holds a QPointer, which turns null on destruction, instead of a bare this.
    const QPointer<HistoryPageDataManager> self(this);
    const auto complete = [self] {
        if (self) {
            self->finishLoading();
        }
    };
    if (m_historyViewModel) {
        if (!m_historyViewModel->onComplete) {
            m_historyViewModel->onComplete = complete;
            // No request is started on this path, so the cells are filled at once from the rows
            // the found model holds.
            finishLoading();
        }
    } else {
        m_historyViewModel =
            registry.put(std::make_shared<HistoryRequestViewModel>(m_business, m_events, m_http, m_configs,
                                                                   m_session, m_preferences, m_presenter),
                         requestTag);
        // Set before onReady(), so that a completion during that call already finds the callback.
        m_historyViewModel->onComplete = complete;
        m_historyViewModel->onReady();
    }
    connect(m_historyViewModel.get(), &HistoryRequestViewModel::changed, this,
            &HistoryPageDataManager::changed);
    connect(m_historyViewModel.get(), &HistoryRequestViewModel::toastRequested, this,
            &HistoryPageDataManager::toastRequested);

    m_accountSettings.changes().on<UserSettingsChange>(m_key, this, [this](UserSettingsChange change) {
        // Lots or quantity also changes the column titles, hence the true; a new language only
        // needs the cells written again. Other settings are ignored.
        if (change == UserSettingsChange::tradeByLot) {
            setHistoryValue(true);
        } else if (change == UserSettingsChange::language) {
            setHistoryValue();
        }
    });
    // A deposit or withdrawal notice repeats the search with the present filter and page, as does
    // the account change below.
    m_events.on<QString>(m_key, this, [this](const QString &text) {
        if (text == BusinessEventText::kDepositWithdrawServerCallBack) {
            searchAction();
        }
    });
    m_session.accountChanges().on<QString>(m_key, this, [this](const QString &text) {
        if (text == AccountChangedEvent::accountChangedNotification) {
            searchAction();
        }
    });
}

void HistoryPageDataManager::finishLoading()
{
    setDownloadLoading(false);
    setHistoryValue();
}

void HistoryPageDataManager::setHistoryValue(bool updateTitle)
{
    if (m_cleared) {
        return;
    }
    // Titles go first, so that columns and cells follow the same lots setting by the time
    // changed() is sent.
    if (updateTitle) {
        m_viewModel->setupTitles(m_accountSettings.isTradeByLots());
    }
    m_viewModel->setHistoryValue(m_historyViewModel->rows(), {isMtServer(), CurrentTheme::isDark()});
    Q_EMIT changed();
}

void HistoryPageDataManager::searchAction(std::optional<int> currentPage)
{
    if (m_cleared) {
        return;
    }
    // The page is stored in the request model, so a later call without one repeats it: after
    // searchAction(3), a plain searchAction() asks for page 3 as long as the model still holds it.
    if (currentPage) {
        m_historyViewModel->currentPage = *currentPage;
    }
    // A label that matches no range is searched as day.
    const DateRangeType range = DateRanges::fromLabel(m_viewModel->rangeLabel).value_or(DateRangeType::day);
    const int page = currentPage.value_or(m_historyViewModel->currentPage);
    if (range != DateRangeType::custom) {
        // A fixed range goes out without dates. Only custom needs the checks below, and each
        // refusal leaves before a query is made.
        m_historyViewModel->queryDataByDate(false, range, std::nullopt, std::nullopt, page);
        return;
    }
    if (!m_viewModel->startDate) {
        Q_EMIT platformToastRequested(
            InputTipUtils::selectHintText(QStringLiteral("order_date_select_start_time")));
        return;
    }
    if (!m_viewModel->endDate) {
        Q_EMIT platformToastRequested(
            InputTipUtils::selectHintText(QStringLiteral("order_date_select_end_time")));
        return;
    }
    // Only the days are compared, so picking the same day twice is allowed and covers it from
    // 00:00:00 to 23:59:59, the times the view sets.
    if (m_viewModel->startDate->date() > m_viewModel->endDate->date()) {
        Q_EMIT platformToastRequested(Message::text(QStringLiteral("order_history_time_select_limit")));
        return;
    }
    m_historyViewModel->queryDataByDate(false, DateRangeType::custom, m_viewModel->startDate,
                                        m_viewModel->endDate, page);
}

QString HistoryPageDataManager::getHistorySymbolName() const
{
    return m_historyViewModel ? m_historyViewModel->symbol.value_or(QString()) : QString();
}

// Signals only a real change, so repeated calls do not refresh the view for nothing. The state
// text is also the message key of the download button.
void HistoryPageDataManager::setDownloadLoading(bool loading)
{
    const QString state = loading ? loadingState : downloadState;
    if (state != m_downloadState) {
        m_downloadState = state;
        Q_EMIT downloadStateChanged();
    }
}

QCoro::Task<> HistoryPageDataManager::downLoadHistoryDataToExcelByRequest()
{
    // A second call while the state is loading is dropped, so a double click sends one request.
    if (m_downloadState == loadingState || m_cleared) {
        co_return;
    }
    setDownloadLoading(true);
    // Read before the wait: filter changes made while the request is out do not alter the report.
    const QVariantMap params = workbookParameters();
    HttpRequest http;
    http.address = AFUrl::closedTicketsExcel(m_session);
    http.method = QStringLiteral("GET");
    http.headers.set(QStringLiteral("authorization"), m_session.userInfo().boToken);
    http.queryParameters = params;
    http.responseType = HttpResponseType::bytes;
    if (!m_downloadClient) {
        m_downloadClient = ZendraHttpOverrides::createHttpClient(this);
    }
    // The manager may be destroyed during the co_await. After it, members are reached only through
    // self, and only once self has been tested.
    const QPointer<HistoryPageDataManager> self(this);
    const HttpOutcome outcome = co_await HttpClient::send(m_downloadClient, http);
    // A cleared manager leaves as well, with no toast and no save dialog.
    if (!self || self->m_cleared) {
        co_return;
    }
    self->setDownloadLoading(false);
    if (const auto *failure = std::get_if<HttpException>(&outcome)) {
        // Without a status code there is only the message to log.
        if (failure->response && failure->response->statusCode) {
            Log::e(QStringLiteral("request fail: ") + NumberFormat::integer(*failure->response->statusCode));
        } else {
            Log::e(QStringLiteral("error: ") + failure->message);
        }
        Q_EMIT self->toastRequested(Message::text(QStringLiteral("download_fail")));
        co_return;
    }
    const HttpResponse &response = std::get<HttpResponse>(outcome);
    const QByteArray bytes = response.data.toByteArray();
    // A missing status counts as 0 and fails. Both tests are needed, as a reply with status 200
    // can still carry something other than a workbook.
    if (response.statusCode.value_or(0) != 200 || !looksLikeWorkbook(bytes)) {
        Log::e(QStringLiteral("request fail: ") + NumberFormat::integer(response.statusCode.value_or(0)) +
               QStringLiteral(", the answer is not a workbook"));
        Q_EMIT self->toastRequested(Message::text(QStringLiteral("download_fail")));
        co_return;
    }
    self->saveWorkbook(bytes);
}

QVariantMap HistoryPageDataManager::workbookParameters() const
{
    // The range of the date inputs, as the trader sees it: in the trading
    // server's clock, Today included. A custom range is picked in local
    // dates and moved to the server's clock here.
    QVariantMap params{{QStringLiteral("account"), m_session.userInfo().account}};
    if (!m_viewModel->startDate || !m_viewModel->endDate) {
        return params;
    }
    QDateTime start = *m_viewModel->startDate;
    QDateTime end = *m_viewModel->endDate;
    // With the machine in UTC+2 and a server offset of 180 minutes, a custom start of 00:00:00 is
    // 22:00:00 UTC the day before and goes out as 01:00:00. The other ranges were set up with the
    // server's offset already, so moving them again would shift them twice.
    if (m_viewModel->selectTimeCustom()) {
        const int offset = m_app.timezone();
        start = DateRanges::toServerClock(start, offset);
        end = DateRanges::toServerClock(end, offset);
    }
    params.insert(QStringLiteral("beginDateTime"), start.toString(kDateFormat));
    params.insert(QStringLiteral("endDateTime"), end.toString(kDateFormat));
    params.insert(QStringLiteral("sorting"), QStringLiteral("desc"));
    if (m_historyViewModel->symbol) {
        params.insert(QStringLiteral("symbol"), *m_historyViewModel->symbol);
    }
    return params;
}

QString HistoryPageDataManager::proposedReportPath()
{
    // The documents folder, not the working folder the program was started in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the bare file name is proposed.
    return documents.isEmpty() ? reportFileName : QDir(documents).filePath(reportFileName);
}

void HistoryPageDataManager::saveWorkbook(const QByteArray &bytes)
{
    HistoryPresenter *presenter = m_presenter.get();
    if (!presenter) {
        Log::e(QStringLiteral("history: no presenter to ask where the report goes; not saved"));
        return;
    }
    QString path = presenter->askSavePath(Message::text(QStringLiteral("history_save_file_title")),
                                          proposedReportPath());
    // An empty path counts as no choice: nothing is written and no toast appears.
    if (path.isEmpty()) {
        return;
    }
    // "report" becomes "report.xlsx", while "report.xls" and "report.xlsm" stay as typed.
    if (!path.contains(QStringLiteral(".xl"))) {
        path += QStringLiteral(".xlsx");
    }
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves an earlier report as it was. The byte count is compared because write() may
    // take fewer bytes than given.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Log::e(QStringLiteral("Error saving Excel file: ") + file.errorString());
        Q_EMIT toastRequested(Message::text(QStringLiteral("download_fail")));
        return;
    }
    Q_EMIT toastRequested(Message::text(QStringLiteral("download_success")));
}

void HistoryPageDataManager::clear()
{
    if (m_cleared) {
        return;
    }
    // Raised before the steps below, so that anything they set off finds the manager already
    // cleared.
    m_cleared = true;
    m_accountSettings.changes().off(m_key);
    m_events.off(m_key);
    m_session.accountChanges().off(m_key);
    ViewModelRegistry &registry = m_pageModels;
    if (m_historyViewModel) {
        // Disconnected before release(), so signals sent during the release no longer reach this
        // object. The shared pointers stay set, and the view can still read both models after
        // clear().
        disconnect(m_historyViewModel.get(), nullptr, this, nullptr);
        m_historyViewModel->release();
        registry.removeInstance(HistoryRequestViewModelInterface::historyRequestViewModelTag,
                                m_historyViewModel.get());
    }
    if (m_viewModel) {
        m_viewModel->clear();
        registry.removeInstance(HistoryTabModel::tag, m_viewModel.get());
    }
}
