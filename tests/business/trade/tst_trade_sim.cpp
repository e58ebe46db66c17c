// The market watch against the simulated broker over TLS, signed in through
// the sign-in page as a trader does: the lists built from the dictionary and
// the back office's list, the level-1 and depth subscriptions reaching the
// server, quotes and depth reaching the models, uploads that never overtake
// one another, failed back-office reads that keep the stored list, and a
// re-login that keeps the edits made since the sign-in.
#include "../main/desktop/main_window/main_window_fixture.h"
#include "support/fake_key_backend.h"

#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/common/back_office/af_url.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/main/ui/main_index_page.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_manager.h"
#include "business/trade/trade_registration.h"
#include "business/trade/trade_view_model.h"
#include "core/network/af.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "sim_broker.h"
#include "startup/app_entry.h"
#include "support/settle.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <memory>

using namespace MainWindowTest;

namespace {

const QString kEurUsd = QStringLiteral("EUR/USD");
const QString kGbpUsd = QStringLiteral("GBP/USD");
const QString kSimPassword = QStringLiteral("SimDemo#1");
const QString kListPath = QStringLiteral("/v1/users/accountSymbolList");

QStringList names(const QList<SymbolModelPtr> &models)
{
    QStringList result;
    for (const SymbolModelPtr &model : models) {
        result.append(model->name());
    }
    return result;
}

QStringList jsonNames(const QJsonValue &value)
{
    QStringList result;
    for (const QJsonValue &name : value.toArray()) {
        result.append(name.toString());
    }
    return result;
}

} // namespace

class TestTradeSim : public QObject
{
    Q_OBJECT

    // The session the terminal started here is handed; the test reaches its hooks.
    SessionContext m_context;

    std::unique_ptr<SimBroker> m_sim;
    // Back-office reads of the symbol list as the broker answered them, failures included.
    int m_listReads = 0;

    PageNavigator *navigator() const { return ZendraApp::current()->navigator(); }
    MainIndexPage *mainPage() const { return qobject_cast<MainIndexPage *>(navigator()->currentPage()); }

    static void type(SignCommonInputField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    }

    // The market watch's tabs and symbol lists start-up made and handed the session.
    TradeManager &trades() const { return *m_context.trades; }

    std::shared_ptr<TradeViewModel> controller()
    {
        return std::dynamic_pointer_cast<TradeViewModel>(
            m_context.globalData.heldItem(GlobalDataManager::Item::tradeViewModelDesktop));
    }

    QSet<QString> subscribed(const QString &login, bool depth) const
    {
        QSet<QString> names;
        for (const SimSession &session : m_sim->tradingServer().sessions()) {
            if (session.login == login && session.valid) {
                names.unite(depth ? session.level2 : session.level1);
            }
        }
        return names;
    }

