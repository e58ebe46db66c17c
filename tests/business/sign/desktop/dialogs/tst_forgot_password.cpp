// The forgot-password page against the simulated back office: the fields'
// filters, the button and Enter, a reset that is confirmed (the page goes
// three seconds later), one that continues on a web page (only http(s)
// addresses with a host leave the program), a refused one with its reason
// under the fields, and a back office without the reset path.
#include "app/global.h"
#include "app/global/app_configs.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/sign/forgot_password_view_model.h"
#include "business/sign/ui/forgot_password_page.h"
#include "business/sign/ui/sign_error_info_widget.h"
#include "business/sign/ui/sign_text_link.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "dialogs_fixture.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QJsonValue>
#include <QLineEdit>
#include <QtTest>

using DialogsTest::Frame;

namespace {

// The account is also the last part of the reset path, so the route added by answerReset() serves
// this login alone. Tests that sign in as 50001 or 20002 get their answer elsewhere.
const QString kAccount = QStringLiteral("10001");
const QString kResetPath = QStringLiteral("/v1/password/selfReset/") + kAccount;

} // namespace

// One simulated broker serves the whole run, while the frame with its session, navigator and HTTP
// objects is rebuilt for each test function. Whatever a test registers at the broker therefore
// outlives it and has to be set again or be tied to an account of its own.
class TestForgotPassword : public QObject
{
    Q_OBJECT

    WindowManager m_windows;
    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<Frame> m_frame;
    // Taken from the current frame, so init() has to refresh it each time a new frame is made.
    ManualClock *m_clock = nullptr;
    // A QPointer because the page can go away during a test, for instance when it closes itself.
    // It then reads as null, which keeps the delete in cleanup() harmless.
    QPointer<ForgetPasswordPage> m_page;
    int m_resetCalls = 0;

    // The code goes into the body of the back office's answer and is not an HTTP status. The
    // handler copies code and message, so it can run long after this call returns, and it counts
    // each request it answers in m_resetCalls.
    void answerReset(int code, const QString &message)
    {
        m_sim->backOffice().addRoute(QStringLiteral("POST"), kResetPath, false,
                                     [this, code, message](const SimBackOffice::Call &) {
                                         ++m_resetCalls;
                                         return SimBackOffice::Answer{code, message, QJsonValue()};
                                     });
    }

    void pushPage(const SignIn &form)
    {
        m_page = new ForgetPasswordPage(m_windows, m_frame->http, m_frame->configs, m_frame->session(),
                                        m_frame->store(), form, m_frame->presenter);
        m_frame->navigator->push(m_page);
        Frame::settle();
    }
    // Fills in just the account and the host, the two values the reset form is later compared
    // with.
    void pushPage() { pushPage(SignIn{kAccount, QString(), m_sim->host(), std::nullopt}); }

    // Sends key events instead of setting the text, so the field's filters see each character as
    // they would from a user. Nothing is cleared first: what is typed joins the text already
    // there.
    static void type(SignCommonInputField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), text);
    }
    static void clear(SignCommonInputField *field)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    }

