// The History page against the simulated broker over TLS: the own server's
// report paged by 20 with its totals, ranges and the custom range's checks,
// the symbol filter, every failure path keeping what was shown, the workbook
// download saved byte for byte; the MT path with its locally summed totals.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "business/books/book_panel_view_model.h"
#include "business/books/ui/page_indicator_widget.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/history/history_page_data_manager.h"
#include "business/history/history_presenter.h"
#include "business/history/ui/history_page_view.h"
#include "business/history/ui/history_table.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/symbol_map.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/string_utils.h"
#include "res/current_theme.h"
#include "sim_broker.h"
#include "support/app/sim_app_fixture.h"
#include "support/settle.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kAccount = QStringLiteral("10002"); // own server, ticket mode: the History tab is there
const QString kMtAccount = QStringLiteral("50001");
// The simulated back office takes faults by path, so a test can break the report alone or the
// workbook alone and leave the other requests working.
const QString kReportPath = QStringLiteral("/v1/report/account/ClosedTickets");
const QString kExcelPath = QStringLiteral("/v1/report/account/ClosedTicketsExcel");

// Formats the expected totals, whose amounts are read from the simulated report and not written
// into the test.
QString money(double value)
{
    return StringUtils::getDecimalPrice(2, value);
}

// Answers where to save with what the test sets, and keeps the switches of
// the HTTP layer's failure toasts.
class RecordingPresenter final : public HistoryPresenter
{
public:
    // Stands in for the save dialog. Without a callback it gives an empty path, so a test that
    // sets none is not held up by a window.
    QString askSavePath(const QString &title, const QString &proposedPath) override
    {
        return savePath ? savePath(title, proposedPath) : QString();
    }
    void setRequestErrorToastsShown(bool shown) override { requestErrorToasts << shown; }

    // Gets the title and the proposed path, and returns where to save.
    std::function<QString(const QString &, const QString &)> savePath;
    // Keeps the switches in the order they came, so a test sees both that the toasts were held and
    // that they were let go again.
    QList<bool> requestErrorToasts;
};

} // namespace

