// The about view: its height by the optional lines, the version and
// powered-by lines, the flash of a click beside it, the cached record shown
// at once and refreshed from the simulated back office, and a failed refresh.

#include "bars_test_support.h"

#include "app/global/app_utils.h"
#include "app/global/white_label_images.h"
#include "business/common/about/about_view_model.h"
#include "business/settings/ui/settings_about_widget.h"
#include "core/storage/preference_keys.h"
#include "res/colors/about_colors.h"
#include "res/current_theme.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/custom_network_image.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"

#include "sim_broker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace BarsTest;

namespace {

// Puts a record where the about view looks for its cached one. It must run before open, and after
// the language is stored, since the key is worked out from the store.
void cacheRecord(SpUtils &store, const QJsonObject &record)
{
    store.setString(AboutViewModel::getKey(store),
                    QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

// Builds a back-office record with company and website and the optional lines named in the list.
// The logo is deliberately no web address, so the view falls back to the white label's own.
// Without powerBy the Settings object is left out altogether, which is a different case from a
// false flag.
QJsonObject record(const QStringList &lines, std::optional<bool> powerBy = std::nullopt)
{
    QJsonObject info{{QStringLiteral("Company"), QStringLiteral("Cached Broker")},
                     {QStringLiteral("Website"), QStringLiteral("https://cached.invalid")}};
    // Each name serves as key and as text: "Address" gets the value "Address text".
    for (const QString &line : lines) {
        info.insert(line, line + QStringLiteral(" text"));
    }
    QJsonObject about{{QStringLiteral("info"), info},
                      {QStringLiteral("logo"), QStringLiteral("not-a-web-address")}};
    if (powerBy) {
        about.insert(QStringLiteral("Settings"), QJsonObject{{QStringLiteral("PowerBy"), *powerBy}});
    }
    return about;
}

// The contrast ratio of two colours by their relative luminance.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Turns an sRGB channel from 0 to 1 into linear light: 0.04 takes the straight part and
        // gives about 0.0031, 0.5 takes the curve and gives about 0.214.
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The simulated back office is started once for all tests, while the environment is made anew for
// each test and data row. By default the refresh is refused at once; a test that wants an answer,
// or a silence, changes hostUrl before it opens the view.
class TestBarsAboutView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimBroker> m_sim;
    std::unique_ptr<Environment> m_env;
    // Whose toasts the view's refresh switches; it outlives every view.
    NetWorkUtils m_network;
    // The application information the views show; it outlives every view.
    AppUtils m_app;

    // Opens the view over the frame's navigator and returns it out of its overlay layer, or null
    // when there is no layer or its content is something else. The view belongs to the layer, so
    // the pointer is good only until the layer has closed.
    SettingsAboutWidget *open(Frame &frame)
    {
        OverlayLayer *layer =
            SettingsAboutWidget::show(frame.navigator.get(), m_env->http.get(), &m_network, m_app,
                                      m_env->configs, m_env->session(), m_env->store);
        return layer ? qobject_cast<SettingsAboutWidget *>(layer->content()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test authority has to be trusted before the first request, because the simulator's
        // certificate comes from the same TestCa.
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
    }

    void cleanupTestCase() { m_sim.reset(); }

    // Runs before each test and each data row. The environment comes first because it installs a
    // clock that stands still; the real clock is put back afterwards, or timeouts measured by it
    // would not pass.
    void init()
    {
        // A fresh HTTP client comes with each environment.
        m_env = std::make_unique<Environment>();
        // The refresh goes over the network.
        AppClock::install(nullptr);
        m_env->store.setListString(QString(PreferenceKeys::language),
                                   {QStringLiteral("en"), QStringLiteral("US")});
        // Refused at once: the cached record stays.
        m_env->session().userInfo().hostUrl = QStringLiteral("127.0.0.1:1");
    }

    // Destroyed here and not by the next assignment in init: make_unique would build the new
    // environment first, and the old one's destructor would then reset the locale and the clock
    // underneath it.
    void cleanup() { m_env.reset(); }

    // The panel is 428 high without optional lines and grows by 35 for each one: one gives 463,
    // two give 498 and all four give 428 + 4 * 35 = 568.
    void heightFollowsTheOptionalLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("height");
        QTest::addRow("all four") << QStringList{QStringLiteral("Contact_Email"),
                                                 QStringLiteral("PhoneNumber"), QStringLiteral("Address"),
                                                 QStringLiteral("Copyright")}
                                  << 568;
        QTest::addRow("none") << QStringList() << 428;
        QTest::addRow("phone and copyright")
            << QStringList{QStringLiteral("PhoneNumber"), QStringLiteral("Copyright")} << 498;
        QTest::addRow("address only") << QStringList{QStringLiteral("Address")} << 463;
    }

    void heightFollowsTheOptionalLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, height);
        // Cached before the view opens, since the first height is expected from the cache without
        // any answer from the network.
        cacheRecord(m_env->store, record(lines));
        auto *page = new QWidget;
        // The default frame is 1600 wide, which the position check below counts on: a panel of 432
        // starts at (1600 - 432) / 2 = 584.
        Frame frame(page);
        SettingsAboutWidget *about = open(frame);
        QVERIFY(about);
        Frame::settle();
        QCOMPARE(about->panelHeight(), double(height));
        QCOMPARE(about->floatingPanel()->panelSize(), QSizeF(432, height));
        QCOMPARE(about->frame()->size(), QSize(432, height));
        // The scroll area gets the panel's height less a fixed 72, so 568 leaves 496 and 428
        // leaves 356.
        QCOMPARE(about->scrollArea()->height(), height - 72);
        // Centred across, 56 below the top.
        QCOMPARE(about->floatingPanel()->panelRect().topLeft(), QPointF((1600 - 432) / 2, 56));
        // No package information is set in m_app here, so only the leading "v" is compared.
        QCOMPARE(about->findChild<QLabel *>(QStringLiteral("aboutVersion"))->text().left(1),
                 QStringLiteral("v"));
        QVERIFY(!about->poweredByLine());
        // The refused refresh keeps what was shown and ends the activity.
        QTRY_VERIFY(about->viewModel()->loaded());
        QTRY_VERIFY(!about->activityIndicator());
        // Checked again after the refresh has failed: an empty result replacing the cached record
        // would shrink the panel to 428.
        QCOMPARE(about->panelHeight(), double(height));
    }

