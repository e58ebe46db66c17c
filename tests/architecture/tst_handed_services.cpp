#include "handed_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The services the features are handed through the session context
// (business/shell/session_context.h), which start-up builds.
const QStringList kHandedIn{
    QStringLiteral("DeveloperMenuHooks"),
    QStringLiteral("GlobalDataManager"),
    QStringLiteral("LogoutHooks"),
    QStringLiteral("MainChartHooks"),
    QStringLiteral("SettingsWindowHooks"),
    QStringLiteral("TitleBarHooks"),
    // Ports and hooks once reached through globals of their own.
    QStringLiteral("ChartPageGate"),
    QStringLiteral("TradeToastPolicy"),
    QStringLiteral("MenuSettingsNotices"),
    QStringLiteral("MarketWatchPort"),
    QStringLiteral("ChartLinks"),
    QStringLiteral("SymbolModelChanges"),
    QStringLiteral("TradeMessageManager"),
    QStringLiteral("SymbolIconCache"),
    QStringLiteral("OrderRequestSlot"),
    // The book pages' lookup, now the session's GlobalDataManager::pageModels.
    QStringLiteral("ViewModelRegistry"),
    // The UI kit's services start-up owns and hands in by constructor.
    QStringLiteral("WindowsEventManager"),
    QStringLiteral("WindowManager"),
    // The local chart web server, handed to the charts' registration.
    QStringLiteral("LocalWebServerManager"),
    // The loading overlay, held by the context and handed to the shared views.
    QStringLiteral("LoadingOverlay"),
    // The trading connection's quotes, the session context's, handed to the
    // message handler and to every listener.
    QStringLiteral("QuoteHub"),
    // The HTTP client's hook table, held by the client and handed by start-up
    // to the code that fills it in.
    QStringLiteral("HttpHooks"),
    // The trading connection's state as the views show it, the session
    // context's, handed to the root, the business manager and the trade lists.
    QStringLiteral("ConnectedStatusCode"),
    // The market watch's tabs and symbol lists, made by start-up and handed
    // to the trade registration, the settings' link and the context.
    QStringLiteral("TradeManager"),
    // The holder of the trading-server client, made by start-up and handed
    // to the sign-in, the bridge, the main window, the order slot and, as
    // ports over it, to the trade lists and the message handler.
    QStringLiteral("BusinessManager"),
    // The connectivity observer and the HTTP layer's toast switch, made by
    // start-up and handed to the root, the presenters and the about views.
    QStringLiteral("NetWorkUtils"),
    // Whether the program is in the foreground, made by start-up and handed
    // to the root, the chart server, the registrations and the context.
    QStringLiteral("AppStateUtils"),
    // The HTTP client of the back office, made by start-up and handed to the
    // sign-in, the trade manager and, through the context, to the features.
    QStringLiteral("HttpUtils"),
    // The application information, the chart server's address and the
    // trading server's time zone, the session context's, handed to the root,
    // the HTTP client, the chart server and the views and models that read it.
    QStringLiteral("AppUtils"),
    // The account's preferences, made by start-up and handed through the context.
    QStringLiteral("SettingsDataManager"),
    // The run's configuration, made by start-up and handed through the context.
    QStringLiteral("AppConfigs"),
    // The signed-in state and the preferences store it is kept in, made by
    // start-up and handed through the context; tests make their own.
    QStringLiteral("Session"),
    QStringLiteral("SpUtils"),
};

// Reached through a global of their own until they are handed in too.
const QStringList kStillToHandIn{};

