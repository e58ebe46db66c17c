// A trader's whole day against the simulated broker, through the program as
// main() starts it and through its views: sign in on the sign-in page; the
// market watch fills with live quotes; a symbol is added and removed again
// (the back office keeps the list); the settings window turns the trade
// levels on, and the chart draws them; the order entry opened from a row
// places a market order; the position or ticket shows in the books with live
// P/L; the ticket's stop-loss line dragged on the chart moves the server's
// stop-loss; a limit order is placed, dragged on the chart and cancelled from
// the orders book; the holding is closed in part, then in full; the history
// and messages tabs show the trades; a price alert fires on a quote; the
// trader switches to a linked account and back; the connection drops while
// the server fills an order, and comes back with the pools equal to the
// server's books; log-out runs every teardown step once. Then the account's
// preferences set in the settings window hold over a restart.
//
// One row per server dialect and execution mode the broker offers (the MT
// gateway keeps tickets only). After every step the broker's own books are
// read. The chart runs in the real browser engine offscreen; where the engine
// cannot start at all, the test is skipped with the reason.
#include "support/fake_key_backend.h"

#include "app/global.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_manager.h"
#include "business/alerts/price_alert_data_manager.h"
#include "business/asset/account_cell_data_obj.h"
#include "business/asset/account_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/position_page_model.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/ticket_page_model.h"
#include "business/books/trade_message_manager.h"
#include "business/books/ui/book_action_widgets.h"
#include "business/books/ui/book_operate_panels.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_main_view.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/book_table_view.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/books/ui/position_rows.h"
#include "business/books/ui/position_summary_widget.h"
#include "business/chart/chart_data_model.h"
#include "business/chart/ui/chart_panel_widget.h"
#include "business/common/hooks/logout_hooks.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/history/ui/history_page_view.h"
#include "business/history/ui/history_table.h"
#include "business/history/ui/message_page_view.h"
#include "business/main/ui/main_index_page.h"
#include "business/main/ui/top_title_bar_widget.h"
#include "business/main/ui/user_setting_widget.h"
#include "business/market_watch/market_watch_rows_model.h"
#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/market_watch/ui/market_watch_page.h"
#include "business/market_watch/ui/market_watch_symbol_detail_cell.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/settings/account_list_view_model.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/account_list_page.h"
#include "business/settings/ui/settings_add_sub_widget.h"
#include "business/settings/ui/settings_chart_widget.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "business/settings/ui/settings_order_entry_widget.h"
#include "business/settings/ui/settings_page.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_manager.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/pools_vs_books.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_desktop_widget.h"
#include "ui_kit/helpers/toast_utils.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "zendra_ams/zendra_ams.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kEur = u"EUR/USD"_s;
const QString kGbp = u"GBP/USD"_s;
const QString kGold = u"XAUUSD"_s;
const QString kPassword = u"SimDemo#1"_s;
constexpr int kWait = 15000;

void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

QStringList rowNames(const MarketWatchListView *list)
{
    QStringList names;
    const MarketWatchRowsModel *rows = list->rowsModel();
    for (int row = 0; row < rows->rowCount(); ++row) {
        names << rows->index(row).data().toString();
    }
    return names;
}

QStringList jsonNames(const QJsonValue &value)
{
    QStringList names;
    for (const QJsonValue &name : value.toArray()) {
        names << name.toString();
    }
    return names;
}

// Every name of a stored market-watch list, whatever its tabs.
QStringList storedNames(const QJsonValue &list)
{
    QStringList names;
    const QJsonObject tabs = list.toObject().value(u"default_symbol_list"_s).toObject();
    for (auto it = tabs.begin(); it != tabs.end(); ++it) {
        names << jsonNames(it.value());
    }
    return names;
}

bool boxOpen()
{
    MovableAlertBox *box = DialogUtil::lastShownAlert();
    return box && box->isOpen();
}

} // namespace

class TestTradingDay : public QObject
{
    Q_OBJECT

    // What start-up hands the features here, as it hands the terminal's its own.
    SessionContext m_context;

    std::unique_ptr<SimBroker> m_sim;
    QStringList m_simLog;
    QString m_account;
    bool m_ticketMode = false;
    bool m_mt = false;