    // A missing flag and a false one both hide the line; only an explicit true shows it.
    void poweredByLineOnlyWhenTheWhiteLabelSaysSo_data()
    {
        QTest::addColumn<std::optional<bool>>("powerBy");
        QTest::addColumn<bool>("shown");
        QTest::addRow("absent") << std::optional<bool>() << false;
        QTest::addRow("false") << std::optional<bool>(false) << false;
        QTest::addRow("true") << std::optional<bool>(true) << true;
    }

    void poweredByLineOnlyWhenTheWhiteLabelSaysSo()
    {
        QFETCH(std::optional<bool>, powerBy);
        QFETCH(bool, shown);
        QJsonObject about = record({}, powerBy);
        // The logo address is present in every row, so the flag alone decides. Nothing is expected
        // to load from it.
        about.insert(QStringLiteral("powerByLogo"), QStringLiteral("https://127.0.0.1:1/by.png"));
        cacheRecord(m_env->store, about);
        Frame frame(new QWidget);
        SettingsAboutWidget *view = open(frame);
        QCOMPARE(view->showPoweredByWidget(), shown);
        // The widget itself is checked as well as the decision, so a line that is built but not
        // wanted would be noticed.
        QCOMPARE(view->poweredByLine() != nullptr, shown);
    }

    void clickBesideFlashesTheFrame()
    {
        cacheRecord(m_env->store, record({}));
        Frame frame(new QWidget);
        SettingsAboutWidget *about = open(frame);
        // The manual clock goes in only after the view is open, so that the test decides when the
        // flash ends.
        ManualClock clock;
        AppClock::install(&clock);
        PositionChangeableByDraggingWidget *panel = about->floatingPanel();
        // The point (20, 20) lies on the dragging widget but outside the panel, whose top left
        // corner is at (584, 56).
        click(panel, QPointF(20, 20));
        QVERIFY(about->isHighlighted());
        QVERIFY(about->frame()->isHighlighted());
        // The second click comes 30 ms into the flash and the check 20 ms later, 50 ms after the
        // first. Had the second click started the flash over, only 20 ms of it would have passed
        // and the frame would still be highlighted.
        clock.advance(30);
        // A second click during the flash does nothing more.
        click(panel, QPointF(20, 20));
        clock.advance(20);
        QVERIFY(!about->isHighlighted());
        QVERIFY(!about->frame()->isHighlighted());
        // Still open; only "ok" closes it.
        OverlayLayer *layer = qobject_cast<OverlayLayer *>(about->parentWidget());
        QVERIFY(layer && !layer->isClosing());
        click(about->okButton());
        QVERIFY(layer->isClosing());
        // The clock is a local of this test, so it is taken out before it is destroyed; the view
        // then settles on the real one.
        AppClock::install(nullptr);
        Frame::settle();
    }