// Makers and factory setters the features are handed through the context.
const QStringList kHandedInMakers{
    QStringLiteral("ChartAndBooksPanel::booksViewMaker"),
    QStringLiteral("ChartAndBooksPanel::marketWatchViewMaker"),
    // The trading-server kind's answer, handed to the signed-in state by constructor.
    QStringLiteral("UserInfo::setServerKindKnown"),
    // The white label's language, handed by parameter to the language's conversion.
    QStringLiteral("LanguageUtils::setWhiteLabelLanguageSource"),
    // The sign-in's presenter, made by its registration and held by the context.
    QStringLiteral("SignInPresenter::install"),
    // The certificate dialogs, held by the context and handed to the message handlers.
    QStringLiteral("PfxImportDialogInterface::install"),
    // The access-server sign-in steps, held by the context, handed to the prober and the handlers.
    QStringLiteral("AccessServerSignInLink::install"),
    // The access-server client link, held by the context and handed to the prober.
    QStringLiteral("AccessServerClientLink::install"),
    // The account page's indicators, handed to the message handlers by the main window's registration.
    QStringLiteral("AccountPageIndicatorsInterface::install"),
    // The settings' presenter, made by their registration and held by the session context.
    QStringLiteral("SettingsPresenter::install"),
    // The price alerts' presenter, handed to their data managers by the alerts' registration.
    QStringLiteral("PriceAlertPresenter::install"),
    // The books' hooks, made by their registration and held by the session context,
    // handed to the book panel, the books' data managers and views and, as their
    // presenter, to the order operations they make.
    QStringLiteral("BookActionHooks::install"),
    QStringLiteral("OrderOperatePresenter::install"),
    // The order sounds' player maker, a parameter of the play call (a QSoundEffect one by default).
    QStringLiteral("AudioPlayerUtils::setPlayerFactory"),
    // The Account tab's commission-rates dialog, handed to the page by the asset registration.
    QStringLiteral("AccountPageView::setCommissionOpener"),
    // What opens a web address, a parameter of the call and of the views that open one (tests).
    QStringLiteral("SystemUtils::setUrlOpener"),
    // The developer sheet's opener, an argument of the menu's constructor.
    QStringLiteral("BookDeveloperMenu::setSheetOpenerForTest"),
    // The book pages' makers, the context's bookPages, read by the book panel.
    QStringLiteral("BookPanelPageMakers::set"),
    QStringLiteral("BookPanelPageMakers::setTicketAccountStrip"),
    // The history's presenter, made by its registration and handed to its pages and models.
    QStringLiteral("HistoryPresenter::install"),
    // The trade-history model's maker, the context's, handed to the account page's manager.
    QStringLiteral("HistoryRequestViewModelInterface::installFactory"),
    // The chart page's host maker, handed to the wrapper by constructor (tests hand a fake).
    QStringLiteral("ChartWidgetWrapper::setHostFactoryForTest"),
    // The chart history's client, handed to the chart model and its command (tests hand a fake).
    QStringLiteral("ChartHistoryClient::install"),
    // The main page's link to the client, handed to the page from the context (a
    // test's fake); without one the page asks the business manager it is handed.
    QStringLiteral("MainClientLink::install"),
    // The chart server as the shell sees it, the session context's, set by the
    // charts' registration and handed to the root, the sign-in and the message handlers.
    QStringLiteral("ChartServerLink::install"),
    // The trading client as the shell sees it, made by start-up over the business
    // manager, kept in the context and handed to the foreground state and the root.
    QStringLiteral("TradingClientLink::install"),
    // The main window chart's language listener, handed by the caller of each
    // language switch (MainDataManager::languageListener over the session's data).
    QStringLiteral("MessagesController::setMainLanguageChangedListener"),
    // The trade-message stack's "don't show again", the session context's, set
    // by the settings' registration and handed to the stack with each message.
    QStringLiteral("ToastUtils::setTurnOffOrderEntryMessages"),
    // The title bar's trading lock, which follows the session's trading switch.
    QStringLiteral("Global::setTradingLockSetter"),
    // The certificate file chooser, an argument of the import flows and of the
    // sign-in page (the system file dialog by default).
    QStringLiteral("PFXFileImportDialogs::setFileChooser"),
    // The import of the server's certificate copy, an argument of that import
    // (the trading-server client by default).
    QStringLiteral("PFXFileImportDialogs::setServerImport"),
    // The order entry's presenter, the session context's, set by the order entry's
    // registration and handed to its view models, command and symbol settings.
    QStringLiteral("PlaceOrdersPresenter::install"),
    // The window's trade notices, set by the main window's registration on the
    // session's order-request slot, where every order surface reads them, and
    // handed to the trade messages by start-up.
    QStringLiteral("TradeNoticePresenter::install"),
    // The books' trade messages (as the message handlers ask them and as
    // order entry files in them) and order entry's messages, the session
    // context's, set by those features' registrations and handed to the
    // message handlers and to order entry's message manager.
    QStringLiteral("TradeMessageManagerInterface::install"),
    QStringLiteral("TradeMessageSink::install"),
    QStringLiteral("PlaceOrdersMsgManagerInterface::install"),
    // The one-button alerts and the trading guard's question: the ui kit's
    // alert box, which their callers show themselves (no presenter to install).
    QStringLiteral("MovableAlertPresenter::install"),
};

