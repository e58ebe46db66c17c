// The small views of the sign-in page on their own: the guarded input field,
// the loading panel's progress on the manual clock, the drop-down heights,
// the error line's alignment, the remember switch, the header's language
// menu and the sign-in settings dialog.
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/messages_controller.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_keyboard_input_model.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/language_select_list.h"
#include "business/sign/ui/sign_autofill_list.h"
#include "business/sign/ui/sign_error_info_widget.h"
#include "business/sign/ui/sign_header_widget.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/sign/ui/sign_loading_widget.h"
#include "business/sign/ui/sign_login_info_save.h"
#include "business/sign/ui/sign_setting_widget.h"
#include "business/sign/ui/sign_text_link.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/format_utils.h"
#include "core/utils/log_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "support/accessible_walk.h"
#include "support/fake_key_backend.h"
#include "support/tab_walk.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The click goes straight to the given widget, in its own coordinates, without asking what lies on
// top of it. Press and release are both delivered before the call returns, so a caller can check
// the result on the next line.
void clickOn(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// What a paste through the context menu does: an edit without a key press.
void pasteWithMouse(QLineEdit *edit, const QString &text)
{
    // The insertion happens at the caret and replaces any selection. The text is then read back
    // from the field, so the signal carries the whole content and not just the pasted piece.
    edit->insert(text);
    Q_EMIT edit->textEdited(edit->text());
}

} // namespace

using namespace Qt::StringLiterals;

