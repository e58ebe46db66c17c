// Latency as the bars show it: the signal bars and arcs painted to images,
// the connection dots, the access-server lists (with the rescan against the
// simulated broker) and the connection-state view.

#include "bars_test_support.h"

#include "business/common/connection/access_server_list_sheet_widget.h"
#include "business/common/connection/access_server_list_widget.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_row_view.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/connection/signal_arc_painter.h"
#include "business/common/connection/signal_bars_widget.h"
#include "business/common/connection/turning_image_widget.h"
#include "business/common/connection/zd_socket_state_view.h"
#include "business/main/ui/bottom_status_bar_widget.h"
#include "business/main/ui/connection_dots_widget.h"
#include "res/colors/status_bar_colors.h"
#include "res/zd_color.h"
#include "support/test_ca.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/overlay_layer.h"

#include "sim_broker.h"

#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QtTest>

using namespace BarsTest;

namespace {

// Lit when the pixel lies nearer the lit colour than the unlit one.
bool isLit(const QColor &pixel, const QColor &lit, const QColor &unlit)
{
    const auto distance = [&pixel](const QColor &c) {
        return qAbs(pixel.red() - c.red()) + qAbs(pixel.green() - c.green()) + qAbs(pixel.blue() - c.blue());
    };
    return pixel.alpha() > 0 && distance(lit) < distance(unlit);
}

class FakeTradingLink final : public TradingClientLink
{
public:
    bool hasClient() const override { return exists; }
    bool hasSymbols() const override { return true; }
    bool websocketClosed() const override { return false; }
    bool canExecuteCommands() const override { return false; }
    void onAppForegroundChanged(bool, int) override {}
    void onWebsocketDisconnected(const QString &) override {}
    void reconnect() override { ++reconnects; }
    void sendHeartPacket(int) override {}

    bool exists = true;
    int reconnects = 0;
};

} // namespace

