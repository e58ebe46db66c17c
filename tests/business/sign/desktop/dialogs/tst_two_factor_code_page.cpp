// The second-factor code page against the simulated back office: a code sent
// for the sign-in form's account and host is typed into the six boxes and
// confirmed there; wrong and missing codes, the press guard, going back and
// leaving while the check runs; and the reading of the check's answers.
#include "app/global.h"
#include "business/common/back_office/af_url.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/sign/security_code_view_model.h"
#include "business/sign/ui/security/custom_code_input_widget.h"
#include "business/sign/ui/security/security_tfa_code_page.h"
#include "core/network/af.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "dialogs_fixture.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

using DialogsTest::Frame;

namespace {

const QString kAccount = QStringLiteral("10001");
const QString kPassword = QStringLiteral("SimDemo#1");

// Expected wording of a toast on screen: the catalogue text for the key, then the same
// toastMsgDeal step. SecurityCodeViewModel::evaluate() is compared with plain Message::text()
// instead, as its result is not a shown toast.
QString toast(const char *key)
{
    return UIUtils::toastMsgDeal(Message::text(QString::fromLatin1(key)));
}

HttpResponse answer(const QVariant &body, int status = 200)
{
    HttpResponse response;
    response.data = body;
    response.statusCode = status;
    return response;
}

} // namespace

// QtTest keeps table cells as QVariant, so addColumn and QFETCH need the type declared; the macro
// specialises a Qt template and has to stand at global scope.
Q_DECLARE_METATYPE(HttpResponse)

class TestTwoFactorCodePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<Frame> m_frame;
    // Not owned: init() takes it from the current frame, so it must be fetched again whenever the
    // frame is replaced.
    ManualClock *m_clock = nullptr;
    // Every call of the page's callback is appended, so comparing with a one-element list also
    // catches a second report.
    QList<bool> m_results;
    // Becomes null when the page is deleted elsewhere, which lets cleanup() delete it whether or
    // not it was popped or even pushed.
    QPointer<SecurityTFACodePage> m_page;

    // The sign-in's step that has the code sent.
    QString sendCode()
    {
        AF::PostArgs args;
        args.params =
            QVariantMap{{QStringLiteral("Account"), kAccount}, {QStringLiteral("PwdHash"), kPassword}};
        // The host is the simulator's own, not the session's, which init() points elsewhere.
        // waitFor keeps the event loop running until the answer is in.
        const HttpResponse sent = QCoro::waitFor(AF::post(
            m_frame->http, AFUrl::boBase(m_sim->host()) + QStringLiteral("/v1/2FA/SendPinCode2"), args));
        // A refused request yields an empty string, which the size check in
        // confirmsTheCodeSentForTheForm() turns into a failure.
        if (sent.dataMap().value(QStringLiteral("code")).toInt() != 0) {
            return {};
        }
        return m_sim->backOffice().lastPinCode(kAccount);
    }

    void pushPage()
    {
        // The page gets the account and host as arguments, but borrows the overlay, the HTTP
        // object and the session from the frame, so it must be gone before the frame is.
        m_page = new SecurityTFACodePage(
            *m_frame->overlay, m_frame->http, m_frame->session(),
            [this](bool confirmed) { m_results << confirmed; }, kAccount, m_sim->host());
        m_frame->navigator->push(m_page);
        Frame::settle();
    }

    void type(const QString &code)
    {
        // Selecting all and pressing Backspace empties the boxes first, so a second call replaces
        // the earlier code instead of adding to it.
        QLineEdit *edit = m_page->codeInput()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, code);
    }

    // A press after the guard of the previous one has run out.
    void pressContinue()
    {
        // One millisecond past the two-second guard; on the manual clock this costs no real time.
        m_clock->advance(2001);
        QTest::mouseClick(m_page->continueButton(), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        SimAccount account;
        account.login = kAccount;
        account.password = kPassword;
        account.enable2FA = true;
        m_sim = DialogsTest::startSim({account});
        QVERIFY(m_sim);
    }

    void cleanupTestCase() { m_sim.reset(); }

    void init()
    {
        m_frame = std::make_unique<Frame>();
        m_clock = &m_frame->useManualClock();
        m_results.clear();
        // The simulator is shared by all tests, so a delay set by one would otherwise slow the
        // checks of the next.
        m_sim->faults().clear();
        // A completed sign-in elsewhere must not receive the check.
        m_frame->session().userInfo().hostUrl = QStringLiteral("localhost:1");
        // A check that took its account from the session would name 99999, and the simulator would
        // not record 10001 as confirmed.
        m_frame->session().userInfo().defaultAccount = QStringLiteral("99999");
    }

    void cleanup()
    {
        // First, because the page holds references into the frame that is reset below.
        delete m_page;
        m_frame->overlay->dismiss();
        // Requests still out end as cancelled, so no caller waits for them for good.
        HttpClient::cancelAll();
        m_frame.reset();
        Global::resetForTest();
    }

    void confirmsTheCodeSentForTheForm()
    {
        const QString code = sendCode();
        QCOMPARE(code.size(), 6);
        pushPage();
        QVERIFY(m_page->viewModel());
        QCOMPARE(m_page->appBar() != nullptr, true);
        QCOMPARE(m_page->tipsLabel()->text(), Message::text(QStringLiteral("security_TFA_code_tips_login")));
        QCOMPARE(m_page->continueButton()->width(), m_frame->navigator->width() - 40);

        // A wrong code: the toast, the page stays with the code typed.
        const QString wrong =
            code.left(5) + (code.endsWith(QLatin1Char('1')) ? QStringLiteral("2") : QStringLiteral("1"));
        // Only the last digit differs, and it can never match: 123456 becomes 123451, while 123451
        // becomes 123452.
        type(wrong);
        QCOMPARE(m_page->viewModel()->code(), wrong);
        pressContinue();
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->toastTexts(), QStringList{toast("sign_up_account_ver_failed")},
                                  10000);
        QCOMPARE(m_frame->navigator->currentPage(), m_page.data());
        QCOMPARE(m_page->codeInput()->text(), wrong);
        QVERIFY(m_results.isEmpty());

        type(code);
        pressContinue();
        // Still a single entry: the refused attempt reported nothing, and success is reported
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(m_results, QList<bool>{true}, 10000);
        QVERIFY(m_sim->scenario().secondFactorConfirmed.contains(kAccount));
        Frame::settle();
        QCOMPARE(m_frame->navigator->depth(), 1);
    }

    void emptyCodeAndThePressGuard()
    {
        pushPage();
        pressContinue();
        // Compared without waiting, so the toast has to appear during the click itself.
        QCOMPARE(m_frame->toastTexts(), QStringList{toast("security_TFA_confirm_code")});
        // Within two seconds of the last press nothing happens.
        QTest::mouseClick(m_page->continueButton(), Qt::LeftButton);
        QCOMPARE(m_frame->toastTexts().size(), 1);
        QVERIFY(m_results.isEmpty());
    }

    void goingBackReportsFalse()
    {
        pushPage();
        type(QStringLiteral("12"));
        m_page->requestPop();
        Frame::settle();
        QCOMPARE(m_results, QList<bool>{false});
        QCOMPARE(m_frame->navigator->depth(), 1);
    }

    void leavingDuringTheCheckShowsNothing()
    {
        const QString code = sendCode();
        // Holds back only the answer to the check, leaving time to go back while it is pending;
        // sending the code uses another path.
        m_sim->faults().delay(QStringLiteral("bo"), QStringLiteral("/v1/2FA/ValidatePinCode"), 3000);
        pushPage();
        type(code);
        pressContinue();
        // Going back before the check has started would test the plain way out, as in
        // goingBackReportsFalse().
        QTRY_VERIFY(m_page->viewModel()->checking());
        m_page->goBack();
        Frame::settle();
        QCOMPARE(m_results, QList<bool>{false});
        // The cancelled request has ended once its overlay is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->overlay->isShowing(), 10000);
        Frame::settle();
        QVERIFY(m_frame->toastTexts().isEmpty());
        QVERIFY(!m_sim->scenario().secondFactorConfirmed.contains(kAccount));
    }

    void pastedLettersAreKeptAndCut()
    {
        QStringList changes;
        // The callback writes to changes by reference, so the list is declared before the widget
        // and outlives it.
        CustomCodeInputWidget input(6, [&](const QString &text) { changes << text; });
        input.resize(400, 45);
        input.show();
        // One insert of ten characters acts like a paste: letters stay, and everything after the
        // sixth character is dropped.
        input.lineEdit()->insert(QStringLiteral("ab12345678"));
        QCOMPARE(input.text(), QStringLiteral("ab1234"));
        QCOMPARE(changes.last(), QStringLiteral("ab1234"));
        QCOMPARE(input.boxText(0), QStringLiteral("a"));
        QCOMPARE(input.boxText(5), QStringLiteral("4"));
        QCOMPARE(input.boxRect(0).left(), 0);
        // QRect::right() is left + width - 1, so the last box of a 400-pixel widget ends at 399.
        QCOMPARE(input.boxRect(5).right(), 399);
        input.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(input.boxRect(0).right(), 399); // the first character at the start edge
    }

    void answersOfTheCheck_data()
    {
        // The values streamed into each row must follow this column order.
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<QString>("toastText");
        // JSON that is not an object would give an empty map here, so the "not an object" row
        // passes its string to answer() directly.
        const auto body = [](const char *json) {
            return QJsonDocument::fromJson(json).object().toVariantMap();
        };
        QTest::addRow("Result true") << answer(body(R"({"code":0,"data":{"Result":"true"}})")) << true << ""
                                     << "";
        QTest::addRow("Result boolean true")
            << answer(body(R"({"code":0,"data":{"Result":true}})")) << true << ""
            << "";
        QTest::addRow("Result false") << answer(body(R"({"code":0,"data":{"Result":"false"}})")) << false
                                      << "sign_up_account_ver_failed"
                                      << "";
        // Code 0 alone is not acceptance: without a data object the answer counts as malformed,
        // not as a wrong code.
        QTest::addRow("no data") << answer(body(R"({"code":0})")) << false << "request_error_data"
                                 << "";
        QTest::addRow("null data") << answer(body(R"({"code":0,"data":null})")) << false
                                   << "request_error_data"
                                   << "";
        QTest::addRow("refused with a message")
            << answer(body(R"({"code":7,"message":"Too many tries"})")) << false << ""
            << "Too many tries";
        QTest::addRow("not an object")
            << answer(QVariant(QStringLiteral("<html>"))) << false << "request_failed"
            << "";
        // Key and text are both empty: evaluate() refuses the code but supplies no toast of its
        // own.
        QTest::addRow("transport failure") << answer(QVariant(), HttpResponse::kFailedCode) << false << ""
                                           << "";
    }

    void answersOfTheCheck()
    {
        QFETCH(HttpResponse, response);
        QFETCH(bool, accepted);
        QFETCH(QString, toastKey);
        QFETCH(QString, toastText);
        const SignInCodeCheck check = SecurityCodeViewModel::evaluate(response);
        QCOMPARE(check.accepted, accepted);
        // A key takes precedence and is looked up in the catalogue; otherwise the row's literal
        // text is expected, such as the server's own message.
        QCOMPARE(check.toast, toastKey.isEmpty() ? toastText : Message::text(toastKey));
    }
};

QTEST_MAIN(TestTwoFactorCodePage)
#include "tst_two_factor_code_page.moc"