    // Teardown steps of the log-out, counted.
    int m_clearTradeManager = 0;
    int m_clearTradeMessages = 0;
    int m_stopLocalWebServer = 0;

    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }
    ZendraAMS *ams() const { return m_context.business->ams(); }
    UserInfo &user() const { return m_context.session->userInfo(); }

    std::shared_ptr<MainDataModel> mainModel()
    {
        const std::shared_ptr<MainDataManager> manager = m_context.globalData.mainDataManager();
        return manager ? manager->dataModel() : nullptr;
    }

    MarketWatchPage *marketWatch() const { return mainPage()->findChild<MarketWatchPage *>(); }
    BookPanelMainView *books() const { return mainPage()->findChild<BookPanelMainView *>(); }
    TopTitleBarWidget *titleBar() const { return mainPage()->titleBar(); }

    template<class Page>
    Page *bookPage(BookPanelTitleType type)
    {
        BookPanelMainView *panel = books();
        const int index = int(panel->titleTypes().indexOf(type));
        if (index < 0) {
            return nullptr;
        }
        // A click on the tab, or a tap where the strip has scrolled it out of sight.
        QWidget *tab = panel->tabBar()->tabView(index);
        if (tab && tab->isVisible() && !tab->visibleRegion().isEmpty()) {
            click(tab);
        } else {
            panel->tabBar()->tapTab(index);
        }
        if (panel->currentIndex() != index) {
            qWarning() << "the click on tab" << index << panel->tabBar()->tabText(index) << "selected"
                       << panel->currentIndex();
            return nullptr;
        }
        return panel->page(index)->findChild<Page *>() ? panel->page(index)->findChild<Page *>()
                                                       : qobject_cast<Page *>(panel->page(index));
    }

    // ---- the broker's side -------------------------------------------------

    double serverHolding() const
    {
        double held = 0;
        if (m_ticketMode) {
            for (const SimTicket &ticket : m_sim->engine().openTickets(m_account)) {
                held += ticket.sym == kEur ? (ticket.side == 1 ? ticket.opQty : -ticket.opQty) : 0;
            }
            return held;
        }
        for (const SimNetPosition &position : m_sim->engine().positions(m_account)) {
            if (position.sym == kEur) {
                held += position.buyQty - position.sellQty;
            }
        }
        return held;
    }

    QList<SimOrder> serverWorkingOrders() const
    {
        QList<SimOrder> working;
        for (const SimOrder &order : m_sim->engine().openOrders(m_account)) {
            // Stop-loss and take-profit orders of a ticket are the ticket's.
            if (order.tktType != 1) {
                working << order;
            }
        }
        return working;
    }

    // The ticket's stop-loss as the server keeps it: on the ticket (MT), or
    // as the lower price of the ticket's closing threshold order (own server).
    double serverStopLoss(const QString &tktId) const
    {
        return PoolsVsBooks::serverStopLoss(m_sim->engine(), m_account, tktId);
    }

    // What differs between the terminal's pools and the server's books of the
    // current account (working orders, open tickets, net positions, balance).
    QString poolsDiffer() const
    {
        const bool ticketMode = m_sim->scenario().account(m_account)->ticketMode();
        return PoolsVsBooks::difference(*ams(), m_sim->engine(), m_account, ticketMode, false)
            .value_or(QString());
    }

    // What differs between the figures the trader reads and the server's
    // books, as the terminal shows them now: the pools with their values (at
    // the quote both sides last saw), the positions book's rows, the strip
    // above them and the title bar's open P&L, equity and available margin.
    QString figuresDiffer()
    {
        const bool ticketMode = m_sim->scenario().account(m_account)->ticketMode();
        if (const std::optional<QString> pools =
                PoolsVsBooks::difference(*ams(), m_sim->engine(), m_account, ticketMode, true)) {
            return *pools;
        }
        const SimAccountValues server = m_sim->engine().values(m_account);
        const auto number = [](QString text) {
            return text.remove(u',').toDouble();
        };
        const std::shared_ptr<AccountPageDataManager> account =
            AccountPageDataManager::of(m_context.globalData);
        if (!account || account->headerCells().size() < 4) {
            return u"no title bar figures"_s;
        }
        // The MT gateway's book panel has no positions book.
        if (books()->titleTypes().contains(BookPanelTitleType::position)) {
            const auto positions =
                std::dynamic_pointer_cast<PositionPageDataManager>(m_context.globalData.positionManager());
            auto *view = books()->findChild<PositionPageView *>();
            if (!positions || !view) {
                return u"no positions book"_s;
            }
            const PositionPageModel &model = *positions->positionModel();
            const int openColumn = int(model.titleTypes().indexOf(BookTableTitleType::openPL));
            double rows = 0;
            for (const PositionDataObj &row : model.rows()) {
                rows += number(row.rowValues.at(openColumn).text);
            }
            if (qAbs(rows - server.unrealizedPL) > 0.01 * double(model.rows().size()) + 1e-9) {
                return u"open P&L: server %1, book rows %2"_s.arg(server.unrealizedPL).arg(rows);
            }
            const QString strip = view->summary()->valueText(1);
            if (qAbs(number(strip) - server.unrealizedPL) > 0.005 + 1e-9) {
                return u"open P&L: server %1, strip %2"_s.arg(server.unrealizedPL).arg(strip);
            }
        }
        const QList<AccountCellDataObj *> &title = account->headerCells();
        const AccountInfoPtr held = ams()->getAccountInfo(m_account);
        const QList<std::tuple<QString, double, QString>> shown{
            {u"open P&L"_s, server.unrealizedPL, title.at(0)->value()},
            {u"equity"_s, server.equity(), title.at(1)->value()},
            {u"available margin"_s, held ? held->calculated.freeMargin : 0, title.at(3)->value()}};
        for (const auto &[name, value, text] : shown) {
            if (qAbs(number(text) - value) > 0.005 + 1e-9) {
                return u"title bar %1: %2, should be %3"_s.arg(name, text).arg(value);
            }
        }
        return {};
    }

    // After a trader's action: the positions book shown, and every figure as
    // the server's books give it.
    void figuresAfter(const QString &step)
    {
        if (books()->titleTypes().contains(BookPanelTitleType::position)) {
            QVERIFY2(bookPage<PositionPageView>(BookPanelTitleType::position), qPrintable(step));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(figuresDiffer().isEmpty(), qPrintable(step + u": "_s + figuresDiffer()),
                                  kWait);
    }

    // The rows of the tickets book holding these tickets, selected alone.
    bool selectTickets(TicketPageView *tickets, const QStringList &ids)
    {
        const auto manager =
            std::dynamic_pointer_cast<TicketPageDataManager>(m_context.globalData.ticketManager());
        if (!manager) {
            return false;
        }
        const QList<TicketPtr> listed = manager->viewModel()->tickets();
        int found = 0;
        for (int row = 0; row < listed.size(); ++row) {
            const bool wanted = listed.at(row) && ids.contains(listed.at(row)->tktId);
            found += wanted ? 1 : 0;
            if (wanted != manager->viewModel()->selectFlags().value(row)) {
                tickets->toggleRow(row);
            }
        }
        return found == ids.size();
    }

    // ---- the chart page --------------------------------------------------------

    QWebEngineView *chartView() const
    {
        ChartPanelWidget *panel = mainPage()->findChild<ChartPanelWidget *>();
        return panel ? panel->findChild<QWebEngineView *>() : nullptr;
    }

    static QString evaluate(QWebEngineView *view, const QString &script)
    {
        QString result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value.toString();
            done = true;
        });
        (void)QTest::qWaitFor([&done] { return done; }, 5000);
        return result;
    }

    static QJsonObject describe(QWebEngineView *view)
    {
        return QJsonDocument::fromJson(evaluate(view, u"window.describeChart()"_s).toUtf8()).object();
    }

    static QJsonObject chartTicket(QWebEngineView *view, const QString &tktId)
    {
        for (const QJsonValue &value : describe(view).value(u"tickets"_s).toArray()) {
            if (value.toObject().value(u"ticketId"_s).toString() == tktId) {
                return value.toObject();
            }
        }
        return {};
    }

    static QJsonObject chartOrder(QWebEngineView *view, const QString &orderId)
    {
        for (const QJsonValue &value : describe(view).value(u"orders"_s).toArray()) {
            if (value.toObject().value(u"orderId"_s).toString() == orderId) {
                return value.toObject();
            }
        }
        return {};
    }

    // Presses at a point of the page and drags it straight down by `pixels`.
    static void dragDown(QWebEngineView *view, QPoint from, int pixels)
    {
        QWidget *input = view->focusProxy();
        QTest::mouseMove(input, from);
        QTest::mousePress(input, Qt::LeftButton, {}, from);
        const int steps = 8;
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(input, from + QPoint(0, pixels * step / steps), 20);
        }
        QTest::mouseRelease(input, Qt::LeftButton, {}, from + QPoint(0, pixels), 50);
    }

    // A price below the bid, the given share of the way down to the bottom of
    // the chart's candles (kept clear of the time axis), to 5 decimals.
    double priceBelowBid(QWebEngineView *view, double share) const
    {
        const QJsonObject shown = describe(view);
        const double bid = ams()->findSymbolByName(kEur)->bid;
        const double top = shown.value(u"top"_s).toDouble();
        const double bottom = shown.value(u"bottom"_s).toDouble();
        // The lowest price drawn well above the axis: 15 % of the pane's range up from its bottom.
        const double lowest = bottom + 0.15 * (top - bottom);
        if (!(lowest < bid)) {
            qWarning() << "the chart shows no room below the bid" << bottom << top << bid;
            return 0;
        }
        return std::round((bid - share * (bid - lowest)) * 1e5) / 1e5;
    }

    // ---- steps ---------------------------------------------------------------

    bool signIn(const QString &account)
    {
        auto *page = qobject_cast<SignInPage *>(navigator()->currentPage());
        if (!page) {
            qWarning() << "no sign-in page";
            return false;
        }
        QWidget *window = navigator()->window();
        window->resize(1600, 1000);
        QApplication::setActiveWindow(window);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) {
            qWarning() << "the window is not active:" << QApplication::activeWindow()
                       << QApplication::activePopupWidget() << QApplication::activeModalWidget();
            return false;
        }
        type(page->nameField(), account);
        type(page->pwdField(), kPassword);
        type(page->hostField(), m_sim->host());
        if (!QTest::qWaitFor([page] { return page->signInButton()->isEnabled(); }, 5000)) {
            qWarning() << "the sign-in button stays disabled:" << page->nameField()->lineEdit()->text()
                       << page->hostField()->lineEdit()->text();
            return false;
        }
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        return QTest::qWaitFor(
            [this] {
                return mainPage() && m_context.session->mainPageReady &&
                       m_context.business->canExecuteCommands();
            },
            20000);
    }

    // Waits out the application's two-second lock of trading buttons.
    static bool buttonsOpen()
    {
        return QTest::qWaitFor([] { return Global::delayButtonReady(); }, 5000);
    }

    // Sends through the one order slot and waits until the order's report ended the request.
    bool send(const OrderRequestSlot::Sender &request)
    {
        const std::optional<OrderRequestResult> answer =
            QCoro::waitFor(m_context.orderRequests.send(request));
        if (!answer || !answer->success) {
            qWarning() << "order refused:" << (answer ? answer->message : u"none"_s);
            return false;
        }
        return QTest::qWaitFor([this] { return !m_context.orderRequests.orderRequestPending(); }, kWait);
    }

    // The number of cells of a table whose text contains the given text.
    static int tableHolds(const QAbstractItemModel *model, const QString &text)
    {
        int found = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                found += model->index(row, column).data().toString().contains(text) ? 1 : 0;
            }
        }
        return found;
    }

    int simLines(const QString &start) const
    {
        return int(std::count_if(m_simLog.cbegin(), m_simLog.cend(),
                                 [&start](const QString &line) { return line.startsWith(start); }));
    }

    // While a request is out the loading overlay holds the pointer off the page
    // until the answer is back; a trader's next click comes after it, and so does
    // the walk's (the broker may already show the change before the answer).
    void click(QWidget *widget, QPoint at = {})
    {
        (void)QTest::qWaitFor([this] { return !m_context.loadingOverlay.isShowing(); }, 10000);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }

    // What a confirmation box shows, confirmed by a click on its OK button; an
    // empty text when no box is open.
    QString confirmOpenBox()
    {
        MovableAlertBox *box = DialogUtil::lastShownAlert();
        if (!box || !box->isOpen()) {
            return {};
        }
        const QString text = box->message();
        qInfo().noquote() << "confirmed:" << text;
        click(box->confirmButton());
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_simLog << line; });
        // A linked account for the ticket account, in its domain (the MT gateway links none).
        SimAccount ticketLinked = *m_sim->scenario().account(u"10002"_s);
        ticketLinked.login = u"10003"_s;
        ticketLinked.name = u"Demo ticket account 2"_s;
        ticketLinked.linkedLogins.clear();
        m_sim->addAccount(ticketLinked);
        m_sim->scenario().account(u"10002"_s)->linkedLogins = QStringList{ticketLinked.login};
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // Each account's market-watch list, as the back office keeps it and the
        // trading server's account information carries it.
        for (const QString &login : {u"10001"_s, u"10002"_s, u"50001"_s}) {
            const QJsonObject list{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEur, kGbp}}}},
                                   {"fav_symbol_list", QJsonArray{kEur}}};
            m_sim->symbolLists().setSymbolList(login, list);
            m_sim->scenario().account(login)->profile.insert(u"symbolListJson"_s, list);
        }
        m_sim->setPrice(kEur, 1.08500, 1.08520);
        m_sim->setPrice(kGbp, 1.26500, 1.26520);

        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'd')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        StartupOptions options;
        options.onStep = [this](StartupStep step) {
            if (step == StartupStep::preferences) {
                m_context.preferencesStore->setListString(PreferenceKeys::chartPanelSymbols(m_sim->host()),
                                                          {kEur});
            }
        };
        AppEntry::start(m_context, options);
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);

        // The log-out's teardown steps, counted: each hook wraps the one the features installed.
        LogoutHooks &hooks = m_context.logout;
        const auto counted = [](std::function<void()> &hook, int &count) {
            QVERIFY(hook);
            hook = [inner = hook, &count] {
                ++count;
                inner();
            };
        };
        counted(hooks.clearTradeManager, m_clearTradeManager);
        counted(hooks.clearTradeMessages, m_clearTradeMessages);
        counted(hooks.stopLocalWebServer, m_stopLocalWebServer);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            const qsizetype from = std::max<qsizetype>(0, m_simLog.size() - 200);
            for (qsizetype i = from; i < m_simLog.size(); ++i) {
                qInfo().noquote() << "sim:" << m_simLog.at(i);
            }
            // The next row starts from the sign-in page.
            if (mainPage()) {
                MenuSettingsViewModelInterface *settings =
                    MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
                if (settings) {
                    settings->logout(titleBar(), false);
                }
                (void)QTest::qWaitFor([this] { return !mainPage(); }, 10000);
            }
        }
        m_simLog.clear();
    }

    void cleanupTestCase()
    {
        AppEntry::shutDown();
        m_sim.reset();
    }

    void tradingDay_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("linked");
        QTest::addColumn<bool>("ticketMode");
        QTest::addColumn<bool>("mt");
        QTest::addRow("own server, position mode") << u"10001"_s << u"10002"_s << false << false;
        QTest::addRow("own server, ticket mode") << u"10002"_s << u"10003"_s << true << false;
        QTest::addRow("MT5 gateway, ticket mode") << u"50001"_s << QString() << true << true;
    }

    void tradingDay()
    {
        QFETCH(QString, account);
        QFETCH(QString, linked);
        QFETCH(bool, ticketMode);
        QFETCH(bool, mt);
        m_account = account;
        m_ticketMode = ticketMode;
        m_mt = mt;

        // ---- sign in -----------------------------------------------------------------
        QVERIFY(signIn(account));
        QCOMPARE(user().account, account);
        QCOMPARE(m_sim->webSocketCount(account), 1);

        m_clearTradeManager = m_clearTradeMessages = m_stopLocalWebServer = 0;

        // ---- the market watch fills with live quotes ------------------------------------
        MarketWatchPage *watch = marketWatch();
        QVERIFY(watch);
        MarketWatchListView *list = watch->listPage()->list();
        // The list the server keeps for the account (not the cached one of an
        // earlier session): EUR/USD and GBP/USD, no gold.
        QTRY_VERIFY_WITH_TIMEOUT(m_context.trades->remoteListKnown(), kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(rowNames(list).contains(kEur) && rowNames(list).contains(kGbp) &&
                                      !rowNames(list).contains(kGold),
                                  qPrintable(rowNames(list).join(u',')), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_context.symbols->contains(kGbp), kWait);
        const SymbolModelPtr gbp = m_context.symbols->value(kGbp);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                m_sim->setPrice(kGbp, 1.27001, 1.27019);
                return gbp->bidPrice().priceText() == u"1.27001"_s;
            }(),
            kWait);

        // ---- add a symbol and remove it again; the back office keeps the list -----------
        MarketWatchEditHeader *header = watch->listPage()->header();
        click(header->searchEntry());
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::search);
        QTest::keyClicks(header->searchField(), u"XAU"_s);
        QTRY_VERIFY(rowNames(list).contains(kGold));
        QTRY_VERIFY(!list->actionRect(int(rowNames(list).indexOf(kGold))).isEmpty());
        click(list->viewport(), list->actionRect(int(rowNames(list).indexOf(kGold))).center());
        QTRY_VERIFY2_WITH_TIMEOUT(
            storedNames(m_sim->symbolLists().symbolList(account)).contains(kGold),
            qPrintable(rowNames(list).join(u',') + u" stored: "_s +
                       storedNames(m_sim->symbolLists().symbolList(account)).join(u',')),
            kWait);
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);
        QTRY_VERIFY(rowNames(list).contains(kGold));

        click(header->editIcon());
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::delete_);
        click(list->viewport(), list->actionRect(int(rowNames(list).indexOf(kGold))).center());
        QTRY_VERIFY_WITH_TIMEOUT(!rowNames(list).contains(kGold), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!storedNames(m_sim->symbolLists().symbolList(account)).contains(kGold),
                                 kWait);
        QVERIFY(storedNames(m_sim->symbolLists().symbolList(account)).contains(kGbp));
        click(header->doneButton());
        QTRY_COMPARE(header->content(), MarketWatchEditHeader::Content::normal);

        // ---- a setting changed in the settings window: trade levels on the chart -----------
        QVERIFY(!m_context.accountSettings->showTradeLevelsOrDefault());
        click(titleBar()->settingsButton());
        QTRY_VERIFY(titleBar()->settingsMenu());
        click(titleBar()->settingsMenu()->rowView(TopTitleBarWidget::kSettingsRow));
        SettingsPage *settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = mainPage()->window()->findChild<SettingsPage *>()) != nullptr,
                                 kWait);
        const int chartItem = int(settings->menuList().indexOf(UserSettings::chart));
        QVERIFY(chartItem >= 0);
        click(settings->menu()->items().at(chartItem));
        SettingsChartWidget *chartSettings = nullptr;
        QTRY_VERIFY((chartSettings = qobject_cast<SettingsChartWidget *>(settings->currentPanel())) !=
                    nullptr);
        QVERIFY(!chartSettings->tradeLevelsRow()->isSelected());
        click(chartSettings->tradeLevelsRow());
        QVERIFY(chartSettings->tradeLevelsRow()->isSelected());
        click(settings->bottomBar()->applyButton());
        QTRY_COMPARE_WITH_TIMEOUT(
            m_sim->backOffice().accountPreference(account).value(u"show_trade_level"_s).toString(), u"1"_s,
            kWait);
        QTRY_VERIFY(m_context.accountSettings->showTradeLevelsOrDefault());
        QPointer<SettingsPage> open(settings);
        click(settings->topBar()->closeIcon());
        QTRY_VERIFY(!open);

        // ---- the chart of the symbol, in the browser engine ------------------------------
        const std::shared_ptr<MainDataModel> model = mainModel();
        QVERIFY(model);
        model->changeSymbol(kEur);
        QTRY_COMPARE_WITH_TIMEOUT(model->title(), kEur, kWait);
        auto *chart = dynamic_cast<ChartDataModel *>(model->chartDataModel());
        QVERIFY(chart);
        QTRY_VERIFY_WITH_TIMEOUT(chartView(), kWait);
        QWebEngineView *view = chartView();
        if (!QTest::qWaitFor([chart] { return chart->chartReady() && chart->wrapperLoaded(); }, 30000)) {
            if (evaluate(view, u"'alive'"_s) != "alive"_L1) {
                QSKIP("the browser engine does not start on this machine (no renderer process)");
            }
            QFAIL("the chart page loaded but never reported CHART_READY");
        }
        // The history drawn, with the live price as its last close.
        QTRY_VERIFY_WITH_TIMEOUT(describe(view).value(u"bars"_s).toInt() > 100, kWait);
        // A dip first, so that the newest bar reaches well below the price the day trades at.
        for (const double bid : {1.08300, 1.08510}) {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    m_sim->setPrice(kEur, bid, bid + 0.0002);
                    return std::abs(describe(view).value(u"lastClose"_s).toDouble() - bid) < 1e-9;
                }(),
                kWait);
        }

        // ---- the order entry from a row: a market order ----------------------------------
        const QRect eurRow = list->visualRect(list->rowsModel()->index(int(rowNames(list).indexOf(kEur))));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, eurRow.center());
        PlaceOrderEntryWidget *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = mainPage()->window()->findChild<PlaceOrderEntryWidget *>()) != nullptr, kWait);
        QTRY_COMPARE(entry->manager()->title(), kEur);
        QTRY_VERIFY_WITH_TIMEOUT(m_context.symbols->value(kEur) && m_context.symbols->value(kEur)->ask() > 0,
                                 kWait);
        PlaceOrderFormWidget *market = entry->form(0);
        const bool byLots = market->lotsRow()->editorModel()->isLots;
        retype(market->lotsRow()->lotsEditor()->field(), byLots ? u"0.1"_s : u"10k"_s);
        // A stop-loss below the market that the chart shows: a third of the way
        // from the bid to the bottom of the candles' pane.
        const double stopLoss = priceBelowBid(view, 0.3);
        QVERIFY(stopLoss > 1.0);
        if (ticketMode) {
            // A stop-loss below the market, to drag on the chart later.
            OrderSlTpDoneWidget *slTp = market->slTpSection();
            if (!slTp->isExpanded()) {
                slTp->toggleExpanded();
            }
            if (!slTp->slRow()->radioSelected()) {
                slTp->slRow()->toggleRadio();
            }
            retype(slTp->slRow()->stepper()->field(), QString::number(stopLoss, 'f', 5));
        }
        const double entryBid = ams()->findSymbolByName(kEur)->bid;
        QVERIFY(buttonsOpen());
        click(market->priceButtons()->rightTile());
        const QString question = confirmOpenBox();
        if (!question.isEmpty()) {
            qInfo().noquote() << "confirmed:" << question;
        }
        QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), 10000.0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);
        // The fill is announced on every server (the MT gateway reports it
        // only as its deal): a toast with the price, and a trade message.
        const auto fillToast = [] {
            for (const QString &text : ToastUtils::messages()) {
                if (text.contains(u" Filled Bought "_s) && text.contains(u"EUR/USD at 1.0"_s)) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(fillToast(), qPrintable(ToastUtils::messages().join(u'|')), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The run's store, as the books' registration keeps it in the context.
                const auto *store = dynamic_cast<TradeMessageManager *>(m_context.tradeMessages.get());
                if (!store) {
                    return false;
                }
                for (const TradeMessagePtr &message : store->getMessages(account)) {
                    if (message->tradeEventType() == TradeEventType::filled) {
                        return true;
                    }
                }
                return false;
            }(),
            kWait);
        QString tktId;
        if (ticketMode) {
            const QList<SimTicket> tickets = m_sim->engine().openTickets(account);
            QCOMPARE(tickets.size(), 1);
            tktId = tickets.first().tktId;
            QTRY_COMPARE_WITH_TIMEOUT(serverStopLoss(tktId), stopLoss, kWait);
        }
        entry->closePanel();

        // ---- the books show it with live P/L -------------------------------------------
        if (ticketMode) {
            auto *tickets = bookPage<TicketPageView>(BookPanelTitleType::ticket);
            QVERIFY(tickets);
            QTRY_COMPARE_WITH_TIMEOUT(tickets->table()->model()->rowCount(), 1, kWait);
            const TicketPtr held = ams()->positionPool().getTicket(account, tktId);
            QVERIFY(held);
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    m_sim->setPrice(kEur, entryBid + 0.00050, entryBid + 0.00070);
                    return held->pl > 0;
                }(),
                kWait);
            const double up = held->pl;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    m_sim->setPrice(kEur, entryBid + 0.00030, entryBid + 0.00050);
                    return held->pl < up;
                }(),
                kWait);
        } else {
            auto *positions = bookPage<PositionPageView>(BookPanelTitleType::position);
            QVERIFY(positions);
            QTRY_COMPARE_WITH_TIMEOUT(positions->rowCount(), 1, kWait);
            const PositionPtr held = ams()->positionPool().getPosition(account, kEur);
            QVERIFY(held);
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    m_sim->setPrice(kEur, entryBid + 0.00050, entryBid + 0.00070);
                    return held->unrealizedPL > 0;
                }(),
                kWait);
            const double up = held->unrealizedPL;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    m_sim->setPrice(kEur, entryBid + 0.00030, entryBid + 0.00050);
                    return held->unrealizedPL < up;
                }(),
                kWait);
        }

        figuresAfter(u"fill"_s);
        if (QTest::currentTestFailed()) {
            return;
        }

        // ---- the ticket's lines on the chart; the stop-loss dragged ------------------------
        if (ticketMode) {
            QJsonObject line;
            QTRY_VERIFY_WITH_TIMEOUT((line = chartTicket(view, tktId)).value(u"slY"_s).toDouble() > 0, kWait);
            QCOMPARE(line.value(u"sl"_s).toDouble(), stopLoss);
            const QPoint from(int(line.value(u"x"_s).toDouble()),
                              int(std::lround(line.value(u"slY"_s).toDouble())));
            dragDown(view, from, 40);
            const auto stopMoved = [&] {
                return serverStopLoss(tktId) > 0 && serverStopLoss(tktId) < stopLoss - 1e-6;
            };
            QTRY_VERIFY_WITH_TIMEOUT(stopMoved() || boxOpen(), kWait);
            confirmOpenBox();
            QTRY_VERIFY_WITH_TIMEOUT(stopMoved(), kWait);
            const double moved = serverStopLoss(tktId);
            QVERIFY2(moved > 1.0, qPrintable(QString::number(moved)));
            QTRY_VERIFY_WITH_TIMEOUT(
                std::abs(chartTicket(view, tktId).value(u"sl"_s).toDouble() - moved) < 1e-9, kWait);
        }

        // ---- a limit order placed and cancelled ----------------------------------------
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, eurRow.center());
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = mainPage()->window()->findChild<PlaceOrderEntryWidget *>()) != nullptr, kWait);
        entry->selectTab(1);
        PlaceOrderFormWidget *limit = entry->form(1);
        retype(limit->lotsRow()->lotsEditor()->field(), byLots ? u"0.2"_s : u"20k"_s);
        const double limitPrice = priceBelowBid(view, 0.3);
        retype(limit->priceRow()->stepper()->field(), QString::number(limitPrice, 'f', 5));
        QVERIFY(buttonsOpen());
        click(limit->placeButtons()->buyButton());
        confirmOpenBox();
        QTRY_COMPARE_WITH_TIMEOUT(serverWorkingOrders().size(), 1, kWait);
        const SimOrder working = serverWorkingOrders().first();
        QCOMPARE(working.px, limitPrice);
        QCOMPARE(working.qty, 20000.0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);
        entry->closePanel();

        // Its line on the chart, dragged down: the server moves the order.
        QJsonObject orderLine;
        QTRY_VERIFY_WITH_TIMEOUT((orderLine = chartOrder(view, working.clOrdId)).value(u"y"_s).toDouble() > 0,
                                 kWait);
        QVERIFY2(orderLine.value(u"y"_s).toDouble() < view->height() - 40,
                 qPrintable(QJsonDocument(orderLine).toJson(QJsonDocument::Compact)));
        dragDown(view,
                 QPoint(int(orderLine.value(u"x"_s).toDouble()),
                        int(std::lround(orderLine.value(u"y"_s).toDouble()))),
                 40);
        const auto orderMoved = [&] {
            return !serverWorkingOrders().isEmpty() && serverWorkingOrders().first().px < limitPrice - 1e-6;
        };
        QTRY_VERIFY_WITH_TIMEOUT(orderMoved() || boxOpen(), kWait);
        confirmOpenBox();
        QTRY_VERIFY_WITH_TIMEOUT(orderMoved(), kWait);

        auto *orders = bookPage<OrderPageView>(BookPanelTitleType::order);
        QVERIFY(orders);
        QTRY_COMPARE_WITH_TIMEOUT(orders->table()->model()->rowCount(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);
        orders->table()->triggerAction(0);
        QVERIFY(confirmOpenBox().startsWith(u"Are you sure to cancel order "_s));
        QTRY_VERIFY_WITH_TIMEOUT(serverWorkingOrders().isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(orders->table()->model()->rowCount(), 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);

        // ---- two fills more; the tickets merged (some, then all) or closed by ticket -------
        // The own server merges tickets; the MT gateway closes a ticket by its id.
        const SymbolPtr eurHeld = ams()->findSymbolByName(kEur);
        for (const double holding : {20000.0, 30000.0}) {
            QVERIFY(send([&] {
                return ams()->placeOrder({.acct = account,
                                          .type = OrderType::market,
                                          .side = OrderSide::buy,
                                          .symbol = eurHeld,
                                          .quantity = Decimal::fromUnits(10000, 0),
                                          .execInst = ExecInst::PartialFill});
            }));
            QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), holding, kWait);
            figuresAfter(u"fill to %1"_s.arg(holding));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        const auto openTicketIds = [&] {
            QStringList ids;
            for (const SimTicket &ticket : m_sim->engine().openTickets(account)) {
                ids << ticket.tktId;
            }
            return ids;
        };
        if (ticketMode && !mt) {
            // Two of the three, then the two left: one ticket of the whole holding.
            for (const int merged : {2, 2}) {
                auto *tickets = bookPage<TicketPageView>(BookPanelTitleType::ticket);
                QVERIFY(tickets);
                const QStringList before = openTicketIds();
                QTRY_COMPARE_WITH_TIMEOUT(tickets->table()->model()->rowCount(), int(before.size()), kWait);
                QVERIFY(selectTickets(tickets, before.mid(0, merged)));
                QTRY_VERIFY(tickets->mergeButton()->isVisible() && tickets->mergeButton()->isEnabled());
                QVERIFY(buttonsOpen());
                click(tickets->mergeButton());
                QTRY_VERIFY_WITH_TIMEOUT(boxOpen() || openTicketIds().size() < before.size(), kWait);
                confirmOpenBox();
                QTRY_COMPARE_WITH_TIMEOUT(openTicketIds().size(), before.size() - merged + 1, kWait);
                QCOMPARE(serverHolding(), 30000.0);
                QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);
                figuresAfter(u"merge of %1 of %2 tickets"_s.arg(merged).arg(before.size()));
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        } else if (mt) {
            // The two new tickets closed by their ids: the first ticket stays.
            for (const QString &id : openTicketIds()) {
                if (id == tktId) {
                    continue;
                }
                QVERIFY(send([&] { return ams()->closeTicket(account, id); }));
                QTRY_VERIFY_WITH_TIMEOUT(!openTicketIds().contains(id), kWait);
                figuresAfter(u"close of ticket "_s + id);
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }
        if (ticketMode) {
            QCOMPARE(openTicketIds().size(), 1);
            tktId = openTicketIds().first();
        }
        const double heldBeforeCloses = serverHolding();

        // ---- closed in part, then in full, from the book's close panel --------------------
        // The row's close button opens the panel with the whole holding
        // proposed; a size typed in and SELL close that much after the question.
        const auto closeFromPanel = [&](const QString &size) {
            BookCloseFormWidget *form = nullptr;
            QVERIFY(buttonsOpen());
            if (ticketMode) {
                auto *tickets = bookPage<TicketPageView>(BookPanelTitleType::ticket);
                QVERIFY(tickets);
                QTRY_COMPARE_WITH_TIMEOUT(tickets->table()->model()->rowCount(), 1, kWait);
                BookTableView *table = tickets->table();
                auto *cell = qobject_cast<TicketActionWidget *>(table->actionWidget(0));
                QVERIFY(cell);
                click(cell->closeButton());
                TicketOperatePanelWidget *panel = nullptr;
                QTRY_VERIFY((panel = mainPage()->window()->findChild<TicketOperatePanelWidget *>()) !=
                            nullptr);
                form = panel->closeForm();
            } else {
                auto *positions = bookPage<PositionPageView>(BookPanelTitleType::position);
                QVERIFY(positions);
                QTRY_COMPARE_WITH_TIMEOUT(positions->rowCount(), 1, kWait);
                QTRY_VERIFY(!positions->actionViews().isEmpty() &&
                            positions->actionViews().first()->closeButton()->isEnabled());
                click(positions->actionViews().first()->closeButton());
                PositionOperatePanelWidget *panel = nullptr;
                QTRY_VERIFY((panel = mainPage()->window()->findChild<PositionOperatePanelWidget *>()) !=
                            nullptr);
                form = panel->closeForm();
            }
            QVERIFY(form);
            if (!size.isEmpty()) {
                retype(form->lotsRow()->lotsEditor()->field(), size);
            }
            QVERIFY(buttonsOpen());
            click(form->priceButtons()->leftTile());
            const QString asked = confirmOpenBox();
            QVERIFY2(asked.startsWith(u"Sell "_s) && asked.endsWith(u" at market price?"_s),
                     qPrintable(asked));
            QTRY_VERIFY_WITH_TIMEOUT(!mainPage()->window()->findChild<BookCloseFormWidget *>(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);
        };
        closeFromPanel(byLots ? u"0.04"_s : u"4k"_s);
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), heldBeforeCloses - 4000, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(poolsDiffer().isEmpty(), qPrintable(poolsDiffer()), kWait);
        figuresAfter(u"partial close"_s);
        if (QTest::currentTestFailed()) {
            return;
        }
        closeFromPanel({});
        if (QTest::currentTestFailed()) {
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), 0.0, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(poolsDiffer().isEmpty(), qPrintable(poolsDiffer()), kWait);
        figuresAfter(u"close"_s);
        if (QTest::currentTestFailed()) {
            return;
        }

        // ---- history and messages, where the account's book panel has the tab ---------------
        // (The own server's position mode has no History tab, the MT gateway no Messages tab.)
        const QList<BookPanelTitleType> tabs = books()->titleTypes();
        QCOMPARE(tabs.contains(BookPanelTitleType::message), !mt);
        QCOMPARE(tabs.contains(BookPanelTitleType::history), ticketMode);
        if (tabs.contains(BookPanelTitleType::message)) {
            auto *messages = bookPage<MessagePageView>(BookPanelTitleType::message);
            QVERIFY(messages);
            messages->search();
            // The market order, the limit order's entry, move and cancel, the two closes.
            QTRY_VERIFY_WITH_TIMEOUT(messages->table()->model()->rowCount() >= 6, kWait);
            QVERIFY(tableHolds(messages->table()->model(), u"at %1 Limit"_s.arg(limitPrice, 0, 'f', 5)) >= 1);
        }
        if (tabs.contains(BookPanelTitleType::history)) {
            // The closed-trades report starts with today's closes: the full close, then the part.
            const QJsonArray report = m_sim->closedTickets().records(account);
            QVERIFY(report.size() >= 2);
            QCOMPARE(report.first().toObject().value(u"TicketNO"_s).toString(), tktId);
            QCOMPARE(report.first().toObject().value(u"QuantityClosed"_s).toDouble(),
                     heldBeforeCloses - 4000);
            QCOMPARE(report.at(1).toObject().value(u"QuantityClosed"_s).toDouble(), 4000.0);
            auto *history = bookPage<HistoryPageView>(BookPanelTitleType::history);
            QVERIFY(history);
            history->search();
            QTRY_VERIFY_WITH_TIMEOUT(tableHolds(history->table()->model(), tktId) >= 2, kWait);
        }

        // ---- a price alert fires on a quote ------------------------------------------------
        // On GBP/USD: the opened EUR/USD row follows that symbol's depth, and
        // its level-1 quotes then stay with the depth view.
        const std::shared_ptr<PriceAlertDataManager> alerts = PriceAlertDataManager::of(m_context.globalData);
        QVERIFY(alerts);
        QTRY_VERIFY_WITH_TIMEOUT(alerts->isLoaded(), kWait);
        bool created = false;
        alerts->create(kGbp, PriceAlertQuotes::bid, PriceAlertCompare::greater, 1.27500,
                       [&] { created = true; });
        QTRY_VERIFY_WITH_TIMEOUT(created, kWait);
        const std::optional<PriceAlertList> stored = PriceAlertCodec::decode(
            m_sim->backOffice().accountPreference(account).value(u"price_alert"_s).toString());
        QVERIFY(stored && stored->size() == 1 && stored->first()->symName == kGbp);
        QSignalSpy fired(alerts.get(), &PriceAlertDataManager::counterChanged);
        // A quote below the alert's price, seen by the quote hub's listeners
        // (the market watch's model is one), then one above it.
        m_sim->setPrice(kGbp, 1.27010, 1.27030);
        QTRY_COMPARE_WITH_TIMEOUT(gbp->bid(), 1.27010, kWait);
        QCOMPARE(fired.size(), 0);
        m_sim->setPrice(kGbp, 1.27600, 1.27620);
        QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 1, kWait);
        // The message stack in the window's corner shows it.
        const QString firedText = alerts->alerts().first()->firedText();
        QVERIFY2(firedText.startsWith(u"GBP/USD "_s) && firedText.contains(u"> 1.275"_s),
                 qPrintable(firedText));
        QTRY_VERIFY2(ToastUtils::messages().contains(firedText),
                     qPrintable(ToastUtils::messages().join(u'|')));
        QVERIFY(ToastUtils::entry() && ToastUtils::entry()->isVisible());

        // ---- to a linked account and back (MT gateways link no accounts)
        // -------------------------------------------------
        const auto switchTo = [&](const QString &login) {
            click(titleBar()->accountNameButton());
            QTRY_VERIFY(titleBar()->accountsOverlay());
            auto *accounts = titleBar()->accountsOverlay()->content()->findChild<AccountListPage *>();
            QVERIFY(accounts);
            QTRY_VERIFY_WITH_TIMEOUT(accounts->list()->filteredItems().contains(login), kWait);
            QListView *rows = accounts->list()->listView();
            const int row = int(accounts->list()->filteredItems().indexOf(login));
            click(rows->viewport(), rows->visualRect(rows->model()->index(row, 0)).center());
            QTRY_VERIFY_WITH_TIMEOUT(!titleBar()->accountsOverlay(), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(user().account, login, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(m_context.business->canExecuteCommands(), kWait);
        };
        if (!linked.isEmpty()) {
            switchTo(linked);
            if (QTest::currentTestFailed()) {
                return;
            }
            m_account = linked;
            QTRY_VERIFY2_WITH_TIMEOUT(poolsDiffer().isEmpty(), qPrintable(poolsDiffer()), kWait);
            switchTo(account);
            if (QTest::currentTestFailed()) {
                return;
            }
            m_account = account;
            QTRY_VERIFY2_WITH_TIMEOUT(poolsDiffer().isEmpty(), qPrintable(poolsDiffer()), kWait);
        }

        // ---- the connection drops and comes back -------------------------------------------
        // A holding and a working order to recover; while the terminal is cut
        // off, the price reaches the order and the server fills it.
        const SymbolPtr eurNow = ams()->findSymbolByName(kEur);
        QVERIFY(send([&] {
            return ams()->placeOrder({.acct = account,
                                      .type = OrderType::market,
                                      .side = OrderSide::buy,
                                      .symbol = eurNow,
                                      .quantity = Decimal::fromUnits(10000, 0),
                                      .execInst = ExecInst::PartialFill});
        }));
        QVERIFY(send([&] {
            return ams()->placeOrder({.acct = account,
                                      .type = OrderType::limit,
                                      .side = OrderSide::buy,
                                      .symbol = eurNow,
                                      .quantity = Decimal::fromUnits(30000, 0),
                                      .execInst = ExecInst::PartialFill,
                                      .limitPrice = Decimal::fromUnits(108000, 5)});
        }));
        QTRY_COMPARE_WITH_TIMEOUT(serverWorkingOrders().size(), 1, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(poolsDiffer().isEmpty(), qPrintable(poolsDiffer()), kWait);
        const int logins = simLines(u"LoginWS"_s);
        m_sim->closeWebSockets(account);
        m_sim->setPrice(kEur, 1.07900, 1.07920);
        QCOMPARE(serverWorkingOrders().size(), 0);
        QCOMPARE(serverHolding(), 40000.0);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->webSocketCount(account), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_context.business->canExecuteCommands(), kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(poolsDiffer().isEmpty(), qPrintable(poolsDiffer()), kWait);
        Q_UNUSED(logins);
        QCOMPARE(user().account, account);
        // The figures at one quote both sides see (the price moved while the terminal was away).
        m_sim->pushQuoteNow(kEur);
        figuresAfter(u"reconnection"_s);
        if (QTest::currentTestFailed()) {
            return;
        }

        // ---- close all: from the positions book, on the MT gateway ticket by ticket --------
        if (books()->titleTypes().contains(BookPanelTitleType::position)) {
            auto *positionsBook = bookPage<PositionPageView>(BookPanelTitleType::position);
            QVERIFY(positionsBook);
            QVERIFY(buttonsOpen());
            positionsBook->closeAll(std::nullopt);
            QTRY_VERIFY_WITH_TIMEOUT(boxOpen() || serverHolding() == 0, kWait);
            confirmOpenBox();
        } else {
            for (const SimTicket &ticket : m_sim->engine().openTickets(account)) {
                QVERIFY(send([&] { return ams()->closeTicket(account, ticket.tktId); }));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(serverHolding(), 0.0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_context.orderRequests.orderRequestPending(), kWait);
        figuresAfter(u"close all"_s);
        if (QTest::currentTestFailed()) {
            return;
        }

        // ---- log out: every teardown step once ------------------------------------------------
        const int boLogouts = simLines(u"BO POST /logout"_s);
        QPointer<MainIndexPage> gone = mainPage();
        click(titleBar()->settingsButton());
        QTRY_VERIFY(titleBar()->settingsMenu());
        click(titleBar()->settingsMenu()->rowView(TopTitleBarWidget::kLogoutRow));
        confirmOpenBox();
        QTRY_VERIFY_WITH_TIMEOUT(!gone, kWait);
        QVERIFY(qobject_cast<SignInPage *>(navigator()->currentPage()));
        QCOMPARE(navigator()->depth(), 1);
        QVERIFY(!m_context.business->client());
        QVERIFY(!m_context.globalData.mainDataManager());
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->webSocketCount(account), 0, kWait);
        QCOMPARE(simLines(u"BO POST /logout"_s) - boLogouts, 1);
        QCOMPARE(m_clearTradeManager, 1);
        QCOMPARE(m_clearTradeMessages, 1);
        QCOMPARE(m_stopLocalWebServer, 1);
    }

    // The account's preferences over a restart: set in the settings window
    // and with a price alert, kept by the back office; after a new session
    // (the trading server's account information carries no record) they are
    // read again, and an Apply writes the record read, never the defaults.
    void preferencesKeptOverARestart()
    {
        const QString account = u"10001"_s;
        m_account = account;
        const auto orderRow = [](SettingsOrderEntryWidget *panel, const QString &key) -> CommonRadioWidget * {
            for (CommonRadioWidget *row : panel->radioRows()) {
                if (row->objectName() == u"settingsRadio_"_s + key) {
                    return row;
                }
            }
            return nullptr;
        };
        const auto openOrderSettings = [&]() -> SettingsPage * {
            click(titleBar()->settingsButton());
            if (!QTest::qWaitFor([&] { return titleBar()->settingsMenu() != nullptr; }, kWait)) {
                return nullptr;
            }
            click(titleBar()->settingsMenu()->rowView(TopTitleBarWidget::kSettingsRow));
            SettingsPage *page = nullptr;
            if (!QTest::qWaitFor(
                    [&] { return (page = mainPage()->window()->findChild<SettingsPage *>()) != nullptr; },
                    kWait)) {
                return nullptr;
            }
            click(page->menu()->items().at(int(page->menuList().indexOf(UserSettings::order))));
            return QTest::qWaitFor(
                       [&] { return qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel()); }, kWait)
                       ? page
                       : nullptr;
        };
        const auto close = [this](SettingsPage *page) {
            QPointer<SettingsPage> open(page);
            click(page->topBar()->closeIcon());
            return QTest::qWaitFor([&] { return !open; }, kWait);
        };
        const auto logOut = [&] {
            QPointer<MainIndexPage> gone = mainPage();
            click(titleBar()->settingsButton());
            QTRY_VERIFY(titleBar()->settingsMenu());
            click(titleBar()->settingsMenu()->rowView(TopTitleBarWidget::kLogoutRow));
            confirmOpenBox();
            QTRY_VERIFY_WITH_TIMEOUT(!gone, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SignInPage *>(navigator()->currentPage()), kWait);
        };
        const auto stored = [&](const char *key) {
            return m_sim->backOffice().accountPreference(account).value(QLatin1String(key)).toString();
        };

        // ---- set in the settings window, with a price alert ------------------------------
        QVERIFY(signIn(account));
        SettingsPage *page = openOrderSettings();
        QVERIFY(page);
        auto *order = qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel());
        click(order->stepper()->plusButton());
        QCOMPARE(order->stepper()->text(), u"2"_s);
        for (const QString &key : {u"settings_order_entry_bs"_s, u"settings_order_entry_sound"_s}) {
            CommonRadioWidget *row = orderRow(order, key);
            QVERIFY2(row && !row->isSelected(), qPrintable(key));
            click(row);
        }
        click(page->bottomBar()->applyButton());
        QTRY_COMPARE_WITH_TIMEOUT(stored("price_increment"), u"2"_s, kWait);
        QCOMPARE(stored("show_buy_sell_button"), u"1"_s);
        QCOMPARE(stored("sound"), u"1"_s);
        QVERIFY(close(page));
        const std::shared_ptr<PriceAlertDataManager> alerts = PriceAlertDataManager::of(m_context.globalData);
        QVERIFY(alerts);
        QTRY_VERIFY_WITH_TIMEOUT(alerts->isLoaded(), kWait);
        const qsizetype alertsBefore = alerts->alerts().size();
        bool created = false;
        alerts->create(kGbp, PriceAlertQuotes::ask, PriceAlertCompare::less, 1.20000,
                       [&] { created = true; });
        QTRY_VERIFY_WITH_TIMEOUT(created, kWait);
        const QString alertText = stored("price_alert");
        QVERIFY(!alertText.isEmpty());

        // ---- a new session: what the terminal held is gone --------------------------------
        logOut();
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(!m_context.accountSettings->priceIncrement);
        QVERIFY(!m_context.accountSettings->sound);
        const int fetches = simLines(u"BO GET /v1/users/accountPreference"_s);
        QVERIFY(signIn(account));
        QTRY_COMPARE_WITH_TIMEOUT(m_context.accountSettings->priceIncrement, std::optional(2), kWait);
        QCOMPARE(m_context.accountSettings->showBSBtnOnChart, std::optional(true));
        QCOMPARE(m_context.accountSettings->sound, std::optional(true));
        QCOMPARE(simLines(u"BO GET /v1/users/accountPreference"_s) - fetches, 1);
        const std::shared_ptr<PriceAlertDataManager> reloaded =
            PriceAlertDataManager::of(m_context.globalData);
        QVERIFY(reloaded);
        QTRY_COMPARE_WITH_TIMEOUT(reloaded->alerts().size(), alertsBefore + 1, kWait);

        // ---- the window shows them, and an Apply of another change keeps them -------------
        page = openOrderSettings();
        QVERIFY(page);
        order = qobject_cast<SettingsOrderEntryWidget *>(page->currentPanel());
        QCOMPARE(order->stepper()->text(), u"2"_s);
        QVERIFY(orderRow(order, u"settings_order_entry_bs"_s)->isSelected());
        QVERIFY(orderRow(order, u"settings_order_entry_sound"_s)->isSelected());
        CommonRadioWidget *confirmation = orderRow(order, u"settings_order_entry_confirmation"_s);
        QVERIFY(confirmation);
        const QString confirmationBefore = stored("order_entry_confirm");
        click(confirmation);
        click(page->bottomBar()->applyButton());
        QTRY_VERIFY_WITH_TIMEOUT(stored("order_entry_confirm") != confirmationBefore, kWait);
        QCOMPARE(stored("price_increment"), u"2"_s);
        QCOMPARE(stored("show_buy_sell_button"), u"1"_s);
        QCOMPARE(stored("sound"), u"1"_s);
        QCOMPARE(stored("price_alert"), alertText);
        // Back as it was, for whatever runs after.
        click(confirmation);
        click(page->bottomBar()->applyButton());
        QTRY_COMPARE_WITH_TIMEOUT(stored("order_entry_confirm"), confirmationBefore, kWait);
        QVERIFY(close(page));
        logOut();
    }
};

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The browser engine as CI runs it: as root in a container, without a GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --no-sandbox --disable-gpu --disable-dev-shm-usage";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZendraApplication app(argc, argv);
    TestTradingDay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trading_day.moc"