// Runs the whole History page against a simulated broker. A test signs in, opens the page and acts
// on it as a trader would, and settled() waits for the replies to the requests this sends. The
// checks then compare what the simulator was asked, what the models hold and what the widgets
// show. Request counts are read before an action, because both the wait and the checks that
// nothing was sent rest on them.
class TestHistorySim : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The session's shared managers what the test makes reads.
    // The symbol map the history's models read (no symbol is listed here).
    SymbolMap m_symbols;
    // Lives through all tests of the class, so cleanup() clears the page models it holds.
    GlobalDataManager m_global;

    // The back-office logins, fresh per test function.
    std::unique_ptr<SignInHelper> m_backOffice;
    // Holds the simulator, session, store and HTTP client that the page uses, so it has to outlive
    // the page.
    std::unique_ptr<SimAppFixture> m_app;
    UserInfo &user() const { return m_app->user(); }
    // The signed-in account's preferences, made fresh for each test.
    std::optional<SettingsDataManager> m_accountSettings;
    // Made by openPage(), so request() and table() may be called after that and not before.
    std::unique_ptr<HistoryPageView> m_page;
    // The manager has two toast signals; their texts are kept apart so that a test can check which
    // one was used.
    QStringList m_toasts;
    QStringList m_platformToasts;
    // Shared with the page, so a test can set its answer and read its records while the page is
    // open.
    std::shared_ptr<RecordingPresenter> m_presenter;

    // Signs in to the trading server first and then to the back office, whose token is kept on the
    // user. This has to be done before openPage(), since a page opened without a panel asks for
    // its report by itself. False means that the start or one of the sign-ins failed.
    bool signIn(const QString &account, int serverVersion)
    {
        if (!m_app->start() || !m_app->signIn(account, serverVersion)) {
            return false;
        }
        m_app->session().setExecutionMode(QStringLiteral("ticket"));
        user().hostUrl = m_app->sim().host();
        // waitFor() runs an event loop until the coroutine ends, so network replies are still
        // handled while this function waits.
        const SignInBOResult result = QCoro::waitFor(m_backOffice->signInToBO(
            m_app->http(), account, nullptr, m_app->sim().host(), SimAppFixture::kPassword));
        user().boToken = result.token();
        return result.value;
    }

    // Makes the page without showing it, which is enough for its models and the texts of its
    // widgets; tests that need popups, positions or pictures call show() themselves. Toasts sent
    // while the page is being constructed are not recorded, as the signals are connected after it.
    void openPage(BookPanelViewModel *panel = nullptr)
    {
        m_page = std::make_unique<HistoryPageView>(
            m_global, &m_app->business(), m_app->events(), m_app->appUtils(), m_app->http(), m_configs,
            *m_accountSettings, m_app->session(), m_symbols, m_app->store(), m_presenter, nullptr, panel);
        // A fixed size, so that the layout starts from the same width and height in each run.
        m_page->resize(1400, 500);
        connect(m_page->manager(), &HistoryPageDataManager::toastRequested, this,
                [this](const QString &text) { m_toasts << text; });
        connect(m_page->manager(), &HistoryPageDataManager::platformToastRequested, this,
                [this](const QString &text) { m_platformToasts << text; });
    }

    HistoryRequestViewModel &request() { return *m_page->manager()->historyViewModel(); }
    HistoryTabModel &table() { return *m_page->manager()->viewModel(); }

    // Waits for the reply of the request just sent.
    bool settled(int requestsBefore)
    {
        // Both parts are needed: the count can rise before the reply has been read, and
        // isLoading() can be false before the request has started. The caller therefore has to
        // read the count before the action that sends.
        return QTest::qWaitFor(
            [&] {
                return m_app->sim().closedTickets().requestCount() > requestsBefore && !request().isLoading();
            },
            10000);
    }

    // The report the simulated back office answers for the last query.
    SimClosedTickets::Selection expected()
    {
        // Built from the last query the simulator got, so it is to be called after settled();
        // earlier it would describe the previous request.
        SimClosedTickets &report = m_app->sim().closedTickets();
        return SimClosedTickets::select(report.records(kAccount), report.lastQuery(),
                                        QDateTime::currentDateTime());
    }