// Qt Test calls init() and cleanup() around every test function, and around every row of a
// data-driven one. Each therefore starts with its own environment, store and clock, and with a
// session made on demand. What lives in process-wide statics (clock, message language, layout
// direction, key store) has to be put back by hand in cleanup().
class TestSignPageViews : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // Stands first among the pointers because the store is opened inside this environment and has
    // to be gone before it.
    std::unique_ptr<IsolatedTestEnvironment> m_env;
    // The preferences store of one test function, opened in its environment,
    // and the signed-in state kept in it.
    std::unique_ptr<SpUtils> m_store;
    // Empty until session() is called, and emptied again by cleanup(). It is built on the store,
    // so it must never outlive it.
    std::unique_ptr<Session> m_session;
    // Installed in AppClock as a raw pointer. Time seen through AppClock moves by advance(), so
    // tests step over delays exactly instead of sleeping.
    std::unique_ptr<ManualClock> m_clock;

    // Valid between init() and cleanup(); outside that span the pointer is null.
    SpUtils &store() { return *m_store; }
    // Made at its first use, after the function has chosen its credential
    // store, so that it starts from what the store holds then.
    Session &session()
    {
        // Later calls in the same test function return the same object, so the page, the HTTP
        // helper and the test's own checks share one state.
        if (!m_session) {
            m_session = std::make_unique<Session>(*m_store);
        }
        return *m_session;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        m_store = std::make_unique<SpUtils>();
        // Opening the store is a coroutine. Waiting here means no test function meets a store that
        // is still being read.
        QCoro::waitFor(m_store->init());
        m_clock = std::make_unique<ManualClock>();
        // The clock must be in place before a test function builds a guard or a panel, whose
        // timers are then driven by advance().
        AppClock::install(m_clock.get());
    }

    // Takes things down in the reverse order of their dependencies. Qt Test also runs it after a
    // failed check, so state left half way by an early return is cleared here too.
    void cleanup()
    {
        // AppClock holds a bare pointer, so it is told to let go before the clock is destroyed in
        // the next step.
        AppClock::install(nullptr);
        m_clock.reset();
        Message::resetForTest();
        // The direction belongs to the whole application. The Arabic rows and the language menu
        // test turn it around, and without this line later functions would lay out from right to
        // left.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // The session was constructed with a reference to the store, so it goes first.
        m_session.reset();
        m_store.reset();
        // The backends and the loaded key are static state. Left in place, one test's fake
        // credential store would decide what the next one can remember.
        MasterKeyStore::resetForTest();
        m_env.reset();
    }

    // The guard accepts an edit only after a key press, or 2 s after the last
    // accepted edit; a refused edit is undone and never reported.
    void guardedFieldUndoesEditsWithoutKeyPress()
    {
        // Declared before the field that receives its address, so it is destroyed after the field.
        SignKeyboardInputModel guard;
        QStringList reported;
        SignCommonInputFieldArgs args;
        args.keyboardInputModel = &guard;
        args.onChanged = [&](const QString &text) {
            reported << text;
        };
        SignCommonInputField field(std::move(args));
        QLineEdit *edit = field.lineEdit();

        // No key has been pressed and no edit accepted yet, so neither condition of the guard
        // holds and the field must be empty again.
        pasteWithMouse(edit, QStringLiteral("pasted"));
        QCOMPARE(edit->text(), QString());
        QVERIFY(reported.isEmpty());

        // Stands in for the report of a key press. Accepting the one character uses the permission
        // up: press() is false afterwards and the 2 s timer has started.
        guard.setPress(true);
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QVERIFY(!guard.press());
        QVERIFY(guard.timerRunning());

        // Within 2 s of the typed character: undone, caret at the end.
        m_clock->advance(1999);
        // One millisecond short of the limit. The three letters are taken out again and the caret
        // goes back behind the "a", at position 1.
        pasteWithMouse(edit, QStringLiteral("xyz"));
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QCOMPARE(edit->cursorPosition(), 1);
        // 2 s later: accepted.
        m_clock->advance(1);
        // 1999 + 1 = 2000 ms have passed, so the timer has granted the permission by itself,
        // without a key press.
        QVERIFY(guard.press());
        pasteWithMouse(edit, QStringLiteral("xyz"));
        QCOMPARE(edit->text(), QStringLiteral("axyz"));
        // Two reports for four edits: the two refused pastes left no trace, and each accepted edit
        // was reported once with the full text.
        QCOMPARE(reported, QStringList({QStringLiteral("a"), QStringLiteral("axyz")}));
        QCOMPARE(field.lastInput(), QStringLiteral("axyz"));

        // Setting the text as the program is no edit.
        field.setText(QStringLiteral("set"));
        // Still the two reports from before. If a programmatic change were reported, filling in a
        // saved login would look like typing.
        QCOMPARE(reported.size(), 2);
        // The paste accepted above started a new wait; stopping the guard has to end it.
        guard.stop();
        QVERIFY(!guard.timerRunning());
    }

    // The account field: characters outside the set are dropped, lower case
    // is shown and reported in upper case, and the caret stays where it was.
    void accountFieldFiltersAndUpperCases()
    {
        QStringList reported;
        SignCommonInputFieldArgs args;
        // No keyboardInputModel is set here, so the test sees the filter and the upper-casing
        // alone, without the guard undoing edits.
        args.inputFormatters = {FilteringTextInputFormatter::allow(FormatUtils::username())};
        args.toUpperCase = true;
        args.maxLength = 50;
        args.onChanged = [&](const QString &text) {
            reported << text;
        };
        SignCommonInputField field(std::move(args));
        QLineEdit *edit = field.lineEdit();
        // Four keys, three characters: the space is not in the allowed set. The letters before and
        // after it are kept and turned into "ABC".
        QTest::keyClicks(edit, QStringLiteral("ab c"));
        QCOMPARE(edit->text(), QStringLiteral("ABC"));
        QCOMPARE(reported.last(), QStringLiteral("ABC"));
        // Typing in the middle shows whether rewriting the text moves the caret. From "A|BC" the x
        // gives "AX|BC", so the caret must be at 2; a plain replacement of the text would throw it
        // to the end.
        edit->setCursorPosition(1);
        QTest::keyClick(edit, Qt::Key_X);
        QCOMPARE(edit->text(), QStringLiteral("AXBC"));
        QCOMPARE(edit->cursorPosition(), 2);
        QTest::keyClicks(edit, QStringLiteral("#!"));
        QCOMPARE(edit->text(), QStringLiteral("AXBC"));
        // Three reports for a, b and c and one for x. The space, "#" and "!" changed nothing and
        // so were not reported.
        QCOMPARE(reported.size(), 4);
    }

    void maskedFieldAndErrorLook()
    {
        SignCommonInputFieldArgs args;
        args.obscureText = true;
        // The field is made first and handed to the titled widget, because the test needs both:
        // the error state is set on the outer one and must reach the text colour of the inner one.
        auto *field = new SignCommonInputField(std::move(args));
        SignTitleInputWidget titled(QStringLiteral("Password"), field, false, 5);
        field->setText(QStringLiteral("secret"));
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        // One bullet for each of the six letters of "secret"; the real text is not in what is
        // displayed.
        QCOMPARE(field->lineEdit()->displayText(), QString(6, QChar(0x2022)));
        // Taken before the error is set, so that the last check can prove the title returns to the
        // theme's own colour and not to a fixed one.
        const QColor normal = titled.titleLabel()->palette().color(QPalette::WindowText);
        titled.setError(true);
        // One call to setError() colours both the title and the typed text pure red.
        QCOMPARE(titled.titleLabel()->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
        QCOMPARE(field->textColor(), QColor(0xFF, 0, 0));
        titled.setError(false);
        QCOMPARE(titled.titleLabel()->palette().color(QPalette::WindowText), normal);
    }

    // A panel shown anew starts at 0 and climbs by 0.01 per 20 ms tick; a new
    // value jumps to the old target first; a lower value is drawn at the next
    // tick; the bar never draws more than full.
    void loadingPanelClimbsTick()
    {
        const AppUtils app;
        // The target is 0.1 from the start, but the drawn value begins at 0, so the timer has to
        // be running straight after construction.
        SignLoadingWidget panel(nullptr, app, m_configs, 0.1, [] {});
        QCOMPARE(panel.shownProgress(), 0.0);
        QVERIFY(panel.tickRunning());
        // Ten ticks of 0.01 make 0.1. QCOMPARE allows for the rounding of doubles, so the repeated
        // addition does not upset the comparison.
        m_clock->advance(10 * SignLoadingWidget::kTickMs);
        QCOMPARE(panel.shownProgress(), 0.1);
        // Reaching the target does not stop the timer at once. The tick after it finds nothing
        // left to do and stops, which is why one more step is needed here and again after 0.4.
        m_clock->advance(SignLoadingWidget::kTickMs);
        QVERIFY(!panel.tickRunning());

        // The panel already stands at its old target of 0.1, so the jump changes nothing visible.
        // The way to 0.4 is 0.3, or 30 ticks: after 29 it is still short, and the 30th arrives.
        panel.setProgress(0.4);
        QCOMPARE(panel.shownProgress(), 0.1);
        m_clock->advance(29 * SignLoadingWidget::kTickMs);
        QVERIFY(panel.shownProgress() < 0.4);
        m_clock->advance(SignLoadingWidget::kTickMs);
        QCOMPARE(panel.shownProgress(), 0.4);
        QVERIFY(panel.tickRunning());
        m_clock->advance(SignLoadingWidget::kTickMs);
        QVERIFY(!panel.tickRunning());

        // Going down is not animated. The call itself leaves the old target of 0.4 on show, and a
        // single tick takes it to 0.2.
        panel.setProgress(0.2);
        QCOMPARE(panel.shownProgress(), 0.4);
        m_clock->advance(SignLoadingWidget::kTickMs);
        QCOMPARE(panel.shownProgress(), 0.2);

        // From 0.2 to 1.5 takes 130 ticks, so 200 are more than enough. The value is beyond full,
        // yet the filled part must be exactly as wide as the bar.
        panel.setProgress(1.5);
        m_clock->advance(200 * SignLoadingWidget::kTickMs);
        QCOMPARE(panel.filledBarRect().width(), double(SignLoadingWidget::kBarWidth));
    }

    void loadingPanelCancelAndVersion()
    {
        int cancels = 0;
        // Nothing has been put into it yet, which is the state the first panel is built in.
        AppUtils app;
        SignLoadingWidget panel(nullptr, app, m_configs, 0.5, [&] { ++cancels; });
        QCOMPARE(panel.loadingLabel()->text(), Message::text(QStringLiteral("pf_loading")));
        // Start-up has not loaded the package information: no version.
        QCOMPARE(panel.versionLabel()->text(), QString());
        QVERIFY(panel.noticeLabel()->text().isEmpty());
        clickOn(panel.cancelLink());
        QCOMPARE(cancels, 1);

        // Once it has, a new panel shows the version and build.
        PackageInfo package;
        package.version = QStringLiteral("1.4.2");
        package.buildNumber = QStringLiteral("87");
        app.updatePackageInfo(package);
        SignLoadingWidget loaded(nullptr, app, m_configs, 0.5, [] {});
        QCOMPARE(loaded.versionLabel()->text(), QStringLiteral("v1.4.2.87"));
    }

    // The expected heights follow from three numbers: what the entries need, the available height
    // less the reserve, and a floor of 172. The list gets the space that is left, though not less
    // than the floor, and never more than its entries need.
    void autofillListHeight_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<int>("height");
        // 507 - 375 leaves 132, which is just the height the three logins get.
        QTest::addRow("3 logins, room enough") << 3 << 507.0 << 375 << 132;
        // 800 - 375 = 425. Twenty logins need more than that, so the space decides the height.
        QTest::addRow("20 logins in 800 scroll") << 20 << 800.0 << 375 << 425;
        // 300 - 375 is negative, so the floor of 172 takes over instead of a list without height.
        QTest::addRow("low window keeps 172") << 20 << 300.0 << 375 << 172;
        // The space is negative here too, but two logins need just 92, and the floor must not
        // stretch the list beyond its content.
        QTest::addRow("short content stays lower than 172") << 2 << 300.0 << 582 << 92;
        // 900 - 582 = 318, a larger reserve with the same rule.
        QTest::addRow("host list reserve") << 10 << 900.0 << 582 << 318;
    }

    void autofillListHeight()
    {
        QFETCH(int, entries);
        QFETCH(double, available);
        QFETCH(int, reserve);
        QFETCH(int, height);
        QCOMPARE(SignAutofillList::listHeight(entries, available, reserve), height);
    }

    void autofillListRowsTapAndDelete()
    {
        QStringList tapped;
        QStringList deleted;
        QList<bool> hovered;
        // The three callbacks are given in the order tap, delete, hover. They capture the lists
        // above by reference, so those are declared first.
        SignAutofillList list({[&](const QString &entry) { tapped << entry; },
                               [&](const QString &entry) { deleted << entry; },
                               [&](bool over) {
                                   hovered << over;
                               }});
        list.setEntries({QStringLiteral("10001"), QStringLiteral("10002")});
        // 92 is the height that the table above expects for two entries, so both rows are in view.
        list.resize(SignAutofillList::kWidth, 92);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.rows().size(), 2);
        // The point is in the row's own coordinates and near its start, so the click lands on the
        // row itself and not on its delete icon.
        QTest::mouseClick(list.rows().at(1), Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(tapped, QStringList({QStringLiteral("10002")}));
        clickOn(list.deleteIcons().at(0));
        QCOMPARE(deleted, QStringList({QStringLiteral("10001")}));
        // The delete icon sits in a row that reacts to clicks itself. Deleting an entry must not
        // also choose it, so the count of taps stays at one.
        QCOMPARE(tapped.size(), 1);
    }

    // Alignment follows the interface language and reading direction follows the text, so the two
    // can differ: an English server message in an Arabic interface stands at the right edge but
    // reads from left to right.
    void errorLineAlignment_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("fixedLtr");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("direction");
        QTest::addRow("english") << false << false << int(Qt::AlignLeft) << int(Qt::LeftToRight);
        QTest::addRow("arabic interface") << true << false << int(Qt::AlignRight) << int(Qt::RightToLeft);
        QTest::addRow("english server text in arabic")
            << true << true << int(Qt::AlignRight) << int(Qt::LeftToRight);
    }

    void errorLineAlignment()
    {
        QFETCH(bool, arabic);
        QFETCH(bool, fixedLtr);
        QFETCH(int, alignment);
        QFETCH(int, direction);
        // Set before the widget is made, as it is part of what the line is built from. cleanup()
        // puts it back.
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // Without a direction of its own the message takes that of the interface. The tags in the
        // text are there for the plain text check at the end.
        DirectionalMessage message{QStringLiteral("<b>Wrong</b> password"), std::nullopt};
        if (fixedLtr) {
            message.direction = Qt::LeftToRight;
        }
        SignErrorInfoWidget line(m_configs, message);
        // The vertical part and the AlignAbsolute flag are masked out, which leaves just left or
        // right to compare.
        QCOMPARE(int(line.messageLabel()->alignment() & Qt::AlignHorizontal_Mask) & ~int(Qt::AlignAbsolute),
                 alignment);
        QCOMPARE(int(line.messageLabel()->layoutDirection()), direction);
        // Server texts are never markup.
        QCOMPARE(line.messageLabel()->textFormat(), Qt::PlainText);
    }

    // Two languages, each with and without a credential store. The second case adds the note to
    // the form, so it is the taller of the two.
    void pageFitsTheDefaultWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("credentialStore");
        QTest::addRow("English") << QStringLiteral("en_US") << true;
        QTest::addRow("English, password not remembered") << QStringLiteral("en_US") << false;
        QTest::addRow("Thai, taller script") << QStringLiteral("th_TH") << true;
        QTest::addRow("Thai, password not remembered") << QStringLiteral("th_TH") << false;
    }

    // Regression: at the window's default size an error line (and Thai at any
    // time) brought up a scroll bar in the toolkit's own style, and the form
    // jumped. The page fits, also with the note that the password cannot be
    // remembered (a system without a credential store); the error line moves
    // nothing below it; a window too small for the form scrolls with the
    // application's scroll bars.
    void pageFitsTheDefaultWindow()
    {
        QFETCH(QString, language);
        QFETCH(bool, credentialStore);
        using Status = MasterKeyBackend::Status;
        MasterKeyStore::resetForTest();
        // Just the first backend varies; the second finds its key in every row. Loading therefore
        // succeeds either way, and whether secrets can be remembered depends on the first one.
        MasterKeyStore::setBackends(credentialStore
                                        ? std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm'))
                                        : std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        QCOMPARE(MasterKeyStore::canRememberSecrets(), credentialStore);
        // Fonts and language come before the page is built, since both decide how tall the form
        // gets.
        AppFonts::registerApplicationFonts();
        m_configs.whiteLabelConfigs.initCfg();
        const MultiLanguage chosen = MultiLanguage::fromShortName(language);
        Message::instance().setLocale(chosen.languageCode(), chosen.countryCode());
        // These are declared before the navigator, so on leaving the function the navigator is
        // destroyed first, while the objects the page was built with still exist.
        BusinessEventBus events;
        BusinessManager business;
        WindowManager windows;
        LoadingOverlay overlay;
        PFXFileViewModel certificates;
        // The first use of session() in this function. It must stay below the choice of backends
        // and load(), because the session starts from what the credential store holds at this
        // moment.
        HttpUtils http(session());
        SignInHelper backOffice;
        AppUtils app;
        PageNavigator navigator;
        auto *page = new SignInPage(windows, overlay, business, events, http, backOffice, app, m_configs,
                                    session(), store(), certificates, nullptr, nullptr, nullptr);
        navigator.push(page);
        navigator.resize(1280, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto *scroll = qobject_cast<QScrollArea *>(page->formView());
        QVERIFY(scroll);
        // A layout change is posted as an event, and handling it in one widget can post another to
        // its parent. Three rounds let nested layouts come to rest before positions are measured.
        const auto settle = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
        };
        settle();
        // Measured relative to the page before the error appears, to be compared with the same
        // measurement afterwards.
        const QPoint button = page->signInButton()->mapTo(page, QPoint());

        SignInViewModel *vm = page->signViewModel();
        // The setters fill the view model; the signal then makes the page read it. Without the
        // signal the error line would not appear.
        vm->setErrorShown(true);
        vm->setErrorMessage(
            {Message::text(QStringLiteral("bo_api_error_other"), {QStringLiteral("1001")}), std::nullopt});
        Q_EMIT vm->updated();
        settle();
        QVERIFY(page->errorLine()->isVisible());
        QCOMPARE(page->rememberSwitch()->notRememberedNote()->isVisible(), !credentialStore);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // The line has to use space kept free for it: if it were inserted into the layout, the
        // button would move down.
        QCOMPARE(page->signInButton()->mapTo(page, QPoint()), button);

        // 200 pixels lower than before, too little for the form. It may scroll vertically, but
        // must not need a horizontal bar as well.
        navigator.resize(1280, 600);
        settle();
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QCOMPARE(scroll->verticalScrollBar()->style(), CustomScrollBarTheme::style());
    }

    // The sign-in page from the keyboard: it opens with the focus in the first
    // empty field (not on the page's scroll area), Tab reaches every link
    // ("Forgot Password?" among them) and every stop has a name, and a
    // focused text field looks different from an unfocused one, in both
    // themes and both reading directions.
    void signInPageFromTheKeyboard_data()
    {
        // Both themes and both directions, as the look of the focus and the tab order are each
        // drawn or computed from them.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addRow("English, dark") << QStringLiteral("en_US") << true;
        QTest::addRow("English, light") << QStringLiteral("en_US") << false;
        QTest::addRow("Arabic, dark") << QStringLiteral("ar_AE") << true;
        QTest::addRow("Arabic, light") << QStringLiteral("ar_AE") << false;
    }

    void signInPageFromTheKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        using Status = MasterKeyBackend::Status;
        MasterKeyStore::resetForTest();
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        AppFonts::registerApplicationFonts();
        m_configs.whiteLabelConfigs.initCfg();
        const MultiLanguage chosen = MultiLanguage::fromShortName(language);
        Message::instance().setLocale(chosen.languageCode(), chosen.countryCode());
        CurrentTheme::instance().show(dark);
        // The theme is a process-wide singleton that cleanup() does not touch. The guard brings
        // back the dark one even when a failed check returns early.
        const auto restoreTheme = qScopeGuard([] { CurrentTheme::instance().show(true); });
        BusinessEventBus events;
        BusinessManager business;
        WindowManager windows;
        LoadingOverlay overlay;
        PFXFileViewModel certificates;
        HttpUtils http(session());
        SignInHelper backOffice;
        AppUtils app;
        PageNavigator navigator;
        auto *page = new SignInPage(windows, overlay, business, events, http, backOffice, app, m_configs,
                                    session(), store(), certificates, nullptr, nullptr, nullptr);
        navigator.push(page);
        navigator.resize(1280, 800);
        navigator.show();
        // Qt reports a focus widget just for the active window, so being visible is not enough for
        // the focus checks below.
        QApplication::setActiveWindow(&navigator);
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QCoreApplication::processEvents();

        // Nothing filled in: the login.
        QCOMPARE(QApplication::focusWidget(), page->nameField()->lineEdit());
        QCOMPARE(page->formView()->focusPolicy(), Qt::NoFocus);
        // The first empty one once the login is there.
        page->nameField()->setText(QStringLiteral("10001"));
        // firstFocus() is asked directly here: it works out the field anew from the current
        // contents, without the page being opened again.
        QCOMPARE(page->firstFocus(), page->pwdField()->lineEdit());

        // Starts at the login field and collects the stops that Tab reaches within the navigator,
        // in order.
        const QList<QWidget *> walked = TabWalk::walk(page->nameField()->lineEdit(), &navigator);
        QStringList order;
        for (QWidget *stop : walked) {
            order << AccessibleWalk::nameOf(stop) + u" ("_s + TabWalk::describe(stop) + u')';
            QVERIFY2(!AccessibleWalk::nameOf(stop).isEmpty(), qPrintable(TabWalk::describe(stop)));
            QVERIFY2(qobject_cast<QScrollArea *>(stop) == nullptr, qPrintable(TabWalk::describe(stop)));
        }
        // Written to the test log so that the whole order can be read there when one of the checks
        // on it fails.
        qInfo().noquote() << language << (dark ? "dark" : "light") << "Tab order:" << order.join(u" > "_s);
        QVERIFY(walked.contains(page->forgotPasswordLink()));
        // Being reachable is not enough: the link has to come after the sign-in button, so Tab
        // does not pass it between the password and the button.
        QVERIFY(walked.indexOf(page->forgotPasswordLink()) > walked.indexOf(page->signInButton()));
        QCOMPARE(QAccessible::queryAccessibleInterface(page->forgotPasswordLink())->role(),
                 QAccessible::Link);
        QCOMPARE(AccessibleWalk::nameOf(page->forgotPasswordLink()),
                 Message::text(QStringLiteral("sign_forgot_password")));
        // Each link shown on the page is a stop.
        for (SignTextLink *link : page->findChildren<SignTextLink *>()) {
            // Tab skips hidden widgets, so a link that is not on show is rightly missing from the
            // walk.
            if (link->isVisible()) {
                QVERIFY2(walked.contains(link), qPrintable(link->text()));
            }
        }

        // A link runs from the keyboard as from a click.
        int taps = 0;
        // A separate link with a counter instead of the page's own, so that pressing it starts
        // nothing on the page. The key events are sent to it directly, so it need not be shown.
        SignTextLink probe(QStringLiteral("probe"), TextStyle(), [&taps] { ++taps; });
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QTest::keyClick(&probe, key);
        }
        QCOMPARE(taps, 3);
        QCOMPARE(probe.focusPolicy(), Qt::TabFocus);

        // The focused field shows it: its edge differs from the same field
        // without the focus; the link shows a ring too.
        const auto edgeDiffers = [](QWidget *view, const std::function<void()> &focusIt,
                                    const std::function<void()> &focusElsewhere) {
            focusElsewhere();
            QCoreApplication::processEvents();
            const QImage before = view->grab().toImage();
            focusIt();
            QCoreApplication::processEvents();
            const QImage after = view->grab().toImage();
            int differing = 0;
            for (int y = 0; y < before.height(); ++y) {
                for (const int x : {0, 1, before.width() - 2, before.width() - 1}) {
                    differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
                }
            }
            return differing;
        };
        for (SignCommonInputField *field : {page->nameField(), page->pwdField(), page->hostField()}) {
            // The focus needs another place to go: the login field, or the password field when the
            // login itself is being tested.
            SignCommonInputField *other = field == page->nameField() ? page->pwdField() : page->nameField();
            const int differing = edgeDiffers(
                field, [field] { field->lineEdit()->setFocus(Qt::TabFocusReason); },
                [other] { other->lineEdit()->setFocus(Qt::TabFocusReason); });
            // Four columns are sampled, so at most four pixels in each line can differ. Asking for
            // more than the height means more than one full column has changed; a few corner
            // pixels do not pass.
            QVERIFY2(differing > field->height(), qPrintable(QString::number(differing)));
        }
        // A language switched under the open page renames the password's eye too.
        const MultiLanguage other =
            language == QStringLiteral("ar_AE") ? MultiLanguage::enUS : MultiLanguage::arAE;
        Message::instance().setLocale(other.languageCode(), other.countryCode());
        // The expected text is looked up after the switch, so it is in the new language. A name
        // fixed when the button was made would still be in the old one and fail.
        QCOMPARE(AccessibleWalk::nameOf(page->eyeButton()), Message::text(QStringLiteral("show_password")));
        Message::instance().setLocale(chosen.languageCode(), chosen.countryCode());
        QCOMPARE(AccessibleWalk::nameOf(page->eyeButton()), Message::text(QStringLiteral("show_password")));

        SignTextLink *forgot = page->forgotPasswordLink();
        // For a link any difference at the edge is enough, since its ring need not fill whole
        // columns as the field's edge does.
        QVERIFY(edgeDiffers(
                    forgot, [forgot] { forgot->setFocus(Qt::TabFocusReason); },
                    [page] { page->nameField()->lineEdit()->setFocus(Qt::TabFocusReason); }) > 0);
    }

    // Where no credential store can keep a password, the switch beside the
    // note showed ticked and the page opened after a log-out still held the
    // password: it shows off, takes no tap, and only the login is filled in.
    void rememberSwitchWhereNothingCanBeRemembered_data()
    {
        QTest::addColumn<bool>("credentialStore");
        QTest::addRow("credential store") << true;
        QTest::addRow("no credential store: shown ticked, password filled in") << false;
    }

    void rememberSwitchWhereNothingCanBeRemembered()
    {
        QFETCH(bool, credentialStore);
        using Status = MasterKeyBackend::Status;
        MasterKeyStore::resetForTest();
        MasterKeyStore::setBackends(credentialStore
                                        ? std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm'))
                                        : std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        m_configs.whiteLabelConfigs.initCfg();
        // As a log-out leaves the session: the login and its password in memory.
        UserInfo &user = session().userInfo();
        user.isSaveUserInfo = true;
        user.defaultAccount = QStringLiteral("10001");
        user.password = QStringLiteral("SimDemo#1");
        BusinessEventBus events;
        BusinessManager business;
        WindowManager windows;
        LoadingOverlay overlay;
        PFXFileViewModel certificates;
        HttpUtils http(session());
        SignInHelper backOffice;
        AppUtils app;
        PageNavigator navigator;
        auto *page = new SignInPage(windows, overlay, business, events, http, backOffice, app, m_configs,
                                    session(), store(), certificates, nullptr, nullptr, nullptr);
        navigator.push(page);
        navigator.resize(1280, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QCoreApplication::processEvents();

        SignLoginInfoSave *remember = page->rememberSwitch();
        // The switch is drawn as an image, so its state is read from the name of the picture it
        // shows.
        const auto ticked = [remember] {
            return remember->radioImage()->args().path.contains(QStringLiteral("common_selected_"));
        };
        // With a store the switch starts ticked; without one it must look off, although the
        // session still asks for saving.
        QCOMPARE(remember->rememberable(), credentialStore);
        QCOMPARE(ticked(), credentialStore);
        clickOn(remember->radioImage());
        QCoreApplication::processEvents();
        // With a store the tap turns remembering off. Without one the tap is ignored: the stored
        // choice stays true underneath while the switch goes on showing off.
        QCOMPARE(page->signViewModel()->rememberPassword(), !credentialStore);
        QVERIFY(!ticked());
        QCOMPARE(page->nameField()->lineEdit()->text(), QStringLiteral("10001"));
        QCOMPARE(page->pwdField()->lineEdit()->text(),
                 credentialStore ? QStringLiteral("SimDemo#1") : QString());
    }

    void rememberSwitchTogglesByImageAndText()
    {
        // A system whose credential store can keep the password.
        using Status = MasterKeyBackend::Status;
        MasterKeyStore::resetForTest();
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'f')));
        // Loaded before the switch is made, since a switch that cannot remember takes no taps.
        QVERIFY(QCoro::waitFor(MasterKeyStore::load()));
        int taps = 0;
        SignLoginInfoSave save([&] { ++taps; }, true);
        save.show();
        QVERIFY(QTest::qWaitForWindowExposed(&save));
        // The picture and the text beside it are separate widgets, and both have to lead to the
        // same callback: two clicks, two taps.
        clickOn(save.radioImage());
        clickOn(save.label());
        QCOMPARE(taps, 2);
        QVERIFY(save.radioImage()->args().path.contains(QStringLiteral("common_selected_")));
        save.setSelected(false);
        QVERIFY(!save.radioImage()->args().path.contains(QStringLiteral("common_selected_")));
        QCOMPARE(save.label()->text(), Message::text(QStringLiteral("sign_save_password")));
    }

    // The language menu opens under the header, 102 (55 without the
    // settings icon) from the window's end edge; picking a language closes it
    // before the header's callback runs; Arabic turns the layout around.
    void headerLanguageMenu_data()
    {
        QTest::addColumn<bool>("showSetting");
        QTest::addColumn<int>("endGap");
        QTest::addRow("with settings icon") << true << 102;
        QTest::addRow("without settings icon") << false << 55;
    }

    void headerLanguageMenu()
    {
        QFETCH(bool, showSetting);
        QFETCH(int, endGap);
        QWidget window;
        window.resize(1000, 600);
        auto *column = new QVBoxLayout(&window);
        // The margin keeps the header away from the window's top, so a menu placed by window
        // coordinates instead of the header's would land in the wrong spot.
        column->setContentsMargins(0, 40, 0, 0);
        // Starts as true, so the check further down also fails if the callback never runs.
        bool menuOpenAtCallback = true;
        int callbacks = 0;
        // Declared on its own first, because the callback handed to the constructor captures the
        // variable by reference and reads it later, once it has been assigned.
        SignHeaderWidget *header = nullptr;
        header = new SignHeaderWidget(
            m_configs, session(), store(),
            [&] {
                ++callbacks;
                menuOpenAtCallback = header->isMenuOpen() || header->menuEntry();
            },
            showSetting, &window);
        column->addWidget(header);
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(header->settingIcon() != nullptr, showSetting);
        QVERIFY(header->arrowPath().endsWith(QStringLiteral("choice_down.png")));

        clickOn(header->languageSelector());
        QVERIFY(header->isMenuOpen());
        QVERIFY(header->arrowPath().endsWith(QStringLiteral("choice_up.png")));
        QWidget *list = header->menuList();
        QVERIFY(list);
        const QRect placed(list->mapTo(&window, QPoint(0, 0)), list->size());
        // QRect::right() is the last pixel inside, hence the + 1. In a window 1000 wide the list
        // ends at 898 with the settings icon and at 945 without it.
        QCOMPARE(placed.right() + 1, window.width() - endGap);
        // The list overlaps the header's lower edge by 5 pixels.
        QCOMPARE(placed.top(), header->mapTo(&window, QPoint(0, header->height())).y() - 5);

        auto *languages = static_cast<LanguageSelectList *>(list);
        QCOMPARE(languages->rows().size(), 9);
        // The rows count from 0, so 8 is the last of the nine and, as the checks below show,
        // Arabic.
        languages->choose(8);
        QCOMPARE(callbacks, 1);
        QVERIFY(!menuOpenAtCallback);
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(header->languageLabel()->text(), QStringLiteral("بالعربية"));
        QTRY_VERIFY(!header->menuEntry());

        // A click outside the list closes the menu without a choice.
        clickOn(header->languageSelector());
        QVERIFY(header->menuEntry());
        // The click goes to the menu's content, which surrounds the list. The layout is now
        // reversed, so the end gap lies at the left; x = 5 is inside that gap for 102 as well as
        // for 55.
        QTest::mouseClick(header->menuEntry()->content(), Qt::LeftButton, {}, QPoint(5, 500));
        QVERIFY(!header->isMenuOpen());
        QCOMPARE(callbacks, 1);

        clickOn(header->languageSelector());
        static_cast<LanguageSelectList *>(header->menuList())->choose(0);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        // The choice is stored as language code and country code, two entries of one list.
        QCOMPARE(store().getListString(PreferenceKeys::language),
                 std::optional<QStringList>(QStringList{QStringLiteral("en"), QStringLiteral("US")}));
    }

    // The log switch is pending until apply; apply with nothing changed does
    // nothing and keeps the dialog open; cancel and the close icon store nothing.
    void settingsDialogAppliesOnlyAChange()
    {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The local name hides the member function, so the call needs this-> to reach it.
        Session &session = this->session();
        // A known starting value: the checks on cancel and close below prove something only if
        // saving is off beforehand.
        session.setEnableSaveLog(false);

        SignSettingWidget *dialog = SignSettingWidget::show(&window, session);
        QVERIFY(dialog);
        QCOMPARE(dialog->panel()->size(), QSize(SignSettingWidget::kWidth, SignSettingWidget::kHeight));
        QVERIFY(!dialog->pendingSaveLog());
        // Off, on, off again: the pending value equals the stored one, so this counts as no change
        // and apply must leave the dialog open.
        clickOn(dialog->radioRow());
        clickOn(dialog->radioRow());
        QVERIFY(!dialog->changed());
        clickOn(dialog->applyButton());
        QVERIFY(!dialog->isClosed());
        clickOn(dialog->radioRow());
        QVERIFY(dialog->changed());
        QVERIFY(dialog->radioRow()->isSelected());
        // Cancelled with a real change pending. The session must still say off, so the row changes
        // just the dialog's own copy.
        clickOn(dialog->cancelButton());
        QVERIFY(dialog->isClosed());
        QVERIFY(!session.enableSaveLog());

        dialog = SignSettingWidget::show(&window, session);
        clickOn(dialog->radioRow());
        clickOn(dialog->closeIcon());
        QVERIFY(dialog->isClosed());
        QVERIFY(!store().getBool(PreferenceKeys::stringAppSaveLogs));

        // A new dialog after two abandoned ones: it starts at off again, so nothing pending was
        // carried over.
        dialog = SignSettingWidget::show(&window, session);
        QVERIFY(!dialog->pendingSaveLog());
        clickOn(dialog->radioRow());
        clickOn(dialog->applyButton());
        QVERIFY(dialog->isClosed());
        // One apply has to reach three places: the session, the stored preference and the running
        // log.
        QVERIFY(session.enableSaveLog());
        QVERIFY(store().getBool(PreferenceKeys::stringAppSaveLogs));
        QVERIFY(Log::saveEnabled());

        // The next dialog starts from the stored value.
        dialog = SignSettingWidget::show(&window, session);
        QVERIFY(dialog->pendingSaveLog());
        // Back to off through the dialog itself. This tests the other direction and leaves the
        // process-wide log switch off for whatever runs next.
        clickOn(dialog->radioRow());
        clickOn(dialog->applyButton());
        QVERIFY(!session.enableSaveLog());
        QVERIFY(!Log::saveEnabled());
    }
};

// Creates the QApplication that the widgets need and runs the slots. The class is defined in this
// .cpp, so its moc output has to be included below it.
QTEST_MAIN(TestSignPageViews)
#include "tst_sign_page_views.moc"