    void refreshReplacesTheCachedRecord()
    {
        cacheRecord(m_env->store, record({}));
        m_env->session().userInfo().hostUrl = m_sim->host();
        Frame frame(new QWidget);
        SettingsAboutWidget *about = open(frame);
        // Read before the event loop runs again, so no answer can have arrived and the height is
        // that of the cached record.
        QCOMPARE(about->panelHeight(), 428.0);
        // The simulator's record has all four optional lines, hence 428 + 4 * 35.
        QTRY_COMPARE(about->panelHeight(), 568.0);
        QTRY_VERIFY(about->viewModel()->loaded());
        QCOMPARE(about->viewModel()->aboutEntity().infoEntity->company,
                 std::optional<QString>(QStringLiteral("Simulated Broker Ltd.")));
        QCOMPARE(about->frame()->size(), QSize(432, 568));
    }

    void closingCancelsThePendingRefresh()
    {
        // A back office that takes the connection and never answers.
        QTcpServer silent;
        // The system picks a free port, which is then put into hostUrl.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QPointer<QTcpSocket>> accepted;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            // Connections are taken over but nothing is ever written to them, so the request stays
            // pending. The sockets belong to the server, which is why the list holds QPointers.
            while (QTcpSocket *socket = silent.nextPendingConnection()) {
                accepted << socket;
            }
        });
        m_env->session().userInfo().hostUrl =
            QStringLiteral("127.0.0.1:") + QString::number(silent.serverPort());
        Frame frame(new QWidget);
        SettingsAboutWidget *about = open(frame);
        // A QPointer turns null when the model is destroyed, which is how the test sees that the
        // pending task has released it.
        const QPointer<AboutViewModel> first = about->viewModel();
        // Waits until the request has really reached the server. Closing the view earlier could
        // pass without any refresh having been under way.
        QTRY_COMPARE(accepted.size(), 1);
        QVERIFY(!about->viewModel()->loaded());

        click(about->okButton());
        Frame::settle();
        // The refresh ended with the view: the task that held the model has
        // let it go, long before the silent server would time out (30 s).
        QTRY_VERIFY_WITH_TIMEOUT(!first, 15000);

        // Opening once more shows that a cancelled refresh does not stand in the way of a new view
        // and model.
        SettingsAboutWidget *again = open(frame);
        QVERIFY(again->viewModel());
    }

    // Texts from the back office are shown as they stand, never as markup.
    void backOfficeTextsArePlainText()
    {
        QJsonObject about = record({QStringLiteral("Address")}, true);
        QJsonObject info = about.value(QStringLiteral("info")).toObject();
        // Holds both a tag and an entity, so either kind of interpretation would alter what is
        // shown.
        info.insert(QStringLiteral("Company"), QStringLiteral("<b>Broker</b> &amp; Co"));
        info.insert(QStringLiteral("Address"), QStringLiteral("<a href=\"https://x.invalid\">here</a>"));
        about.insert(QStringLiteral("info"), info);
        cacheRecord(m_env->store, about);
        Frame frame(new QWidget);
        SettingsAboutWidget *view = open(frame);
        QStringList texts;
        for (QLabel *label : view->findChildren<QLabel *>()) {
            // The format is what proves the point, as text() returns the raw string whether or not
            // the label renders it as markup. Every label in the view is checked, not just the two
            // with prepared texts.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("<b>Broker</b> &amp; Co")));
        QVERIFY(texts.contains(QStringLiteral("<a href=\"https://x.invalid\">here</a>")));
    }

    // Without a web logo from the back office the panel shows the white
    // label's own logo, in its own colours; it also stands in for a web logo
    // until that has loaded.
    void whiteLabelLogoWithoutABackOfficeLogo()
    {
        cacheRecord(m_env->store, record({}));
        Frame frame(new QWidget);
        SettingsAboutWidget *view = open(frame);
        auto *logo = view->findChild<CustomWlImage *>(QStringLiteral("aboutLogo"));
        QVERIFY(logo);
        // The path must be the white label's sign logo, and the missing colour below means that no
        // tint is laid over it.
        QCOMPARE(logo->args().path, WhiteLabelImages::signLogo(m_env->configs));
        QVERIFY(!logo->args().color);
        click(view->okButton());
        Frame::settle();

        QJsonObject web = record({});
        // Now a proper web address, but one that refuses the connection, so the placeholder is
        // what remains to be seen.
        web.insert(QStringLiteral("logo"), QStringLiteral("https://127.0.0.1:1/logo.png"));
        cacheRecord(m_env->store, web);
        view = open(frame);
        // The object name is the same as before but the type differs: a web logo is shown by a
        // network image that carries the white label's logo as its placeholder.
        auto *webLogo = view->findChild<CustomNetworkImage *>(QStringLiteral("aboutLogo"));
        QVERIFY(webLogo);
        QVERIFY(webLogo->placeholder());
        QCOMPARE(webLogo->placeholder()->args().path, WhiteLabelImages::signLogo(m_env->configs));
        QVERIFY(!webLogo->placeholder()->args().color);
    }

    // The "ok" caption is readable on its button in both themes (at least
    // 4.5:1).
    void okButtonIsReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("dark") << true;
        QTest::addRow("light") << false;
    }

    void okButtonIsReadable()
    {
        QFETCH(bool, dark);
        const bool wasDark = CurrentTheme::isDark();
        // Switched before the view is built, so that its colours and the AboutColors compared
        // below belong to the same theme.
        CurrentTheme::instance().show(dark);
        cacheRecord(m_env->store, record({}));
        Frame frame(new QWidget);
        SettingsAboutWidget *view = open(frame);
        // WindowText is the palette role a label draws its text with, so this is the colour on
        // screen and not just the one intended.
        const QColor text = view->okButton()->palette().color(QPalette::WindowText);
        QCOMPARE(text, AboutColors::buttonText());
        QVERIFY2(contrast(text, AboutColors::buttonBackground()) >= 4.5,
                 qPrintable(QString::number(contrast(text, AboutColors::buttonBackground()))));
        // The theme is a singleton, so the earlier one is put back for whatever runs next.
        CurrentTheme::instance().show(wasDark);
    }

    void failureWithoutCacheShowsAnEmptyRecord()
    {
        // No record is cached here, and the environment's store is new, so the view has nothing to
        // show until the refresh ends.
        Frame frame(new QWidget);
        SettingsAboutWidget *about = open(frame);
        QVERIFY(about->activityIndicator());
        QTRY_VERIFY(about->viewModel()->loaded());
        QVERIFY(!about->activityIndicator());
        // An empty record takes the height of one without optional lines.
        QCOMPARE(about->panelHeight(), 428.0);
        QVERIFY(!about->poweredByLine());
        // Settled first, so that a toast posted by the failed refresh would have appeared before
        // the check that there is none.
        Frame::settle();
        QVERIFY(frame.toastTexts().isEmpty());
    }
};

// The test class is defined in this source file, so the generated moc file has to be included
// after it.
QTEST_MAIN(TestBarsAboutView)
#include "tst_bars_about_view.moc"