    bool signIn(const QString &account)
    {
        auto *page = qobject_cast<SignInPage *>(navigator()->currentPage());
        if (!page) {
            return false;
        }
        QWidget *window = navigator()->window();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window)) {
            return false;
        }
        type(page->nameField(), account);
        type(page->pwdField(), kSimPassword);
        type(page->hostField(), m_sim->host());
        if (!QTest::qWaitFor([page] { return page->signInButton()->isEnabled(); }, 5000)) {
            return false;
        }
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return mainPage() && m_context.business->canExecuteCommands(); },
                               20000);
    }

    void logOut()
    {
        QPointer<MainIndexPage> page = mainPage();
        MenuSettingsViewModelInterface *settings =
            MenuSettingsViewModelInterface::of(m_context.globalData.menuSettingsViewModel());
        QVERIFY(settings);
        settings->logout(page->titleBar(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 10000);
        QVERIFY(!controller());
        QVERIFY(!trades().marketController());
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) {
            if (line.startsWith(QStringLiteral("BO GET ") + kListPath + QStringLiteral(" -> code"))) {
                ++m_listReads;
            }
        });
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 't')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        AppEntry::start(m_context);
        QTRY_VERIFY_WITH_TIMEOUT(ZendraApp::current() && navigator(), 10000);
        installChartFakes(m_context.mainChart);
    }

    void cleanupTestCase()
    {
        m_context.mainChart = {};
        AppEntry::shutDown();
        m_sim.reset();
    }

    void listsQuotesDepthAndUploads()
    {
        const QString login = QStringLiteral("10001");
        // The account's profile carries its list at sign-in; the back office keeps another.
        m_sim->scenario().account(login)->profile.insert(
            QStringLiteral("symbolListJson"),
            QJsonObject{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEurUsd}}}},
                        {"fav_symbol_list", QJsonArray{}}});
        m_sim->symbolLists().setSymbolList(
            login, QJsonObject{{"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kGbpUsd, kEurUsd}}}},
                               {"fav_symbol_list", QJsonArray{kEurUsd}}});
        QVERIFY(signIn(login));
        QTRY_VERIFY_WITH_TIMEOUT(
            controller() && controller()->isLoaded() && !controller()->useSymbolModels().isEmpty(), 10000);
        const std::shared_ptr<TradeViewModel> lists = controller();
        QCOMPARE(names(lists->usedTradeList().first()->symbols), QStringList{kEurUsd});

        // The lists from the dictionary and the back office's list.
        QCoro::waitFor(lists->tradeListViewModel()->getBoSymbolList());
        QVERIFY(trades().boSymbolListLoaded);
        QCOMPARE(names(lists->usedTradeList().first()->symbols), (QStringList{kGbpUsd, kEurUsd}));
        QCOMPARE(names(lists->favoriteListModel()->symbols), QStringList{kEurUsd});
        QCOMPARE(lists->selectedSymbol()->name(), kEurUsd);
        QVERIFY(trades().symbols().contains(QStringLiteral("XAUUSD")));
        QVERIFY(!trades().symbols().value(QStringLiteral("XAUUSD"))->isUsed());

        // The level-1 subscription reaches the server: shown, favourite, account currency.
        QTRY_VERIFY_WITH_TIMEOUT(
            subscribed(login, false).contains(kGbpUsd) && subscribed(login, false).contains(kEurUsd), 10000);

        // Quotes reach the one model of their symbol.
        const SymbolModelPtr gbp = trades().symbols().value(kGbpUsd);
        m_sim->setPrice(kGbpUsd, 1.26001, 1.26019);
        QTRY_COMPARE_WITH_TIMEOUT(gbp->bidPrice().priceText(), QStringLiteral("1.26001"), 10000);
        QCOMPARE(gbp->askPrice().priceText(), QStringLiteral("1.26019"));
        QCOMPARE(gbp->spreadText(), QStringLiteral("1.8"));

        // Depth: one subscription, the book shows the latest update of a burst.
        QCoro::waitFor(trades().subscribeMarketDataForDesktop(kEurUsd, 1, false));
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(login, true).contains(kEurUsd), 10000);
        MarketController *book = trades().marketController();
        QVERIFY(book);
        for (const double bid : {1.10001, 1.10002, 1.10003, 1.10004}) {
            m_sim->setPrice(kEurUsd, bid, bid + 0.0002);
            m_sim->pushDepthNow(kEurUsd);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!book->market().bids.isEmpty() &&
                                     book->market().bids.first().price == QStringLiteral("1.10004"),
                                 10000);
        QCoro::waitFor(trades().subscribeMarketDataForDesktop(kGbpUsd, 1, false));
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(login, true) == QSet<QString>{kGbpUsd}, 10000);

        // Two edits while the first PUT is held up: the second waits for the
        // first answer and carries both, so the back office ends with both.
        m_sim->symbolLists().resetCounts();
        m_sim->faults().delay(QStringLiteral("bo"), kListPath, 600, 1);
        lists->addSymbolModel(QStringLiteral("XAUUSD"));
        lists->collectionSymbolModel(kGbpUsd);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->symbolLists().requestCount(QStringLiteral("PUT")), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!trades().uploadInFlight(), 10000);
        const QJsonObject stored = m_sim->symbolLists().symbolList(login).toObject();
        QCOMPARE(jsonNames(stored.value("default_symbol_list").toObject().value("3Metals")),
                 QStringList{QStringLiteral("XAUUSD")});
        QCOMPARE(jsonNames(stored.value("fav_symbol_list")), (QStringList{kGbpUsd, kEurUsd}));
        QVERIFY(!trades().needUpload);

        // Three failed reads: the stored list stays shown, and nothing is
        // uploaded over the back office's copy until a read succeeds.
        m_sim->symbolLists().resetCounts();
        m_listReads = 0;
        m_sim->faults().answerError(QStringLiteral("bo"), kListPath, 5, QStringLiteral("busy"), 3);
        QCoro::waitFor(lists->tradeListViewModel()->getBoSymbolList());
        QCOMPARE(m_listReads, 3);
        QTRY_VERIFY_WITH_TIMEOUT(!trades().boSymbolListLoaded, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(names(lists->useSymbolModels()).contains(QStringLiteral("XAUUSD")), 10000);
        lists->collectionSymbolModel(kEurUsd);
        // An upload sent anyway would reach the broker by now.
        letAnswersArrive();
        QCOMPARE(m_sim->symbolLists().requestCount(QStringLiteral("PUT")), 0);
        QCOMPARE(jsonNames(m_sim->symbolLists().symbolList(login).toObject().value("fav_symbol_list")),
                 (QStringList{kGbpUsd, kEurUsd}));

        // The next successful read shows the back office's list with the
        // change made meanwhile, and uploads it.
        QCoro::waitFor(lists->tradeListViewModel()->getBoSymbolList());
        QTRY_VERIFY_WITH_TIMEOUT(trades().boSymbolListLoaded, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(names(lists->favoriteListModel()->symbols), QStringList{kGbpUsd}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->symbolLists().requestCount(QStringLiteral("PUT")), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!trades().uploadInFlight(), 10000);
        QCOMPARE(jsonNames(m_sim->symbolLists().symbolList(login).toObject().value("fav_symbol_list")),
                 QStringList{kGbpUsd});
        logOut();
    }

    // The session is lost and the terminal logs in again, so a second symbol
    // dictionary arrives. The list the trader edited since the sign-in (and
    // the back office stored) stays as it is; the profile read with the
    // sign-in no longer applies.
    void reLoginKeepsTheEditsOfTheSession()
    {
        const QString login = QStringLiteral("10001");
        const QString gold = QStringLiteral("XAUUSD");
        const QJsonObject atSignIn{
            {"default_symbol_list", QJsonObject{{"3FX", QJsonArray{kEurUsd, kGbpUsd}}}},
            {"fav_symbol_list", QJsonArray{kEurUsd}}};
        m_sim->scenario().account(login)->profile.insert(QStringLiteral("symbolListJson"), atSignIn);
        m_sim->symbolLists().setSymbolList(login, atSignIn);
        QVERIFY(signIn(login));
        QVERIFY(m_context.session->isNewLoginProcess);
        // The tabs from the dictionary and the profile (not those drawn from the cache).
        QTRY_VERIFY_WITH_TIMEOUT(controller() && trades().remoteListKnown() &&
                                     names(controller()->useSymbolModels()) ==
                                         (QStringList{kEurUsd, kGbpUsd}),
                                 10000);
        const std::shared_ptr<TradeViewModel> lists = controller();

        lists->addSymbolModel(gold);
        lists->collectionSymbolModel(gold);
        lists->removeSymbolModel(kGbpUsd);
        QTRY_VERIFY_WITH_TIMEOUT(!names(lists->useSymbolModels()).contains(kGbpUsd), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!trades().uploadInFlight(), 10000);
        const QJsonObject edited = m_sim->symbolLists().symbolList(login).toObject();
        QCOMPARE(jsonNames(edited.value("default_symbol_list").toObject().value("3FX")),
                 QStringList{kEurUsd});
        QCOMPARE(jsonNames(edited.value("default_symbol_list").toObject().value("3Metals")),
                 QStringList{gold});
        QCOMPARE(jsonNames(edited.value("fav_symbol_list")), (QStringList{gold, kEurUsd}));

        // Shared, as the listener may outlive this function when a check fails.
        const auto dictionaries = std::make_shared<int>(0);
        const QString busKey = QStringLiteral("reLoginKeepsTheEditsOfTheSession");
        m_context.serverEvents.on<QList<SymbolPtr>>(
            busKey, this,
            [dictionaries](const QList<SymbolPtr> &symbols) { *dictionaries += symbols.isEmpty() ? 0 : 1; });
        m_sim->symbolLists().resetCounts();
        m_sim->expireSessions(login);
        QCoro::connect(m_context.business->client()->api()->queryOpenOrders(login), this,
                       [](const BizApiRet3 &) {});
        QTRY_COMPARE_WITH_TIMEOUT(*dictionaries, 1, 10000);
        m_context.serverEvents.off(busKey);
        QTRY_VERIFY_WITH_TIMEOUT(m_context.business->canExecuteCommands(), 10000);

        // The rows, the favourites and the lists kept here and at the back office hold the edits.
        const QStringList shown = names(lists->useSymbolModels());
        QVERIFY2(shown.contains(gold) && shown.contains(kEurUsd) && !shown.contains(kGbpUsd),
                 qPrintable(shown.join(u',')));
        QCOMPARE(names(lists->favoriteListModel()->symbols), (QStringList{gold, kEurUsd}));
        QVERIFY(trades().symbols().value(gold)->isUsed());
        QVERIFY(!trades().symbols().value(kGbpUsd)->isUsed());
        QCOMPARE(trades().symbolJson(), edited.toVariantMap());
        QCOMPARE(m_sim->symbolLists().symbolList(login).toObject(), edited);
        // The quotes of the shown symbols are subscribed on the new session.
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(login, false).contains(gold), 10000);

        // Edits go on from the kept list.
        lists->removeSymbolModel(gold);
        QTRY_VERIFY_WITH_TIMEOUT(!names(lists->useSymbolModels()).contains(gold), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!trades().uploadInFlight(), 10000);
        const QJsonObject after = m_sim->symbolLists().symbolList(login).toObject();
        QCOMPARE(jsonNames(after.value("default_symbol_list").toObject().value("3FX")), QStringList{kEurUsd});
        QVERIFY(jsonNames(after.value("default_symbol_list").toObject().value("3Metals")).isEmpty());
        logOut();
    }

    void symbolSettingsSchedulesAndIcons()
    {
        QVERIFY(signIn(QStringLiteral("10001")));
        QTRY_VERIFY_WITH_TIMEOUT(trades().symbols().contains(kEurUsd), 10000);

        // The symbol's settings with its schedules, for the shown account only.
        const HttpResponse settings = QCoro::waitFor(AF::get(
            *m_context.http, AFUrl::getSymbolSetting2(*m_context.session),
            {.params = {{"symbol", kEurUsd}, {"account", AFUrl::boCurrentLogin(*m_context.session)}}}));
        QCOMPARE(settings.statusCode.value_or(0), 200);
        const QVariantMap body = settings.dataMap();
        QCOMPARE(body.value("code").toInt(), 0);
        const QVariantMap data = body.value("data").toMap();
        QCOMPARE(data.value("Symbol").toMap().value("Number_of_Deciamal").toInt(), 5);
        QVERIFY(!data.value("TradeSchedule").toList().isEmpty());
        QCOMPARE(data.value("TradeSchedule").toList().first().toMap().value("DEST").toString(), kEurUsd);
        const HttpResponse other =
            QCoro::waitFor(AF::get(*m_context.http, AFUrl::getSymbolSetting2(*m_context.session),
                                   {.params = {{"symbol", kEurUsd}, {"account", "99999"}}}));
        QCOMPARE(other.dataMap().value("code").toInt(), 403);

        // The pass-through carries the system schedule and nothing else.
        const auto passThrough = [this](const QString &message) {
            return QCoro::waitFor(AF::post(
                *m_context.http, AFUrl::getZDSZQSInfo(*m_context.session),
                {.params = QVariantMap{{"serverType", "zds"},
                                       {"postData", QString("{\"MsgType\":\"") + message + "\"}"}}}));
        };
        const HttpResponse schedule = passThrough(QStringLiteral("GetSystemSchedule"));
        QCOMPARE(schedule.statusCode.value_or(0), 200);
        const QJsonDocument inner =
            QJsonDocument::fromJson(schedule.dataMap().value("responseData").toString().toUtf8());
        QCOMPARE(inner.object().value("TradingSchedule").toArray().size(), 7);
        QCOMPARE(passThrough(QStringLiteral("NewOrdReq")).dataMap().value("code").toInt(), 403);

        // The icons the symbol models point at are served, and only plain file names.
        const SymbolImage &image = trades().symbols().value(kEurUsd)->image();
        QVERIFY(!image.isSingle);
        QVERIFY(image.firstUrl.endsWith(QStringLiteral("/webtrader/symbol_icons/EUR.png")));
        QNetworkAccessManager network;
        const auto fetch = [&network](const QString &address) {
            QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
            QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray bytes = reply->readAll();
            reply->deleteLater();
            return std::pair{status, bytes};
        };
        const auto [status, png] = fetch(image.secondUrl);
        QCOMPARE(status, 200);
        QImage icon;
        QVERIFY(icon.loadFromData(png, "PNG"));
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(fetch(SymbolImage::url(*m_context.session) + QStringLiteral("..%2F..%2Fsecret.png")).first,
                 404);
        logOut();
    }

    void mtGatewayListsByGroup()
    {
        // A profile without a list: every symbol shown by its MT group, stored by tab id.
        const QString login = QStringLiteral("50001");
        QVERIFY(signIn(login));
        QTRY_VERIFY_WITH_TIMEOUT(controller() && !controller()->useSymbolModels().isEmpty(), 10000);
        const QStringList shown = names(controller()->useSymbolModels());
        QVERIFY(shown.contains(kEurUsd));
        // Kept by tab key, MT tab ids as keys.
        const QVariantMap lists = trades().symbolJson().value(QStringLiteral("default_symbol_list")).toMap();
        QVERIFY(!lists.isEmpty());
        for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
            bool number = false;
            it.key().toInt(&number);
            QVERIFY2(number, qPrintable(it.key()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(login, false).contains(kEurUsd), 10000);
        const SymbolModelPtr eur = trades().symbols().value(kEurUsd);
        m_sim->setPrice(kEurUsd, 1.08123, 1.08135);
        QTRY_COMPARE_WITH_TIMEOUT(eur->bid(), 1.08123, 10000);
        logOut();
    }
};

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ZendraApplication app(argc, argv);
    TestTradeSim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trade_sim.moc"