class TestBarsSignals : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimBroker> m_sim;

    static void setRows(Environment &env, const QList<AccessServer> &servers)
    {
        env.session().userInfo().accessServers = servers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        m_sim->addAccessHost(QStringLiteral("Access A"));
        m_sim->addAccessHost(QStringLiteral("Access B"));
    }

    void cleanupTestCase() { m_sim.reset(); }

    void statusBarsByLatency_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("lit");
        QTest::addRow("not measured") << true << false << AccessServerModel::kNotMeasured << 0;
        QTest::addRow("under 1 ms") << true << false << 0 << 5;
        QTest::addRow("120 ms") << true << false << 120 << 5;
        QTest::addRow("299 ms") << true << false << 299 << 5;
        QTest::addRow("300 ms") << true << false << 300 << 3;
        QTest::addRow("499 ms") << false << false << 499 << 3;
        QTest::addRow("500 ms") << false << false << 500 << 1;
        QTest::addRow("2000 ms") << true << false << 2000 << 1;
        QTest::addRow("right to left, 300 ms") << true << true << 300 << 3;
    }

    void statusBarsByLatency()
    {
        QFETCH(bool, dark);
        QFETCH(bool, rtl);
        QFETCH(int, ms);
        QFETCH(int, lit);
        CurrentTheme::instance().show(dark);
        const SignalBarsShape shape = SignalBarsShape::statusBar();
        SignalBarsWidget bars(shape, {[] { return CurrentTheme::data().disabledColor; },
                                      [] {
                                          return StatusBarColors::signalFill();
                                      }});
        bars.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        bars.setLevel(AccessServerModel::signalLevel(ms));
        const QImage image = render(&bars);
        QCOMPARE(image.size(), QSize(19, 12));
        // Bar i from the start edge; the lit ones come first.
        for (int i = 0; i < shape.count; ++i) {
            const QRectF bar = SignalBarsWidget::barRect(QRectF(0, 0, shape.width(), 12), shape, i, rtl);
            const QColor pixel = image.pixelColor(int(bar.left()) + 1, image.height() - 1);
            QCOMPARE(isLit(pixel, StatusBarColors::signalFill(), CurrentTheme::data().disabledColor),
                     i < lit);
            // Every bar stands on the base line; taller bars come later.
            QCOMPARE(bar.bottom(), 12.0);
            QCOMPARE(bar.height(), 2 + 2.5 * i);
        }
        if (rtl) {
            // The first bar stands at the right.
            QVERIFY(SignalBarsWidget::barRect(QRectF(0, 0, shape.width(), 12), shape, 0, true).right() >
                    SignalBarsWidget::barRect(QRectF(0, 0, shape.width(), 12), shape, 4, true).right());
        }
        CurrentTheme::instance().show(true);
    }

    // Bars given no colours take the status bar's from the colour tables.
    void barsWithoutColoursTakeTheStatusBars()
    {
        for (bool dark : {true, false}) {
            CurrentTheme::instance().show(dark);
            SignalBarsWidget bars(SignalBarsShape::statusBar(), {});
            bars.setLevel(3);
            const QImage image = render(&bars);
            const SignalBarsShape shape = SignalBarsShape::statusBar();
            for (int i = 0; i < shape.count; ++i) {
                const QRectF bar =
                    SignalBarsWidget::barRect(QRectF(0, 0, shape.width(), 12), shape, i, false);
                const QColor pixel = image.pixelColor(int(bar.left()) + 1, image.height() - 1);
                const QColor expected =
                    i < 3 ? StatusBarColors::signalFill() : CurrentTheme::data().disabledColor;
                const int distance = qAbs(pixel.red() - expected.red()) +
                                     qAbs(pixel.green() - expected.green()) +
                                     qAbs(pixel.blue() - expected.blue());
                QVERIFY2(distance < 48, qPrintable(pixel.name() + QStringLiteral(" for ") + expected.name()));
            }
        }
        CurrentTheme::instance().show(true);
    }

    void arcsByLatency_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QList<bool>>("lit"); // outermost first
        QTest::addRow("n/a") << AccessServerModel::kNotMeasured << QList<bool>{false, false, false, false};
        QTest::addRow("under 1 ms") << 0 << QList<bool>{true, true, true, true};
        QTest::addRow("120 ms") << 120 << QList<bool>{true, true, true, true};
        QTest::addRow("350 ms") << 350 << QList<bool>{false, true, true, true};
        QTest::addRow("800 ms") << 800 << QList<bool>{false, false, false, true};
    }

    void arcsByLatency()
    {
        QFETCH(int, ms);
        QFETCH(QList<bool>, lit);
        const QColor background(0x50, 0x50, 0x59);
        const QColor active = StatusBarColors::compactSignalFill();
        // The 25 x 25 area, 2 pixels in, so the outer stroke is not cut off.
        QImage image(29, 29, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(2, 2);
        SignalArcPainter(background, active, AccessServerModel::signalLevel(ms))
            .paint(painter, QSizeF(25, 25));
        painter.end();
        // The top of arc k lies on the vertical centre line, radius (25 - 8k) / 2 above the centre.
        for (int arc = 0; arc < SignalArcPainter::kArcs; ++arc) {
            const double radius = (25 - 8.0 * arc) / 2;
            const QColor pixel = image.pixelColor(14, int(2 + 12.5 - radius));
            QVERIFY2(isLit(pixel, active, background) == lit.at(arc), qPrintable(QString::number(arc)));
        }
        // Nothing is drawn under the centre: the arcs are the upper quarters.
        QCOMPARE(image.pixelColor(14, 25).alpha(), 0);
        QCOMPARE(image.pixelColor(3, 14).alpha(), 0);
    }

    void connectionDots()
    {
        Environment env;
        ConnectionDotsWidget dots;
        dots.setState(ConnectedStatusCode::lost, true);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dots.dotColor(i), CurrentTheme::data().colorScheme.error);
        }
        dots.setState(ConnectedStatusCode::connected, false);
        QCOMPARE(dots.dotColor(0), StatusBarColors::serverDownDot());
        dots.setState(ConnectedStatusCode::connected, true);
        QCOMPARE(dots.dotColor(2), ZDColor::primaryGreenColor());
        const QImage image = render(&dots);
        QCOMPARE(image.size(), QSize(31, 9));
        QCOMPARE(image.pixelColor(4, 4), ZDColor::primaryGreenColor());
        QCOMPARE(image.pixelColor(10, 4).alpha(), 0); // the gap after the first dot

        // While reconnecting the bar runs a light over both rows of dots.
        auto *bar =
            new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                      env.connection, env.appState, [] { return std::optional<int>(0); });
        Frame frame(bar, true);
        QVERIFY(!bar->dotsAnimation());
        env.connection.setValue(ConnectedStatusCode::connecting);
        QVERIFY(bar->dotsAnimation());
        QCOMPARE(bar->dotsAnimation()->duration(), 450);
        for (const auto &[time, lit] : QList<std::pair<int, int>>{{0, 0}, {160, 1}, {310, 2}}) {
            bar->dotsAnimation()->setCurrentTime(time);
            for (ConnectionDotsWidget *row : {bar->tradingDots(), bar->quoteDots()}) {
                for (int i = 0; i < 3; ++i) {
                    QCOMPARE(row->dotColor(i) == StatusBarColors::runningDot(), i == lit);
                }
            }
        }
        // Lost: the error colour whatever the servers say; the light stops
        // (a running animation would tick every frame of an idle window).
        env.connection.setValue(ConnectedStatusCode::lost);
        QCOMPARE(bar->dotsAnimation()->state(), QAbstractAnimation::Stopped);
        env.session().setTradeServerConnected(true);
        QCOMPARE(bar->tradingDots()->dotColor(1), CurrentTheme::data().colorScheme.error);
        env.connection.setValue(ConnectedStatusCode::connected);
        env.session().setQuoteServerConnected(false);
        QCOMPARE(bar->quoteDots()->dotColor(1), StatusBarColors::serverDownDot());
        QCOMPARE(bar->tradingDots()->dotColor(1), ZDColor::primaryGreenColor());
        QCOMPARE(bar->dotsAnimation()->state(), QAbstractAnimation::Stopped);
        // Connecting again runs it again.
        env.connection.setValue(ConnectedStatusCode::connecting);
        QCOMPARE(bar->dotsAnimation()->state(), QAbstractAnimation::Running);
        env.connection.setValue(ConnectedStatusCode::connected);
        QCOMPARE(bar->dotsAnimation()->state(), QAbstractAnimation::Stopped);
    }

    void statusBarLatencyAndList()
    {
        Environment env;
        setRows(env, {{QStringLiteral("Simulator"), QStringLiteral("demo.zendra.test")},
                      {QStringLiteral("Access A"), QStringLiteral("a.zendra.test")}});
        auto *bar =
            new BottomStatusBarWidget(env.global, env.accountSettings, env.session(), env.events,
                                      env.connection, env.appState, [] { return std::optional<int>(0); });
        Frame frame(bar, true, QSize(1200, 800));
        const std::shared_ptr<AccessServerViewModel> prober = bar->prober();
        QCOMPARE(prober->accessServers().size(), 2);
        QCOMPARE(bar->latencyText(), QStringLiteral("n/a"));
        // Its texts (the account and host among them) are never markup.
        for (QLabel *label : bar->findChildren<QLabel *>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // The row in use is the white-label host's, named "default".
        prober->accessServers().first()->setMs(120);
        QCOMPARE(bar->latencyText(), QStringLiteral("120 ms"));
        QCOMPARE(bar->latencyLevel(), 5);
        prober->accessServers().first()->setMs(2500);
        QCOMPARE(bar->latencyText(), QStringLiteral("> 2,000 ms"));
        // A fast local link: measured, under a millisecond, full bars.
        prober->accessServers().first()->setMs(0);
        QCOMPARE(bar->latencyText(), QStringLiteral("<1 ms"));
        QCOMPARE(bar->latencyLevel(), 5);

        // A narrow window: the bar keeps its 1,300 and scrolls.
        QCOMPARE(bar->findChild<QWidget *>(QStringLiteral("statusBarContent"))->width(), 1300);

        click(bar->latencyIndicator());
        QVERIFY(bar->accessServersOverlay());
        QCOMPARE(prober->pingInterval, 3);
        auto *list = bar->accessServersOverlay()->findChild<AccessServerListWidget *>();
        QVERIFY(list);
        const QRect onWindow(list->mapTo(frame.navigator.get(), QPoint(0, 0)), list->size());
        QCOMPARE(onWindow.left(), 0);
        QCOMPARE(onWindow.bottom(), frame.navigator->height() - 40 - 1);
        QCOMPARE(list->rowLines().size(), 2);

        // Latency 0: a toast, and the list stays open.
        click(list->rowLines().at(1));
        Frame::settle();
        QCOMPARE(frame.toastTexts(), QStringList{QStringLiteral("Access point not available.")});
        QVERIFY(bar->accessServersOverlay());
        QVERIFY(!prober->isManualSwitch());

        // A measured row: the list closes and the prober switches.
        prober->accessServers().at(1)->setMs(80);
        click(list->rowLines().at(1));
        QVERIFY(!bar->accessServersOverlay());
        QCOMPARE(prober->pingInterval, 6);
        QVERIFY(prober->isManualSwitch());

        // Open, then a tap beside it: closed, nothing else.
        click(bar->latencyIndicator());
        QCOMPARE(prober->pingInterval, 3);
        click(bar->accessServersOverlay()->content(), QPointF(900, 100));
        QVERIFY(!bar->accessServersOverlay());
        QCOMPARE(prober->pingInterval, 6);
    }

    void desktopListRows()
    {
        Environment env;
        setRows(env, {{QStringLiteral("Tokyo"), QStringLiteral("t.zendra.test")},
                      {QStringLiteral("Simulator"), QStringLiteral("demo.zendra.test")}});
        const std::shared_ptr<AccessServerViewModel> prober = env.global.accessServerViewModel();
        QList<std::pair<QString, int>> chosen;
        AccessServerListWidget list(prober, [&chosen](const QString &ip, int ms) {
            chosen.append({ip, ms});
        });
        list.show();
        Frame::settle();
        QCOMPARE(list.rowLines().size(), 2);
        auto *tokyo = list.rowLines().at(0)->findChild<AccessServerRowView *>();
        auto *home = list.rowLines().at(1)->findChild<AccessServerRowView *>();
        QCOMPARE(tokyo->nameText(), QStringLiteral("Access Point Tokyo"));
        QCOMPARE(home->nameText(), QStringLiteral("Default"));
        QCOMPARE(tokyo->latencyText(), QStringLiteral("n/a"));
        QCOMPARE(tokyo->level(), 0);
        // The host in use is highlighted, the other is not.
        const QColor selected = CurrentTheme::data().colorScheme.onSecondaryContainer;
        QCOMPARE(list.rowLines().at(1)->currentBackground(), selected);
        QCOMPARE(list.rowLines().at(0)->currentBackground().alpha(), 0);
        // Each line follows its own latency.
        prober->accessServers().at(0)->setMs(350);
        QCOMPARE(tokyo->latencyText(), QStringLiteral("350 ms"));
        QCOMPARE(tokyo->level(), 3);
        // Choosing a line not measured still tells the caller.
        click(list.rowLines().at(1));
        QCOMPARE(chosen, (QList<std::pair<QString, int>>{
                             {QStringLiteral("demo.zendra.test"), AccessServerModel::kNotMeasured}}));
        // The panel is 255 wide inside a frame 3 in.
        QCOMPARE(list.width(), 261);

        // Right to left: bars and names at the right, the latency at the left.
        list.setLayoutDirection(Qt::RightToLeft);
        Frame::settle();
        QVERIFY(tokyo->barsRect().right() > tokyo->width() - 2);
        QVERIFY(tokyo->latencyRect().left() < 1);
        QVERIFY(list.rescanIcon()->isRightToLeft());
    }

    void rescanRunsOnceAtATime()
    {
        Environment env;
        env.session().userInfo().wlHost = m_sim->host();
        env.session().userInfo().hostUrl = m_sim->host();
        env.session().userInfo().token = QStringLiteral("trading-token");
        setRows(env, {{QStringLiteral("Simulator"), m_sim->host()}});
        AppClock::install(nullptr); // the reply comes over the network
        const std::shared_ptr<AccessServerViewModel> prober = env.global.accessServerViewModel();
        int reloads = 0;
        prober->addReloadListener(QStringLiteral("count"), [&reloads] { ++reloads; });

        AccessServerListWidget list(prober, {});
        list.show();
        QCOMPARE(list.rowLines().size(), 1);
        click(list.rescanLine());
        QVERIFY(prober->isReloading());
        QVERIFY(list.rescanIcon()->isTurning());
        // A second tap while the reload runs does nothing.
        click(list.rescanLine());
        QTRY_VERIFY(!prober->isReloading());
        QVERIFY(!list.rescanIcon()->isTurning());
        Frame::settle();
        QCOMPARE(reloads, 1);
        // The whole list is drawn again from the answer.
        QCOMPARE(list.rowLines().size(), 3);
        QCOMPARE(list.rowLines().at(1)->findChild<AccessServerRowView *>()->nameText(),
                 QStringLiteral("Access Point Access A"));

        // The small-screen list also refuses while the client cannot trade.
        bool canTrade = false;
        AccessServerListSheetWidget sheet(prober, {}, {}, [&canTrade] { return canTrade; });
        sheet.rescan();
        QVERIFY(!prober->isReloading());
        canTrade = true;
        sheet.rescan();
        QVERIFY(prober->isReloading());
        QVERIFY(sheet.rescanIcon()->isTurning());
        QTRY_VERIFY(!prober->isReloading());
        QCOMPARE(reloads, 2);
        prober->removeReloadListener(QStringLiteral("count"));
    }

    void connectionStateView()
    {
        Environment env;
        auto link = std::make_shared<FakeTradingLink>();
        setRows(env, {{QStringLiteral("Simulator"), QStringLiteral("demo.zendra.test")}});
        const std::shared_ptr<AccessServerViewModel> prober = env.global.accessServerViewModel();
        auto *view = new ZDSocketStateView(env.connection, prober, link);
        Frame frame(view);

        // Connected: arcs after the 10 start inset, 12 down.
        QCOMPARE(view->arcRect(), QRectF(10, 12, 25, 25));
        QCOMPARE(view->sizeHint(), QSize(10 + 25 + 15, 37));
        QCOMPARE(view->level(), 0);
        prober->accessServers().first()->setMs(350);
        QCOMPARE(view->level(), 3);

        // Connecting: the symbol turns, the other way round in right-to-left layout.
        env.connection.setValue(ConnectedStatusCode::connecting);
        QVERIFY(view->connectingImage()->isVisible());
        QVERIFY(view->connectingImage()->isTurning());
        QCOMPARE(view->connectingImage()->animation()->duration(), 1200);
        view->connectingImage()->animation()->setCurrentTime(300);
        QCOMPARE(view->connectingImage()->angle(), 90.0);
        view->setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(view->connectingImage()->angle(), 270.0);
        view->setLayoutDirection(Qt::LeftToRight);

        // Lost: the still symbol; a tap on it reconnects, a tap beside it opens the list.
        env.connection.setValue(ConnectedStatusCode::lost);
        QVERIFY(!view->connectingImage()->isTurning());
        click(view, view->connectingImage()->geometry().center());
        QCOMPARE(link->reconnects, 1);
        QVERIFY(!view->sheet());
        link->exists = false;
        click(view, view->connectingImage()->geometry().center());
        QCOMPARE(link->reconnects, 1);
        click(view, QPointF(2, 2));
        QVERIFY(view->sheet());
        QCOMPARE(prober->pingInterval, 3);

        // A host not measured in the sheet: a toast, the sheet stays.
        auto *sheet = view->sheet()->findChild<AccessServerListSheetWidget *>();
        QVERIFY(sheet);
        prober->accessServers().first()->setMs(AccessServerModel::kNotMeasured);
        click(sheet->rowLines().first());
        Frame::settle();
        QCOMPARE(frame.toastTexts(), QStringList{QStringLiteral("Access point not available.")});
        QVERIFY(view->sheet());
        // However the sheet goes, the short interval goes with it.
        click(view->sheet()->content(), QPointF(5, 5));
        Frame::settle();
        QVERIFY(!view->sheet());
        QCOMPARE(prober->pingInterval, 6);
    }
};

QTEST_MAIN(TestBarsSignals)
#include "tst_bars_signals.moc"
