#pragma once

#include "business/main/time_map_model.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/view_state.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AccessServerModel;
class AccessServerViewModel;
class AppStateUtils;
class AppTimer;
class BottomStatusBarViewModel;
class ConnectedStatusCode;
class ConnectionDotsWidget;
class EventBus;
class GlobalDataManager;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class Session;
class SettingsDataManager;

// The 40-pixel bar along the bottom of the main window. From the start edge:
// the latency of the access server in use with its bars (a tap opens or
// closes the access-server list), the trading and the quote connection as
// three dots each, the server clock with its zone label; in the middle the
// signed-in login and host; at the end the chosen world clock's date and time
// and the arrow that opens the world map. It is at least 1,300 wide and
// scrolls sideways in a narrower window. While shown it keeps the
// access-server prober sweeping.
class BottomStatusBarWidget : public QWidget
{
    Q_OBJECT
public:
    using ServerOffsetSource = std::function<std::optional<int>()>;

    static constexpr int kHeight = 40;
    static constexpr int kMinContentWidth = 1300;
    static constexpr double kStartInset = 16;
    static constexpr double kEndInset = 50;
    static constexpr int kDotsCycleMs = 450;
    // The map and the access-server list stand this far above the window's bottom.
    static constexpr double kOverlayBottom = 40;

    // global, accountSettings (the zone kept), session (the signed-in login
    // and the servers' connections) and events (the trading server's bus,
    // whose server information resets the zone): the session's, which
    // outlive the bar; connection: the state of the trading connection the
    // dots show, which outlives it; appState: tells of the returns from the
    // background, and outlives it. serverOffset: the
    // trading server's offset in minutes, none while no client exists (the
    // main window asks ServerClock::currentServerOffset of the session's
    // business manager); when not given, there is never a client.
    BottomStatusBarWidget(GlobalDataManager &global, SettingsDataManager &accountSettings,
                          const Session &session, EventBus &events, const ConnectedStatusCode &connection,
                          AppStateUtils &appState, ServerOffsetSource serverOffset,
                          QWidget *parent = nullptr);
    ~BottomStatusBarWidget() override;

    // What the bar shows now.
    QString serverTimeText() const { return m_serverTimeText; }
    QString zoneLabelText() const;
    QString clockDateText() const { return m_clockDateText; }
    QString clockTimeText() const { return m_clockTimeText; }
    QString latencyText() const;
    int latencyLevel() const;
    QString accountText() const;
    std::optional<TimeMapModel> timeModel() const { return m_timeModel; }

    ConnectionDotsWidget *tradingDots() const { return m_tradingDots; }
    ConnectionDotsWidget *quoteDots() const { return m_quoteDots; }
    QWidget *latencyIndicator() const { return m_latency; }
    QWidget *mapArrow() const { return m_arrow; }
    QString mapArrowPath() const;
    // The running light of the dots; none until the connection first reconnects.
    QVariantAnimation *dotsAnimation() const { return m_dotsAnimation; }
    // The clocks' tick: armed for the next change of minute.
    AppTimer *clockTimer() const { return m_clockTimer; }
    BottomStatusBarViewModel *viewModel() const { return m_viewModel; }
    const std::shared_ptr<AccessServerViewModel> &prober() const { return m_prober; }

    OverlayLayer *timeMapOverlay() const { return m_timeMapOverlay; }
    OverlayLayer *accessServersOverlay() const { return m_accessServersOverlay; }
    void showTimeMap();
    void hideTimeMap();
    void showAccessServers();
    void hideAccessServers();
    // A city chosen on the map.
    void chooseCity(const TimeMapModel &city);
    // A line chosen in the access-server list.
    void chooseAccessServer(const QString &ip, int ms);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onBuild();

private:
    void buildContent();
    void restyle();
    void retext();
    void applyInsets();
    void updateDots();
    void followCurrentRow();

    void initServerDateTime();
    void initTime();
    void timerStart();
    void armClock();
    void updateData();
    QString displayTimeZone();
    void reloadRightTimeStr();
    void startAnimationController();
    void ping();
    QString listenerKey() const;

    const Session &m_session;
    // The trading server's bus, whose server information resets the zone.
    EventBus &m_events;
    // The account preferences' bus, where a changed time zone is announced.
    EventBus &m_settingsChanges;
    const ConnectedStatusCode &m_connection;
    AppStateUtils &m_appState;
    ServerOffsetSource m_serverOffset;
    std::shared_ptr<AccessServerViewModel> m_prober;
    std::shared_ptr<AccessServerModel> m_currentRow;
    BottomStatusBarViewModel *m_viewModel = nullptr;

    AppTimer *m_clockTimer = nullptr;
    qint64 m_clockArmedAt = 0;
    std::optional<QDateTime> m_serverDateTime;
    std::optional<int> m_offset;
    std::optional<QString> m_zoneLabel;
    std::optional<TimeMapModel> m_timeModel;
    QString m_serverTimeText;
    QString m_clockDateText;
    QString m_clockTimeText;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_latency = nullptr;
    QLabel *m_tradeTitle = nullptr;
    QLabel *m_quoteTitle = nullptr;
    QLabel *m_serverTitle = nullptr;
    QLabel *m_serverTime = nullptr;
    QLabel *m_account = nullptr;
    QLabel *m_clockDate = nullptr;
    QLabel *m_clockTime = nullptr;
    CustomWlImage *m_arrow = nullptr;
    ConnectionDotsWidget *m_tradingDots = nullptr;
    ConnectionDotsWidget *m_quoteDots = nullptr;
    QVariantAnimation *m_dotsAnimation = nullptr;

    QPointer<OverlayLayer> m_timeMapOverlay;
    QPointer<OverlayLayer> m_accessServersOverlay;

private:
    ViewState m_viewState{this};
};