private Q_SLOTS:
    void init()
    {
        // Put back before the fixture is made from it, because screenshots() changes isDark.
        m_configs = AppConfigs();
        m_backOffice = std::make_unique<SignInHelper>();
        m_app = std::make_unique<SimAppFixture>(m_configs);
        // The preferences are given the fixture's session, so they come after the fixture.
        m_accountSettings.emplace(m_configs, m_app->session());
        m_toasts.clear();
        m_platformToasts.clear();
        m_presenter = std::make_shared<RecordingPresenter>();
    }

    void cleanup()
    {
        // The page goes first because it uses the fixture's session, store and HTTP client; the
        // fixture goes last.
        m_page.reset();
        m_global.pageModels.clear();
        m_app.reset();
    }

    void pagesThroughTheReportWithItsTotals()
    {
        QVERIFY(signIn(kAccount, 0));
        // Read before the page exists, as the page asks for today's report while it opens.
        int before = m_app->sim().closedTickets().requestCount();
        openPage();
        QVERIFY(settled(before));
        // Today's report asks for no range.
        QVERIFY(!m_app->sim().closedTickets().lastQuery().hasQueryItem(QStringLiteral("beginDateTime")));

        before = m_app->sim().closedTickets().requestCount();
        // The number is the place in the range list: 0 today, 1 last week, 2 last month, 3 custom.
        m_page->chooseRange(2); // Last Month
        QVERIFY(settled(before));
        const QUrlQuery query = m_app->sim().closedTickets().lastQuery();
        QCOMPARE(query.queryItemValue(QStringLiteral("pagenum")), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("pagesize")), QStringLiteral("20"));
        QVERIFY(
            query.queryItemValue(QStringLiteral("beginDateTime"), QUrl::FullyDecoded).endsWith("00:00:00"));
        const SimClosedTickets::Selection month = expected();
        const int total = int(month.records.size());
        // The paging checks below need a second page, so the simulated month has to hold more than
        // 20 records.
        QVERIFY(total > 20);
        QCOMPARE(request().rows().size(), 20);
        QCOMPARE(m_page->table()->model()->rowCount(), 20);
        QVERIFY(!m_page->pager()->isHidden());
        // The division rounds up: 21 records make (21 + 19) / 20 = 2 pages, and 40 records make 2
        // as well.
        QCOMPARE(m_page->pager()->totalPages(), (total + 19) / 20);
        // The totals are those of the whole month, not of the 20 rows shown. The report gives the
        // withdrawals without a sign, and the label puts the minus before them.
        const QJsonObject &t = month.totals;
        QCOMPARE(m_page->totalsLabel()->text(),
                 Message::text("total_info_title") + ": " + Message::text("profit_and_loss") + ": " +
                     money(t.value("TotalProfitLoss").toDouble()) + " " + Message::text("deposit") + ": " +
                     money(t.value("TotalDeposit").toDouble()) + " " + Message::text("withdrawal") + ": -" +
                     money(t.value("TotalWithdraw").toDouble()));
        // The first row is the newest record.
        const QJsonObject newest = month.records.first().toObject();
        // A record that is not a ticket, such as a deposit, has no ticket number, so its first
        // cell is expected to be empty.
        const QString firstTicket = newest.value("recordType").toString() == "Ticket"
                                        ? newest.value("TicketNO").toString()
                                        : QString();
        QCOMPARE(table().cells().first().cells.first().text, firstTicket);

        // Page 2 from the pager.
        before = m_app->sim().closedTickets().requestCount();
        // The pager counts from 0, so its page 1 is the second page and goes out as pagenum 2. The
        // tap takes the item's place in the strip, which need not equal the page, hence the search
        // by type and number.
        const QList<PagerIndicatorItem> items = m_page->pager()->shownItems();
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).type == PagerItemTypes::number && items.at(i).page == 1) {
                m_page->pager()->tapItem(i);
                break;
            }
        }
        QVERIFY(settled(before));
        QCOMPARE(m_app->sim().closedTickets().lastQuery().queryItemValue(QStringLiteral("pagenum")),
                 QStringLiteral("2"));
        // The second page may be short: a report of 25 records leaves 5 for it.
        QCOMPARE(request().rows().size(), std::min(20, total - 20));
        QCOMPARE(m_page->pager()->currentPage(), 1);

        // Search starts again on page 1; the pager shows one page until the reply.
        before = m_app->sim().closedTickets().requestCount();
        m_page->search();
        QCOMPARE(m_page->pager()->totalPages(), 1);
        QVERIFY(settled(before));
        QCOMPARE(m_page->pager()->currentPage(), 0);
        QCOMPARE(m_page->pager()->totalPages(), (total + 19) / 20);
    }

    void customRangeIsCheckedBeforeItIsAsked()
    {
        QVERIFY(signIn(kAccount, 0));
        int before = m_app->sim().closedTickets().requestCount();
        openPage();
        QVERIFY(settled(before));

        before = m_app->sim().closedTickets().requestCount();
        // Custom from the range list: the date inputs with today, no request.
        m_page->show();
        m_page->toggleRangeList();
        QCOMPARE(m_page->openPopup(), int(HistoryPageView::rangeList));
        // The cast gives null if another kind of popup is open, so the check after it covers that
        // as well.
        auto *ranges = qobject_cast<BookExpandListWidget *>(m_page->popupView());
        QVERIFY(ranges);
        QCOMPARE(ranges->shownItems(), (QStringList{"order_time_menu_today", "order_time_menu_last_week",
                                                    "order_time_menu_last_month", "order_history_custom"}));
        ranges->chooseShown(3);
        QCOMPARE(m_page->openPopup(), -1);
        QVERIFY(!m_page->dateInputs()->isHidden());
        const QDate today = QDate::currentDate();
        QCOMPARE(m_page->dateInputs()->startField()->text(), today.toString("MM/dd/yyyy"));
        // A request sent by mistake needs time to reach the simulator, so the count is read after
        // a pause and not at once.
        letAnswersArrive();
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before);

        // Dates come from the calendar opened by a tap on their field.
        const auto pick = [this](TimeSelectType field, const QDate &date) {
            // A failed check in here ends the lambda and not the test function, which then runs on
            // to its next check.
            m_page->dateInputs()->tapField(field);
            auto *calendar = qobject_cast<CalendarSelectionView *>(m_page->popupView());
            QVERIFY(calendar);
            calendar->chooseDay(date);
            QCOMPARE(m_page->openPopup(), -1);
        };
        // The end is set two days before the start. The fields take this and nothing is asked; the
        // check comes with search(), which shows the toast and sends no request.
        pick(TimeSelectType::start, today.addDays(-1));
        pick(TimeSelectType::end, today.addDays(-3));
        QCOMPARE(m_page->dateInputs()->endField()->text(), today.addDays(-3).toString("MM/dd/yyyy"));
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before);
        m_page->search();
        QCOMPARE(m_platformToasts, QStringList{Message::text("order_history_time_select_limit")});
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before);

        pick(TimeSelectType::start, today.addDays(-10));
        pick(TimeSelectType::end, today.addDays(-2));
        m_page->search();
        QVERIFY(settled(before));
        const QUrlQuery query = m_app->sim().closedTickets().lastQuery();
        // The chosen days go out whole, from 00:00:00 to 23:59:59, with no shift to the server's
        // clock. FullyDecoded is needed because the query may hold its spaces, slashes and colons
        // percent-encoded.
        QCOMPARE(query.queryItemValue(QStringLiteral("beginDateTime"), QUrl::FullyDecoded),
                 today.addDays(-10).toString("yyyy/MM/dd") + " 00:00:00");
        QCOMPARE(query.queryItemValue(QStringLiteral("endDateTime"), QUrl::FullyDecoded),
                 today.addDays(-2).toString("yyyy/MM/dd") + " 23:59:59");
        QCOMPARE(request().rows().size(), std::min<qsizetype>(20, expected().records.size()));

        // The symbol typed in the field opens the list of matching names and
        // filters the next search; picking a name asks nothing.
        QTest::keyClicks(m_page->symbolField(), QStringLiteral("xa"));
        QCOMPARE(m_page->openPopup(), int(HistoryPageView::symbolList));
        auto *names = qobject_cast<BookExpandListWidget *>(m_page->popupView());
        QVERIFY(names);
        QVERIFY(!names->shownItems().isEmpty());
        // The match ignores case and may lie anywhere in the name: xa was typed and XAUUSD is
        // found.
        for (const QString &name : names->shownItems()) {
            QVERIFY2(name.contains(QStringLiteral("XA"), Qt::CaseInsensitive), qPrintable(name));
        }
        before = m_app->sim().closedTickets().requestCount();
        names->chooseShown(int(names->shownItems().indexOf(QStringLiteral("XAUUSD"))));
        QCOMPARE(m_page->symbolField()->text(), QStringLiteral("XAUUSD"));
        QCOMPARE(m_page->openPopup(), -1);
        letAnswersArrive();
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before);
        m_page->search();
        QVERIFY(settled(before));
        // An empty result would let the loop below pass without a check. std::get throws for a
        // deposit or withdrawal row, so the loop also proves that the filter leaves trades alone
        // in the table.
        QVERIFY(!request().rows().isEmpty());
        for (const HistoryRow &row : request().rows()) {
            QCOMPARE(std::get<MessageHistoryModel>(row).symbol, QStringLiteral("XAUUSD"));
        }
    }

    // Chosen again after another tab, the page searches again; its first
    // showing asks once.
    void searchesAgainWhenChosen()
    {
        QVERIFY(signIn(kAccount, 0));
        // With a panel the page follows the chosen tab. The tabs are looked up by type, and both
        // have to exist in ticket mode for the test to mean anything.
        BookPanelViewModel panel(0, QStringLiteral("ticket"));
        const int history = int(panel.mainTabs().indexOf(BookDesktopTabType::history));
        const int orders = int(panel.mainTabs().indexOf(BookDesktopTabType::order));
        QVERIFY(history >= 0 && orders >= 0);
        int before = m_app->sim().closedTickets().requestCount();
        openPage(&panel);
        panel.pageChangedNotify(history);
        QVERIFY(settled(before));
        letAnswersArrive(); // no second request follows
        // Opening the page and choosing its tab have to come to one request together, so the count
        // is exact and is read after a pause that would let a second one in.
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before + 1);
        // Leaving the tab asks nothing; coming back to it asks once more.
        panel.pageChangedNotify(orders);
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before + 1);
        before = m_app->sim().closedTickets().requestCount();
        panel.pageChangedNotify(history);
        QVERIFY(settled(before));
        QCOMPARE(m_app->sim().closedTickets().requestCount(), before + 1);
    }

    // Each failure keeps the rows, totals and paging shown before.
    void failuresKeepWhatWasShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("HTTP 500") << 0;
        QTest::addRow("connection dropped") << 1;
    }
    void failuresKeepWhatWasShown()
    {
        QFETCH(int, kind);
        QVERIFY(signIn(kAccount, 0));
        int before = m_app->sim().closedTickets().requestCount();
        openPage();
        QVERIFY(settled(before));
        before = m_app->sim().closedTickets().requestCount();
        // The month fills more than one page, so there are rows, totals and a page count to be
        // kept.
        m_page->chooseRange(2);
        QVERIFY(settled(before));
        const QString totals = m_page->totalsLabel()->text();
        const qsizetype rows = request().rows().size();
        const int pages = m_page->pager()->totalPages();

        if (kind == 0) {
            m_app->sim().faults().answerHttpStatus("bo", kReportPath, 500);
        } else {
            // The network layer sends a GET again on a dropped reused connection: drop them all.
            m_app->sim().faults().refuse("bo", kReportPath, -1);
        }
        m_toasts.clear();
        // The requests above left switches of their own, so the record is emptied to hold those of
        // the failing one.
        m_presenter->requestErrorToasts.clear();
        // A search sets the pager to one page until its reply, so after a failure the earlier page
        // count has to come back, which the check on totalPages() covers.
        m_page->search();
        QTRY_VERIFY_WITH_TIMEOUT(!request().isLoading(), 10000);
        // The list has to hold exactly one toast: a second would mean that the failure was told
        // twice.
        QCOMPARE(m_toasts, QStringList{Message::text("request_failed")});
        // The model tells of its own failures: the HTTP layer's toasts are
        // held while the request is made, through the presenter.
        QCOMPARE(m_presenter->requestErrorToasts, (QList<bool>{false, true}));
        QCOMPARE(request().rows().size(), rows);
        QCOMPARE(m_page->totalsLabel()->text(), totals);
        QCOMPARE(m_page->pager()->totalPages(), pages);
        QVERIFY(m_page->busyIndicator()->isHidden());
    }

    void backOfficeErrorShowsItsMessage()
    {
        QVERIFY(signIn(kAccount, 0));
        int before = m_app->sim().closedTickets().requestCount();
        openPage();
        QVERIFY(settled(before));
        // This is an answer that carries an error code and a text, not a dropped transfer, so the
        // error has to be found in the body. The toast is checked for having a text, and its
        // wording is left open.
        m_app->sim().faults().answerError("bo", kReportPath, 5, QStringLiteral("Param is invalid."));
        m_toasts.clear();
        m_page->chooseRange(1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_toasts.isEmpty(), 10000);
        QVERIFY(!m_toasts.first().isEmpty());
        QVERIFY(request().rows().isEmpty());
    }

    // The workbook is the report of the range the date inputs show, in the
    // trading server's clock (the table's own requests send local times,
    // and none for Today), saved byte for byte where the trader picks; the
    // save dialog opens in the documents folder.
    void downloadsTheWorkbookOfTheRangeShown_data()
    {
        QTest::addColumn<int>("range");
        QTest::addRow("today sent no dates") << 0;
        QTest::addRow("last week sent the local range") << 1;
        QTest::addRow("custom dates") << 3;
    }

    void downloadsTheWorkbookOfTheRangeShown()
    {
        QFETCH(int, range);
        QVERIFY(signIn(kAccount, 0));
        // The server's clock runs away from this one, so the two ranges differ.
        QVERIFY(m_app->appUtils().timezone() != QDateTime::currentDateTime().offsetFromUtc() / 60);
        int before = m_app->sim().closedTickets().requestCount();
        openPage();
        QVERIFY(settled(before));
        if (range != 0) {
            before = m_app->sim().closedTickets().requestCount();
            m_page->chooseRange(range);
            // Choosing custom sends no request, so there is no reply to wait for.
            if (range != 3) {
                QVERIFY(settled(before));
            }
        }
        QVERIFY(table().startDate && table().endDate);
        QDateTime start = *table().startDate;
        QDateTime end = *table().endDate;
        // For the fixed ranges the table's dates are in the server's clock already, so they are
        // compared as they stand; converting them again would shift them twice.
        if (range == 3) {
            // Custom dates are picked in local days and sent in the server's clock.
            start = DateRanges::toServerClock(start, m_app->appUtils().timezone());
            end = DateRanges::toServerClock(end, m_app->appUtils().timezone());
        }

        QTemporaryDir dir;
        QString asked;
        // The path is returned without an ending, while the file is looked for as report.xlsx
        // below, so the page has to add it.
        m_presenter->savePath = [&](const QString &title, const QString &path) {
            asked = title + "|" + path;
            return dir.filePath(QStringLiteral("report"));
        };
        m_toasts.clear();
        QTest::mouseClick(m_page->downloadButton(), Qt::LeftButton);
        // Checked right after the click, while the download is under way: the disabled button
        // keeps a second click from starting another one.
        QCOMPARE(m_page->downloadButton()->text(), Message::text("loading"));
        QVERIFY(!m_page->downloadButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{Message::text("download_success")}, 10000);
        QFile saved(dir.filePath(QStringLiteral("report.xlsx")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QCOMPARE(bytes, m_app->sim().closedTickets().lastWorkbook());
        // An xlsx workbook is a ZIP archive, and those begin with the letters PK. This also rules
        // out that two empty byte arrays were compared as equal.
        QVERIFY(bytes.startsWith("PK"));
        // The simulator keeps one last query for the report and the workbook alike; after the
        // download it is the workbook's.
        const QUrlQuery excelQuery = m_app->sim().closedTickets().lastQuery();
        const QString format = QStringLiteral("yyyy/MM/dd HH:mm:ss");
        QCOMPARE(excelQuery.queryItemValue("beginDateTime", QUrl::FullyDecoded), start.toString(format));
        QCOMPARE(excelQuery.queryItemValue("endDateTime", QUrl::FullyDecoded), end.toString(format));
        QCOMPARE(excelQuery.queryItemValue("sorting"), QStringLiteral("desc"));
        // The save dialog opens in the documents folder, not where the program was started.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(!documents.isEmpty());
        QCOMPARE(asked, QStringLiteral("Please select an output file:|") +
                            QDir(documents).filePath(QStringLiteral("History_Report.xlsx")));
        QCOMPARE(m_page->downloadButton()->text(), Message::text("download"));
    }

    void failedDownloadsSaveNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("HTTP 500") << 0;
        QTest::addRow("JSON error body, not a workbook") << 1;
    }
    void failedDownloadsSaveNothing()
    {
        QFETCH(int, kind);
        QVERIFY(signIn(kAccount, 0));
        int before = m_app->sim().closedTickets().requestCount();
        openPage();
        QVERIFY(settled(before));
        // The first failure shows in the HTTP status. The second has its error in a JSON body, so
        // the bytes received have to be told from a workbook, or the error text would be saved as
        // a report.
        if (kind == 0) {
            m_app->sim().faults().answerHttpStatus("bo", kExcelPath, 500);
        } else {
            m_app->sim().faults().answerError("bo", kExcelPath, 7, QStringLiteral("No report."));
        }
        // The path is asked for once a workbook has arrived, so a failed download must not open
        // the dialog at all.
        bool asked = false;
        m_presenter->savePath = [&](const QString &, const QString &) {
            asked = true;
            return QString();
        };
        m_toasts.clear();
        QTest::mouseClick(m_page->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{Message::text("download_fail")}, 10000);
        QVERIFY(!asked);
        // The button has to be enabled again, or the trader could not try a second time.
        QVERIFY(m_page->downloadButton()->isEnabled());
    }

    // The bottom bar mirrors with the layout: the download button at the
    // start edge, the totals 8 px before the end edge (the left in Arabic),
    // their Arabic words read right to left with the amounts isolated.
    void totalsStandAtTheEndEdge()
    {
        QVERIFY(signIn(kAccount, 0));
        const int before = m_app->sim().closedTickets().requestCount();
        openPage();
        m_page->show();
        // Positions count once the window is on screen and laid out, so the test waits for that
        // before it measures.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QVERIFY(settled(before));
        // Gives a widget's rectangle in the page's coordinates, since a widget's own position is
        // relative to its parent, which may be a nested container.
        const auto placed = [this](QWidget *widget) {
            return QRect(widget->mapTo(m_page.get(), QPoint(0, 0)), widget->size());
        };
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // The page follows the changes of direction and language through events, so the checks
            // below use the QTRY forms, which wait for the layout.
            QApplication::setLayoutDirection(direction);
            Message::instance().setLocale(
                direction == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en"),
                direction == Qt::RightToLeft ? QStringLiteral("AE") : QStringLiteral("US"));
            QTRY_COMPARE(m_page->totalsLabel()->layoutDirection(), direction);
            const int width = m_page->width();
            if (direction == Qt::RightToLeft) {
                QTRY_COMPARE(placed(m_page->totalsLabel()).left(), 8);
                // QRect::right() is left + width - 1, so the page's last column is width - 1 and a
                // margin of 8 px ends at width - 1 - 8: column 1391 in a page 1400 wide.
                QTRY_COMPARE(placed(m_page->downloadButton()).right(), width - 1 - 8);
                // U+2066 is the left-to-right isolate, which keeps an amount's sign and digits in
                // order inside the Arabic text.
                QVERIFY(m_page->totalsLabel()->text().contains(QChar(0x2066)));
            } else {
                QTRY_COMPARE(placed(m_page->totalsLabel()).right(), width - 1 - 8);
                QTRY_COMPARE(placed(m_page->downloadButton()).left(), 8);
            }
            QTRY_VERIFY(!placed(m_page->totalsLabel()).intersects(placed(m_page->downloadButton())));
            // The pager is hidden over an empty report (the day's report is
            // empty just after midnight).
            QTRY_VERIFY(!m_page->pager()->isVisible() ||
                        !placed(m_page->totalsLabel()).intersects(placed(m_page->pager())));
        }
        // Both settings belong to the whole process and cleanup() does not touch them, so they are
        // put back here for the tests that follow.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void mtHistoryWithLocalTotals()
    {
        QVERIFY(signIn(kMtAccount, 5));
        // Both movements are booked before the page opens, so that its first query finds them.
        m_app->sim().deposit(kMtAccount, 100);
        m_app->sim().withdraw(kMtAccount, 50);
        openPage();
        QVERIFY(m_page->downloadButton()->isHidden());
        // settled() counts requests for the back office's report, which the MT path does not use,
        // so the wait looks at the rows themselves.
        QTRY_VERIFY_WITH_TIMEOUT(request().rows().size() >= 2 && !request().isLoading(), 10000);
        QVERIFY(m_page->pager()->isHidden());
        const QString text = m_page->totalsLabel()->text();
        // These totals are summed from the deals and keep their sign, so the withdrawal is written
        // as money(-50). The report's total has no sign and gets its minus from the label.
        QVERIFY2(text.contains(Message::text("deposit") + ": " + money(100)), qPrintable(text));
        QVERIFY2(text.contains(Message::text("withdrawal") + ": " + money(-50)), qPrintable(text));
        // The MT label opens with the closed profit, where the own server's label opens with
        // profit and loss.
        QVERIFY2(
            text.startsWith(Message::text("total_info_title") + ": " + Message::text("order_close_profit")),
            qPrintable(text));
    }

    // Not a check: with HISTORY_SCREENSHOT_DIR set, saves the History tab
    // (own server with its range list and with the custom calendar, MT) in
    // the dark and light theme and in Arabic, to look at by eye.
    void screenshots_data()
    {
        QTest::addColumn<bool>("mt");
        QTest::addRow("own server") << false;
        QTest::addRow("MT") << true;
    }
    void screenshots()
    {
        QFETCH(bool, mt);
        const QString folder = qEnvironmentVariable("HISTORY_SCREENSHOT_DIR");
        // The skip comes before the sign-in, so a normal run does not start the simulator for
        // this.
        if (folder.isEmpty()) {
            QSKIP("HISTORY_SCREENSHOT_DIR is not set");
        }
        QVERIFY(signIn(mt ? kMtAccount : kAccount, mt ? 5 : 0));
        if (mt) {
            m_app->sim().deposit(kMtAccount, 100);
            m_app->sim().withdraw(kMtAccount, 50);
        }
        // The application's theme, as the terminal shows it.
        CurrentTheme::instance().attachTo(qobject_cast<QApplication *>(QCoreApplication::instance()));
        // The configuration and the theme are told the choice separately, so the two are changed
        // together here and at each switch below.
        m_configs.isDark = true;
        CurrentTheme::instance().show(true);
        openPage();
        m_page->show();
        QTRY_VERIFY_WITH_TIMEOUT(!request().isLoading(), 10000);
        const int before = m_app->sim().closedTickets().requestCount();
        m_page->chooseRange(2);
        // On the MT path the report's count would not rise and settled() would run into its limit.
        if (!mt) {
            QVERIFY(settled(before));
        }
        // Gives the page time to lay out and paint the new rows before it is grabbed.
        QTest::qWait(300);
        const QString server = mt ? QStringLiteral("mt") : QStringLiteral("own");
        // Saves the pictures of one look: one for MT and three for the own server, for example
        // history_own_dark.png, history_own_dark_ranges.png and history_own_dark_custom.png. The
        // folder has to exist, since save() makes no directories and its result is not read.
        const auto shoot = [&](const QString &look) {
            m_page->grab().save(folder + QStringLiteral("/history_%1_%2.png").arg(server, look));
            if (mt) {
                return;
            }
            m_page->toggleRangeList();
            QTest::qWait(100);
            m_page->grab().save(folder + QStringLiteral("/history_%1_%2_ranges.png").arg(server, look));
            // The second toggle closes the list, so that it does not cover the custom picture.
            m_page->toggleRangeList();
            m_page->chooseRange(3);
            // The tap opens the calendar, which is the popup this picture is to show.
            m_page->dateInputs()->tapField(TimeSelectType::start);
            QTest::qWait(100);
            m_page->grab().save(folder + QStringLiteral("/history_%1_%2_custom.png").arg(server, look));
            m_page->search();
            // Goes back to the month, so that the next look starts from the same range as this
            // one.
            m_page->chooseRange(2);
            QTest::qWait(500);
        };
        shoot(QStringLiteral("dark"));
        m_configs.isDark = false;
        CurrentTheme::instance().show(false);
        QTest::qWait(200);
        shoot(QStringLiteral("light"));
        // The Arabic pictures are taken in the dark theme, so it is set again after the light
        // ones.
        m_configs.isDark = true;
        CurrentTheme::instance().show(true);
        // Direction and language are separate settings, and the Arabic look needs both.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        QTest::qWait(300);
        shoot(QStringLiteral("arabic"));
        // Both settings outlive this test row, so they are undone for whatever runs next.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// The page, the clicks and the grabbed pictures need the QApplication that QTEST_MAIN makes here.
QTEST_MAIN(TestHistorySim)
#include "tst_history_sim.moc"