// Makers, factories and installed interfaces still reached through a global
// setter of their own until they are handed in too.
const QStringList kStillGlobalMakers{};

// Global for good, because the process has exactly one of each. (The clock
// and the log have no instance(): AppClock is installed, Log is static.)
const QStringList kProcessWide{
    // The language tables: every text of every view is looked up in the one
    // language the program runs in.
    QStringLiteral("Message"),
    // Qt's application object, one per process by Qt's own rule.
    QStringLiteral("QCoreApplication"),
    // Qt's view of the machine's network, one per process by Qt's own rule.
    QStringLiteral("QNetworkInformation"),
    // The image cache on disk: one folder of the application, so a second
    // cache would write the same files.
    QStringLiteral("NetworkImageCache"),
    // The theme tables: every colour and text style of every view is looked
    // up in the one theme the program shows, which Qt's palette on the
    // application object carries as well.
    QStringLiteral("CurrentTheme"),
    // The readers of the back-office records, keyed by their C++ type: one
    // table for the program, filled by the registrations and only read after.
    QStringLiteral("JsonConvert"),
};

// State kept outside any object ("path: name"), each with its reason.
const QStringList kState{
    // One per process for good. The clock (its system default and the one
    // installed), the log file, Qt's message handler, the language and theme
    // tables (and the day's cap on the log file), the fonts registered with
    // Qt's font database, the back-office
    // records' readers, the image cache on disk and Qt's application object.
    QStringLiteral("zendramobile/core/utils/app_clock.cpp: clock"),
    QStringLiteral("zendramobile/core/utils/app_clock.cpp: g_installed"),
    QStringLiteral("zendramobile/core/utils/app_clock.cpp: started"),
    QStringLiteral("zendramobile/core/utils/log_utils.cpp: out"),
    QStringLiteral("zendramobile/core/utils/log_utils.cpp: g_maxFileBytes"),
    QStringLiteral("zendramobile/core/utils/app_error_hooks.cpp: handler"),
    QStringLiteral("zendramobile/core/utils/app_error_hooks.cpp: flag"),
    QStringLiteral("zendramobile/core/languages/message_utils.cpp: s_instance"),
    QStringLiteral("zendramobile/res/current_theme.cpp: theme"),
    QStringLiteral("zendramobile/res/themes_utils.cpp: g_loadingOverlayStyle"),
    QStringLiteral("zendramobile/res/app_fonts.cpp: names"),
    QStringLiteral("zendramobile/res/app_fonts.cpp: followsLanguage"),
    QStringLiteral("zendramobile/generated/json/json_convert.cpp: convert"),
    QStringLiteral("zendramobile/ui_kit/widgets/network_image_cache.cpp: cache"),
    QStringLiteral("zendramobile/app/zendra_app.cpp: app"),
    // One per process for good, too: the record store's one file on disk and
    // the record adapters start-up registers with it, the system key store and
    // the key it unseals the preferences with, the time zone and day bounds
    // fixed at first use, every request and network client of the process
    // (so the exit ends them all, with the note that the application object
    // deletes them as it goes), the web engine (its profile, the loaded
    // module, the switches set before it starts) and the chart page's files
    // read from the program, the scroll bars' shared style, the start-up's
    // timings, and the note that keeps a missing image from filling the log.
    QStringLiteral("zendramobile/core/storage/database_manager.cpp: held"),
    QStringLiteral("zendramobile/core/storage/master_key_store.cpp: held"),
    QStringLiteral("zendramobile/core/utils/aes_utils.cpp: key"),
    QStringLiteral("zendramobile/core/utils/time_utils.cpp: values"),
    QStringLiteral("zendramobile/core/network/http_client.cpp: all"),
    QStringLiteral("zendramobile/core/network/zendra_http_overrides.cpp: clients"),
    QStringLiteral("zendramobile/core/network/zendra_http_overrides.cpp: added"),
    QStringLiteral("zendramobile/business/chart/ui/web_view/chart_web_view_module.cpp: shared"),
    QStringLiteral("zendramobile/business/chart/ui/chart_web_module.cpp: s"),
    QStringLiteral("zendramobile/business/chart/ui/web_engine_start.cpp: switched"),
    QStringLiteral("zendramobile/business/wrapper/local_web_server.cpp: assets"),
    QStringLiteral("zendramobile/ui_kit/widgets/custom_scroll_bar_theme.cpp: shared"),
    QStringLiteral("zendramobile/startup/startup_timing.cpp: g_figures"),
    QStringLiteral("zendramobile/res/asset_image.cpp: reported"),
    // The hand on the program's one window: the two-second lock after an
    // order, sign-in or code press and the double-click guard count every
    // press of the program alike, wherever it lands, as Qt's own double-click
    // interval is the application's.
    QStringLiteral("zendramobile/app/global.cpp: canClick"),
    QStringLiteral("zendramobile/ui_kit/widgets/system_utils.cpp: state"),
    // Tables built at first use that never change after (the arrows' image
    // paths: once per theme).
    QStringLiteral("zendramobile/business/asset/asset_account_info.cpp: list"),
    QStringLiteral("zendramobile/business/main/bottom_status_bar_view_model.cpp: cities"),
    QStringLiteral("zendramobile/business/trade/trade_list_model.cpp: tables"),
    QStringLiteral("zendramobile/business/trade/symbol_model.cpp: paths"),
    // Counters that only keep tags and names apart, and one that counts the
    // texts formatted, for tests and the benchmark.
    QStringLiteral("zendramobile/business/chart/chart_data_model.cpp: next"),
    QStringLiteral("zendramobile/business/trade/trade_list_view_model.cpp: serial"),
    QStringLiteral("zendramobile/business/trade/trade_symbol_interface.cpp: g_nextSerial"),
    QStringLiteral("zendramobile/business/place_orders/ui/order_entry_controls.cpp: serial"),
    QStringLiteral("zendramobile/business/place_orders/ui/order_lot_and_slippage_widget.cpp: g_serial"),
    QStringLiteral("zendramobile/business/place_orders/place_orders_view_model.cpp: lastStamp"),
    QStringLiteral("zendramobile/business/shell/data_manager/main_data_manager.cpp: lastStamp"),
    QStringLiteral("zendramobile/business/books/ui/book_operate_panels.cpp: g_closeForms"),
    QStringLiteral("zendramobile/business/books/ui/position_summary_widget.cpp: g_summaries"),
    QStringLiteral("zendramobile/business/market_watch/ui/market_watch_depth_widget.cpp: g_depthViews"),
    QStringLiteral("zendramobile/business/trade/symbol_model.cpp: formatted"),
    // Settings that only tests and the developer tools change.
    QStringLiteral("zendramobile/business/sign/sign_in_view_model.cpp: g_watchdogSeconds"),
    QStringLiteral("zendramobile/business/trade/trade_list_view_model.cpp: g_sliceSymbols"),
    QStringLiteral("zendramobile/business/trade/trade_list_view_model.cpp: g_stepTurns"),
    QStringLiteral("zendramobile/business/books/ui/book_developer_menu.cpp: allowed"),
    // The one open view of its kind in the program's window: the window's
    // navigator and toast layer, the trade-message stack over it, the alert box shown last, the bottom sheet,
    // the sign-in's settings and page, the certificate check, the price
    // alert's dialog, the position's operation panel, the charts' Escape relay.
    QStringLiteral("zendramobile/ui_kit/helpers/page_navigator.cpp: navigator"),
    QStringLiteral("zendramobile/ui_kit/helpers/toast_host.cpp: host"),
    QStringLiteral("zendramobile/ui_kit/helpers/toast_utils.cpp: toasts"),
    QStringLiteral("zendramobile/ui_kit/widgets/dialog_util.cpp: box"),
    QStringLiteral("zendramobile/ui_kit/widgets/custom_bottom_dialog.cpp: sheet"),
    QStringLiteral("zendramobile/business/sign/ui/sign_setting_widget.cpp: dialog"),
    QStringLiteral("zendramobile/business/sign/ui/sign_in_page_state.cpp: page"),
    QStringLiteral("zendramobile/business/common/sign_widgets/certificate_check_dialog.cpp: dialog"),
    QStringLiteral("zendramobile/business/alerts/ui/price_alert_add_widget.cpp: dialog"),
    QStringLiteral("zendramobile/business/books/ui/position_rows.cpp: open"),
    QStringLiteral("zendramobile/business/chart/ui/chart_registration.cpp: relay"),
};