private Q_SLOTS:
    // Without a broker no test can run: a failed check here makes Qt Test skip all the test
    // functions.
    void initTestCase()
    {
        m_sim = DialogsTest::startSim();
        QVERIFY(m_sim);
    }

    void cleanupTestCase() { m_sim.reset(); }

    void init()
    {
        m_frame = std::make_unique<Frame>();
        m_clock = &m_frame->useManualClock();
        m_frame->session().userInfo().wlHost = m_sim->host();
        m_resetCalls = 0;
        // Puts the confirming answer back before each test, because the route of the previous one
        // may still hold a refusal or a web address.
        answerReset(0, QStringLiteral("A reset link was sent to your e-mail"));
    }

    void cleanup()
    {
        // The page was built with references into the frame, so it has to go before the frame is
        // reset below.
        delete m_page;
        m_frame->overlay->dismiss();
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_frame.reset();
    }

    void startsFromTheSignInForm()
    {
        pushPage();
        QCOMPARE(m_page->loginField()->text(), kAccount);
        QCOMPARE(m_page->hostField()->text(), m_sim->host());
        QCOMPARE(m_page->viewModel()->form(), (ForgetPwd{kAccount, m_sim->host()}));
        QVERIFY(m_page->resetButton()->isEnabled());
        QCOMPARE(m_page->resetButton()->width(), ForgetPasswordPage::kFormWidth);
        QVERIFY(!m_page->errorLine()->isVisible());
        // Deleting the first page also nulls m_page, and the second half starts with a new one.
        delete m_page;

        // Nothing typed on the sign-in page: both empty, nothing to send.
        pushPage(SignIn{});
        QVERIFY(m_page->hostField()->text().isEmpty());
        QVERIFY(!m_page->canClick());
        QVERIFY(!m_page->resetButton()->isEnabled());
        type(m_page->loginField(), QStringLiteral("1"));
        QTest::keyClick(m_page->loginField()->lineEdit(), Qt::Key_Return);
        Frame::settle();
        QCOMPARE(m_resetCalls, 0);
    }

    void fieldsFilterWhatIsTyped()
    {
        pushPage(SignIn{});
        // Space, colon and slash are dropped and letters become capitals: "ab c:/_d.e-1" ends as
        // "ABC_D.E-1". The view model must hold the filtered text too, not the raw keys.
        type(m_page->loginField(), QStringLiteral("ab c:/_d.e-1"));
        QCOMPARE(m_page->loginField()->text(), QStringLiteral("ABC_D.E-1"));
        QCOMPARE(m_page->viewModel()->form().account, std::optional(QStringLiteral("ABC_D.E-1")));
        // The host keeps its case and accepts colon and slash, so a port and a path survive. Only
        // the space is lost.
        type(m_page->hostField(), QStringLiteral("Demo.Host:443/x y"));
        QCOMPARE(m_page->hostField()->text(), QStringLiteral("Demo.Host:443/xy"));
        // The login already holds 9 characters, so 60 more would make 69. The host below holds 16
        // and would reach 96. Both must stop exactly at their limit.
        type(m_page->loginField(), QString(60, QLatin1Char('9')));
        QCOMPARE(m_page->loginField()->text().size(), ForgetPasswordPage::kLoginMaxLength);
        type(m_page->hostField(), QString(80, QLatin1Char('h')));
        QCOMPARE(m_page->hostField()->text().size(), ForgetPasswordPage::kHostMaxLength);
        QVERIFY(m_page->resetButton()->isEnabled());
    }

    void confirmedResetClosesThePageLater()
    {
        pushPage();
        m_page->loginField()->lineEdit()->setFocus();
        // Key_Enter is the keypad's key; the Return key is pressed in the test of the empty form.
        QTest::keyClick(m_page->loginField()->lineEdit(), Qt::Key_Enter);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_frame->toastTexts(),
            QStringList{UIUtils::toastMsgDeal(QStringLiteral("A reset link was sent to your e-mail"))},
            10000);
        QCOMPARE(m_resetCalls, 1);
        QCOMPARE(m_frame->navigator->currentPage(), m_page.data());
        // Time moves only by hand here, so both sides of the limit are checked without waiting:
        // one millisecond short the page is still current, and the last millisecond closes it.
        m_clock->advance(ForgetPasswordPage::kCloseAfterSuccessMs - 1);
        Frame::settle();
        QCOMPARE(m_frame->navigator->currentPage(), m_page.data());
        m_clock->advance(1);
        Frame::settle();
        QCOMPARE(m_frame->navigator->depth(), 1);
    }

    // An empty second column means that no address may be opened.
    void resetContinuesOnAWebPage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::addRow("https address") << "https://reset.example.com/r?t=1"
                                       << "https://reset.example.com/r?t=1";
        QTest::addRow("without a scheme") << "reset.example.com/r"
                                          << "https://reset.example.com/r";
        // QUrl would read "reset.example.com:" as a scheme, since dots are legal in one. The
        // digits after the colon are what mark a port, and the localhost rows repeat this without
        // a dot.
        QTest::addRow("host and port") << "reset.example.com:8443/r"
                                       << "https://reset.example.com:8443/r";
        QTest::addRow("dotless host and port") << "localhost:18443/r"
                                               << "https://localhost:18443/r";
        QTest::addRow("dotless host and port alone") << "localhost:18443"
                                                     << "https://localhost:18443";
        QTest::addRow("local file") << "file:///etc/passwd"
                                    << "";
        QTest::addRow("local file without slashes") << "file:/etc/passwd"
                                                    << "";
        QTest::addRow("script") << "javascript:alert(1)"
                                << "";
        QTest::addRow("program link") << "ms-settings:network"
                                      << "";
        // The scheme is allowed, but three slashes leave the host empty.
        QTest::addRow("no host") << "https:///reset"
                                 << "";
    }

    void resetContinuesOnAWebPage()
    {
        QFETCH(QString, message);
        QFETCH(QString, opened);
        answerReset(229, message);
        pushPage();
        m_page->sendResetLink();
        // The count shows that the request was answered, and requesting() turning false shows that
        // the view model is done with it. Only then is the list of opened addresses final.
        QTRY_COMPARE_WITH_TIMEOUT(m_resetCalls, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->viewModel()->requesting(), 10000);
        QCOMPARE(m_frame->openedUrls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        // An address that is not opened raises no error under the fields either, and the page
        // stays in all rows.
        QVERIFY(m_page->viewModel()->errorMessage().message.isEmpty());
        QCOMPARE(m_frame->navigator->currentPage(), m_page.data());
    }

    void refusedResetShowsTheReasonUntilTheNextEdit()
    {
        answerReset(4321, QStringLiteral("No such login"));
        pushPage();
        QTest::mouseClick(m_page->resetButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->viewModel()->errorMessage().message.isEmpty(), 10000);
        // The HTTP layer puts its own text for the code and fixes its direction.
        QCOMPARE(m_page->viewModel()->errorMessage().message,
                 Message::text(QStringLiteral("bo_api_error_other"), {QStringLiteral("4321")}));
        QCOMPARE(m_page->viewModel()->errorMessage().direction, std::optional(Qt::LeftToRight));
        QVERIFY(m_page->errorLine()->isVisible());
        // One refusal marks both fields.
        QVERIFY(m_page->hostTitled()->isError());
        QVERIFY(m_page->loginTitled()->isError());
        // Plain text keeps any markup in a reason from being rendered.
        QCOMPARE(m_page->errorLine()->messageLabel()->textFormat(), Qt::PlainText);

        // A single key in the login field is enough to clear the message, hide the line and unmark
        // the field.
        type(m_page->loginField(), QStringLiteral("2"));
        QVERIFY(m_page->viewModel()->errorMessage().message.isEmpty());
        QVERIFY(!m_page->errorLine()->isVisible());
        QVERIFY(!m_page->loginTitled()->isError());
    }

    // The simulated back office's own reset, as the run command meets it.
    void simulatedBackOfficeConfirmsTheReset()
    {
        // No test replaces the route of this account, so the simulator's own handler answers, and
        // its message names the login.
        pushPage(SignIn{QStringLiteral("50001"), QString(), m_sim->host(), std::nullopt});
        m_page->sendResetLink();
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->toastTexts().size(), 1, 10000);
        QVERIFY2(m_frame->toastTexts().first().contains(QStringLiteral("50001")),
                 qPrintable(m_frame->toastTexts().first()));
        QVERIFY(m_page->viewModel()->errorMessage().message.isEmpty());
    }

    void backOfficeWithoutTheResetPath()
    {
        // This is a real HTTP status, unlike the codes of answerReset(). The fault is bound to the
        // path of 20002, so it does not disturb tests with other accounts although it is not
        // removed afterwards.
        m_sim->faults().answerHttpStatus(QStringLiteral("bo"), QStringLiteral("/v1/password/selfReset/20002"),
                                         404);
        pushPage(SignIn{QStringLiteral("20002"), QString(), m_sim->host(), std::nullopt});
        m_page->sendResetLink();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_frame->toastTexts(),
            QStringList{UIUtils::toastMsgDeal(Message::text(QStringLiteral("feature_not_open")))}, 10000);
        QVERIFY(m_page->viewModel()->errorMessage().message.isEmpty());
        // Handling the 404 must not leave the general display of request errors switched off for
        // later requests.
        QVERIFY(m_frame->network.showRequestErrors);
    }

    void signInLinkReturns()
    {
        pushPage();
        QTest::mouseClick(m_page->signInLink(), Qt::LeftButton);
        Frame::settle();
        // Depth 1 means that only the page beneath the pushed one is left.
        QCOMPARE(m_frame->navigator->depth(), 1);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestForgotPassword)
#include "tst_forgot_password.moc"