// What builds the context the terminal uses.
const QStringList kOwners{
    QStringLiteral("zendramobile/startup/app_entry.cpp"),
};

struct FixtureFile
{
    const char *path;
    const char *text;
};

// A small tree: two hook tables handed in, a log still global, the owner
// that builds the context, a view and a test that are handed it; a panel
// whose maker is handed in, and a notice interface still installed globally
// beside setters that install no maker; Qt's application object reached as
// the one of the process, and a test's helper global, which is not checked.
const FixtureFile kFixtureFiles[] = {
    {"zendramobile/business/shell/title_bar_hooks.h",
     "#pragma once\n// Once TitleBarHooks::instance(), now the context's.\nstruct TitleBarHooks\n{\n"
     "    std::function<void()> showAbout;\n};\n"},
    {"zendramobile/business/shell/settings_window_hooks.h",
     "#pragma once\nclass SettingsWindowHooks : public Base\n{\npublic:\n    void show();\n\n"
     "private:\n    struct Entry\n    {\n        int instance() const;\n    };\n};\n"},
    {"zendramobile/business/shell/session_context.h",
     "#pragma once\nstruct SessionContext\n{\n    TitleBarHooks titleBar;\n    SettingsWindowHooks "
     "settings;\n};\n"},
    {"zendramobile/core/utils/log.h",
     "#pragma once\nclass Log\n{\npublic:\n    static Log &instance();\n};\n"},
    {"zendramobile/core/utils/log.cpp",
     "#include \"core/utils/log.h\"\nLog &Log::instance()\n{\n    static Log log;\n    return log;\n}\n"},
    {"zendramobile/startup/app_entry.cpp",
     "#include \"business/shell/session_context.h\"\nvoid start(SessionContext &context)\n{\n"
     "    install(context);\n    Log::instance();\n    TitleBarHooks::instance();\n}\n"},
    {"zendramobile/business/main/bar.cpp",
     "#include \"business/shell/title_bar_hooks.h\"\nvoid Bar::about()\n{\n    m_hooks.showAbout();\n"
     "    Log::instance();\n}\n"},
    {"tests/main/tst_bar.cpp",
     "#include \"business/main/bar.h\"\nvoid test()\n{\n    SessionContext context;\n}\n"},
    {"zendramobile/business/shell/panel.h",
     "#pragma once\nclass Panel : public QWidget\n{\npublic:\n    explicit Panel(SessionContext &context);\n"
     "    void setModel(std::shared_ptr<Model> model);\n};\n"},
    {"zendramobile/business/common/notice.h",
     "#pragma once\nclass Notice\n{\npublic:\n    static void install(std::shared_ptr<Notice> notice);\n"
     "    static void setSaveEnabled(bool enabled);\n};\n"},
    {"zendramobile/app/main.cpp",
     "// Gate::instance() no more.\nvoid quit()\n{\n    QCoreApplication::instance()->quit();\n}\n"},
    {"tests/support/helper.cpp", "void reset()\n{\n    Helper::instance().clear();\n}\n"},
    // Nothing here is state: constants, a parameter's default, a character
    // and a raw string holding braces, a constant and a local of a lambda
    // handed to a call.
    {"zendramobile/business/main/format.cpp",
     "namespace {\nconst QString kName = QStringLiteral(\"a\");\nconstexpr int kSize = 3;\n} // namespace\n"
     "QString Format::text(const QString &value,\n                     const QString &suffix = {}) const\n{\n"
     "    const QChar open = u'{';\n    const QString json = QStringLiteral(R\"({\"key\":1})\");\n"
     "    connect(this, &Format::changed, this, [this] {\n"
     "        static const QRegularExpression re(QStringLiteral(\"x\"));\n        int local = 0;\n    });\n"
     "    return value + open + json;\n}\n"},
    {"zendramobile/business/books/books_registration.cpp",
     "void install(SessionContext &context)\n{\n    context.panels.books = [](QWidget *parent) {\n"
     "        return new Books(parent);\n    };\n}\n"},
};

const HandedServices::Rules kFixtureRules{
    {QStringLiteral("TitleBarHooks"), QStringLiteral("SettingsWindowHooks")},
    {QStringLiteral("Log")},
    {QStringLiteral("zendramobile/startup/app_entry.cpp")},
    {QStringLiteral("Panel::booksViewMaker")},
    {QStringLiteral("Notice::install")},
    {QStringLiteral("QCoreApplication")},
    {QStringLiteral("zendramobile/core/utils/log.cpp: log")},
};

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

class TestHandedServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tree;

    void writeFixture()
    {
        QDir(m_tree.path()).removeRecursively();
        QDir().mkpath(m_tree.path());
        for (const FixtureFile &file : kFixtureFiles) {
            QVERIFY(writeFile(m_tree.filePath(QString::fromUtf8(file.path)), file.text));
        }
    }

    // The fixture with the row's file written over it reports exactly the
    // row's problem.
    void checkPlantedFault()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        writeFixture();
        QVERIFY(writeFile(m_tree.filePath(file), text));
        const QStringList problems = HandedServices::check(m_tree.path(), kFixtureRules);
        QCOMPARE(problems, QStringList{expected});
    }

private Q_SLOTS:
    void theSourcesReachHandedInServicesOnlyThroughTheContext()
    {
        const QString root = QStringLiteral(ZENDRA_SOURCE_ROOT);
        const QStringList problems =
            HandedServices::check(root, {kHandedIn, kStillToHandIn, kOwners, kHandedInMakers,
                                         kStillGlobalMakers, kProcessWide, kState});
        // One line each: the test's own message is cut short.
        for (const QString &problem : problems) {
            qWarning().noquote() << problem;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems").arg(problems.size())));
    }

    void fixtureThatKeepsToItsRulesPasses()
    {
        writeFixture();
        const QStringList problems = HandedServices::check(m_tree.path(), kFixtureRules);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void plantedFaultIsReported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");

        QTest::addRow("view reaching a handed-in service through its global")
            << "zendramobile/business/main/bar.cpp"
            << QByteArray("#include \"business/shell/title_bar_hooks.h\"\nvoid Bar::about()\n{\n"
                          "    TitleBarHooks::instance().showAbout();\n}\n")
            << "zendramobile/business/main/bar.cpp:4 names TitleBarHooks::instance(): TitleBarHooks is "
               "handed in through the session context";
        QTest::addRow("test reaching a handed-in service through its global")
            << "tests/main/tst_bar.cpp"
            << QByteArray(
                   "void test()\n{\n    SettingsWindowHooks &hooks = SettingsWindowHooks :: instance();\n}\n")
            << "tests/main/tst_bar.cpp:3 names SettingsWindowHooks::instance(): SettingsWindowHooks is "
               "handed "
               "in through the session context";
        QTest::addRow("handed-in service declaring a global of its own")
            << "zendramobile/business/shell/title_bar_hooks.h"
            << QByteArray("#pragma once\nstruct TitleBarHooks\n{\n    std::function<void()> showAbout;\n\n"
                          "    static TitleBarHooks &instance();\n};\n")
            << "zendramobile/business/shell/title_bar_hooks.h:6 declares TitleBarHooks::instance(): a "
               "service "
               "handed in through the session context has no global";
        QTest::addRow("service listed as still global that has no global any more")
            << "zendramobile/core/utils/log.h" << QByteArray("#pragma once\nclass Log\n{\npublic:\n};\n")
            << "Log is listed as still global but has no Log::instance() any more: list it as handed in";
        QTest::addRow("new global reached through an instance() on no list")
            << "zendramobile/business/main/bar.cpp"
            << QByteArray(
                   "#include \"business/shell/title_bar_hooks.h\"\nvoid Bar::about()\n{\n"
                   "    m_hooks.showAbout();\n    Log::instance();\n    if (Gate::instance().isOpen()) {\n"
                   "    }\n}\n")
            << "zendramobile/business/main/bar.cpp:6 names Gate::instance(), a global on no list: "
               "hand Gate in through the session context, or list it";
        QTest::addRow("process-wide global named no more")
            << "zendramobile/app/main.cpp" << QByteArray("void quit()\n{\n    qApp->quit();\n}\n")
            << "QCoreApplication is listed as a global but no file of zendramobile names "
               "QCoreApplication::instance() any more: take it off the list";
        QTest::addRow("panel declaring a maker slot of its own")
            << "zendramobile/business/shell/panel.h"
            << QByteArray("#pragma once\nclass Panel : public QWidget\n{\npublic:\n    explicit "
                          "Panel(QWidget *parent);\n"
                          "    static std::function<QWidget *(QWidget *parent)> &booksViewMaker();\n};\n")
            << "zendramobile/business/shell/panel.h:6 declares Panel::booksViewMaker, a global maker: makers "
               "and "
               "factories are handed in through the session context";
        QTest::addRow("namespace setter taking a maker")
            << "zendramobile/business/books/page_makers.h"
            << QByteArray("#pragma once\nnamespace PageMakers {\nusing Maker = std::function<QWidget "
                          "*(QWidget *)>;\n"
                          "void set(int type, Maker maker);\n} // namespace PageMakers\n")
            << "zendramobile/business/books/page_makers.h:4 declares PageMakers::set, a global maker: makers "
               "and "
               "factories are handed in through the session context";
        QTest::addRow("factory setter of a class")
            << "zendramobile/business/shell/data.h"
            << QByteArray("#pragma once\nclass Data\n{\npublic:\n    static void setFactory(int item, "
                          "Factory factory);\n"
                          "};\n")
            << "zendramobile/business/shell/data.h:5 declares Data::setFactory, a global maker: makers and "
               "factories are handed in through the session context";
        QTest::addRow("registration reaching a handed-in maker through its global")
            << "zendramobile/business/books/books_registration.cpp"
            << QByteArray("void install()\n{\n    Panel::booksViewMaker() = [](QWidget *parent) {\n"
                          "        return new Books(parent);\n    };\n}\n")
            << "zendramobile/business/books/books_registration.cpp:3 names Panel::booksViewMaker: it is "
               "handed in "
               "through the session context";
        QTest::addRow("maker listed as still global that is declared no more")
            << "zendramobile/business/common/notice.h"
            << QByteArray("#pragma once\nclass Notice\n{\npublic:\n    void show();\n};\n")
            << "Notice::install is listed as a global maker but is declared no more: take it off the list";
    }

    void plantedStateIsReported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");

        const QString unlisted = QStringLiteral(
            " outside any object: hand it in through the session context, or list it with its reason");
        QTest::addRow("a function's static")
            << "zendramobile/business/main/bar.cpp"
            << QByteArray("void Bar::about()\n{\n    m_hooks.showAbout();\n    static int presses = 0;\n}\n")
            << "zendramobile/business/main/bar.cpp:4 keeps presses" + unlisted;
        QTest::addRow("a static in a lambda handed to a call")
            << "zendramobile/business/main/bar.cpp"
            << QByteArray("void Bar::about()\n{\n    connect(this, &Bar::shown, this, [] {\n"
                          "        static QPointer<Bar> open;\n    });\n}\n")
            << "zendramobile/business/main/bar.cpp:4 keeps open" + unlisted;
        QTest::addRow("a variable of an unnamed namespace")
            << "zendramobile/business/main/bar.cpp"
            << QByteArray("namespace {\nQList<Bar *> g_bars;\n} // namespace\nvoid Bar::about()\n{\n}\n")
            << "zendramobile/business/main/bar.cpp:2 keeps g_bars" + unlisted;
        QTest::addRow("a class's static member")
            << "zendramobile/business/main/bar.h"
            << QByteArray("#pragma once\nclass Bar\n{\npublic:\n    static void about(int times = 1);\n"
                          "    static inline std::function<void()> s_onAbout;\n};\n")
            << "zendramobile/business/main/bar.h:6 keeps s_onAbout" + unlisted;
        QTest::addRow("a static member defined at namespace scope")
            << "zendramobile/business/main/bar.cpp"
            << QByteArray("QHash<QString, Bar *> Bar::s_byName;\nvoid Bar::about()\n{\n}\n")
            << "zendramobile/business/main/bar.cpp:1 keeps s_byName" + unlisted;
        QTest::addRow("listed state kept no more")
            << "zendramobile/core/utils/log.cpp"
            << QByteArray("#include \"core/utils/log.h\"\nLog &Log::instance()\n{\n    return *new Log;\n}\n")
            << "zendramobile/core/utils/log.cpp: log is listed as state outside any object but is kept no "
               "more: take it off the list";
    }
    void plantedStateIsReported() { checkPlantedFault(); }

    void plantedFaultIsReported() { checkPlantedFault(); }
};

QTEST_GUILESS_MAIN(TestHandedServices)
#include "tst_handed_services.moc"
