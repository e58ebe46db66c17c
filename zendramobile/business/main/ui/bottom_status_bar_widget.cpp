/*
 * Draws the status bar and keeps its latency, connection dots, server time, account and city clock
 * current. One single-shot timer drives both clocks: initTime reads the offset and the city,
 * timerStart connects the tick and armClock sets the next one. The prober's rows feed the latency
 * part through followCurrentRow, and ping starts a new round when the last one reports back. The
 * time map and the server list open as overlays, and closing them undoes the state set on opening.
 * Listeners on outside objects share listenerKey, by which the destructor removes them.
 */
#include "business/main/ui/bottom_status_bar_widget.h"

#include "bridge/mds/business_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/connection/access_server_list_widget.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/connection/anchored_overlay_field.h"
#include "business/common/connection/signal_bars_widget.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/bottom_status_bar_view_model.h"
#include "business/main/server_clock.h"
#include "business/main/ui/connection_dots_widget.h"
#include "business/main/ui/time_map_widget.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "core/utils/time_utils.h"
#include "res/app_fonts.h"
#include "res/colors/status_bar_colors.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/tap_detector.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/rtl_geometry.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextOption>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace {

constexpr double kLatencyBoxMin = 74;
constexpr double kLatencyGap = 5;
constexpr double kArrowSize = 22;
constexpr qint64 kMinuteMs = 60'000;

// Milliseconds from a time to its next whole minute.
qint64 toNextMinute(qint64 msecsSinceEpoch)
{
    // The remainder takes the sign of the time, so one before 1970 is shifted up: -1000 counts as
    // 59000 into its minute and leaves 1000. The result runs from 1 to 60000; a time exactly on
    // the minute gives 60000 and not 0, so the timer never fires again at once.
    const qint64 into = msecsSinceEpoch % kMinuteMs;
    return kMinuteMs - (into < 0 ? into + kMinuteMs : into);
}

const QString kArrowDown = QStringLiteral("assets/images/desktop_images/trade_list_arrow_down.png");
const QString kArrowUp = QStringLiteral("assets/images/desktop_images/trade_list_arrow_up.png");

// The bar's texts: the large display role in "Roboto_Regular".
TextStyle barTextStyle()
{
    // Built from the current theme at each call, so a caller that paints with it needs no stored
    // style.
    return CurrentTheme::data()
        .textTheme.displayLarge.value_or(TextStyle())
        .withFontFamily(AppFonts::robotoRegular);
}

void styleLabel(QLabel *label)
{
    // The account and host come from the trader and the back office: never markup.
    label->setTextFormat(Qt::PlainText);
    // The label's own font and text colour are the fallback for what the theme's style leaves
    // open.
    const TextStyle style = barTextStyle();
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
}

// Texts of numbers, logins and hosts read left to right in every language.
QLabel *leftToRightLabel()
{
    auto *label = new QLabel;
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

// The latency of the access server in use, written left to right at the end
// of a box at least 74 wide, then its five bars.
class LatencyIndicator : public QWidget
{
public:
    LatencyIndicator(std::function<QString()> text, std::function<int()> level)
        : m_text(std::move(text))
        , m_level(std::move(level))
    {
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // The width depends on the text of the moment, so a changed latency must go through
        // refresh for the layout to ask again.
        return QSize(qCeil(boxWidth() + kLatencyGap + SignalBarsShape::statusBar().width()),
                     BottomStatusBarWidget::kHeight);
    }

    void refresh()
    {
        // A longer text can widen the box, so the layout is told as well; a repaint alone would
        // draw into the old width.
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool rtl = isRightToLeft();
        const TextStyle style = barTextStyle();
        painter.setFont(style.font(font()));
        painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
        const double box = boxWidth();
        // AlignAbsolute stops Qt from swapping left and right itself, so the side chosen here by
        // direction is the one used.
        QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight));
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(RtlGeometry::rect(this, QRectF(0, 0, box, height())), m_text(), option);

        const SignalBarsShape shape = SignalBarsShape::statusBar();
        const QRectF bars = RtlGeometry::rect(
            this, QRectF(box + kLatencyGap, (height() - shape.height()) / 2, shape.width(), shape.height()));
        SignalBarsWidget::paint(painter, bars, shape, m_level(), CurrentTheme::data().disabledColor,
                                StatusBarColors::signalFill(), rtl);
    }

private:
    double boxWidth() const
    {
        // A text 60 wide still gets a box of 74, which keeps the bars in place while short values
        // change; one 80 wide pushes them outwards.
        const QFontMetricsF metrics(barTextStyle().font(font()));
        return std::max(kLatencyBoxMin, metrics.horizontalAdvance(m_text()));
    }

    std::function<QString()> m_text;
    std::function<int()> m_level;
};

} // namespace

BottomStatusBarWidget::BottomStatusBarWidget(GlobalDataManager &global, SettingsDataManager &accountSettings,
                                             const Session &session, EventBus &events,
                                             const ConnectedStatusCode &connection, AppStateUtils &appState,
                                             ServerOffsetSource serverOffset, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_events(events)
    , m_settingsChanges(accountSettings.changes())
    , m_connection(connection)
    , m_appState(appState)
    , m_serverOffset(serverOffset ? std::move(serverOffset)
                                  : ServerOffsetSource([] { return std::optional<int>(); }))
    , m_prober(global.accessServerViewModel())
    , m_viewModel(new BottomStatusBarViewModel(global, accountSettings, this))
    , m_clockTimer(new AppTimer(this))
{
    setObjectName(QStringLiteral("bottomStatusBar"));
    setFixedHeight(kHeight);
    onBuild();
    // Has to come before the calls below, which fill the labels, the dots and the arrow it
    // creates.
    buildContent();

    initTime();
    const QString key = listenerKey();
    m_events.on<ServerInfo>(key, this, [this](const ServerInfo &) {
        // Dropped before initTime, because displayTimeZone prefers a kept label and would go on
        // showing the zone of the earlier offset.
        m_zoneLabel.reset();
        initTime();
    });
    m_settingsChanges.on<QString>(key, this, [this](const QString &event) {
        if (event == SettingsEvent::settingsTimeZoneChanged) {
            initTime();
        }
    });
    m_appState.addOnActiveListener(
        [self = QPointer<BottomStatusBarWidget>(this)](int) {
            if (self) {
                self->initServerDateTime();
                self->updateData();
            }
        },
        key);
    UIUtils::showNoticesOf(m_prober.get());
    if (m_prober) {
        // The prober is shared and may outlive the bar, hence the guarded pointer.
        m_prober->addReloadListener(key, [self = QPointer<BottomStatusBarWidget>(this)] {
            if (self) {
                self->followCurrentRow();
            }
        });
    }
    connect(&m_connection, &ConnectedStatusCode::valueChanged, this, &BottomStatusBarWidget::updateDots);
    connect(&m_session, &Session::quoteServerConnectedChanged, this, &BottomStatusBarWidget::updateDots);
    connect(&m_session, &Session::tradeServerConnectedChanged, this, &BottomStatusBarWidget::updateDots);
    connect(m_viewModel, &BottomStatusBarViewModel::isMapShownChanged, this,
            [this] { m_arrow->setPath(mapArrowPath()); });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        onBuild();
        restyle();
    });
    connect(&Message::instance(), &Message::languageChanged, this, &BottomStatusBarWidget::retext);
    followCurrentRow();
    updateDots();
    m_viewState.initState();
    ping();
}

BottomStatusBarWidget::~BottomStatusBarWidget()
{
    m_clockTimer->stop();
    if (m_dotsAnimation) {
        m_dotsAnimation->stop();
    }
    const QString key = listenerKey();
    m_events.off(key);
    m_settingsChanges.off(key);
    // The overlays close while the bar's child widgets still exist: resetting the map flag can
    // reach the arrow through isMapShownChanged.
    hideTimeMap();
    hideAccessServers();
    m_viewModel->clear();
    m_appState.removeOnActiveListener(key);
    if (m_prober) {
        m_prober->removeReloadListener(key);
    }
    m_viewState.dispose();
}

QString BottomStatusBarWidget::listenerKey() const
{
    // The address tells apart bars that share a bus, and the destructor gets the same key again.
    return QString::number(quintptr(this));
}

void BottomStatusBarWidget::onBuild()
{
    m_viewState.build();
}

// ---- layout ---------------------------------------------------------------------

void BottomStatusBarWidget::buildContent()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A holder of the bar's parts, not a Tab stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content grows with the window, but its minimum width holds, so a narrower window scrolls
    // it instead of squeezing the parts.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The wheel scrolls the bar sideways, there being nothing to scroll up or down.
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("statusBarContent"));
    m_content->setAutoFillBackground(false);
    m_content->setMinimumWidth(kMinContentWidth);
    m_content->setFixedHeight(kHeight);
    m_row = new QHBoxLayout(m_content);
    m_row->setSpacing(0);

    // The indicator keeps no value of its own; it asks these two callables whenever it measures or
    // paints.
    auto *latency = new LatencyIndicator([this] { return latencyText(); }, [this] { return latencyLevel(); });
    m_latency = latency;
    TapDetector::attach(m_latency, [this] {
        // A tap on the latency toggles the server list, whereas the arrow's tap further down only
        // opens the map.
        if (m_accessServersOverlay) {
            hideAccessServers();
        } else {
            showAccessServers();
        }
    });
    m_tradeTitle = new QLabel;
    m_quoteTitle = new QLabel;
    m_serverTitle = new QLabel;
    m_serverTime = leftToRightLabel();
    m_account = leftToRightLabel();
    m_clockDate = new QLabel;
    m_clockTime = leftToRightLabel();
    m_tradingDots = new ConnectionDotsWidget;
    m_quoteDots = new ConnectionDotsWidget;
    CustomWlImageArgs arrowArgs;
    arrowArgs.path = mapArrowPath();
    arrowArgs.width = kArrowSize;
    arrowArgs.height = kArrowSize;
    arrowArgs.color = StatusBarColors::mapArrowTint();
    m_arrow = new CustomWlImage(arrowArgs);
    m_arrow->setObjectName(QStringLiteral("timeMapArrow"));
    m_arrow->setCursor(Qt::PointingHandCursor);
    TapDetector::attach(m_arrow, [this] { showTimeMap(); });

    // Adding a widget to the row makes m_content its parent, which then owns it; until then the
    // widgets have none.
    m_row->addWidget(m_latency);
    m_row->addSpacing(24);
    m_row->addWidget(m_tradeTitle);
    m_row->addSpacing(5);
    m_row->addWidget(m_tradingDots);
    m_row->addSpacing(24);
    m_row->addWidget(m_quoteTitle);
    m_row->addSpacing(5);
    m_row->addWidget(m_quoteDots);
    m_row->addSpacing(40);
    m_row->addWidget(m_serverTitle);
    m_row->addWidget(m_serverTime);
    // The three groups share the free space between them.
    m_row->addStretch(1);
    m_row->addWidget(m_account);
    m_row->addStretch(1);
    m_row->addWidget(m_clockDate);
    m_row->addSpacing(32);
    m_row->addWidget(m_clockTime);
    m_row->addSpacing(40);
    m_row->addWidget(m_arrow);

    m_scroll->setWidget(m_content);
    // These three need the row and all the labels in place. The times stay provisional until the
    // constructor runs initTime.
    applyInsets();
    restyle();
    retext();
}

void BottomStatusBarWidget::applyInsets()
{
    // Box layouts mirror their items but not their margins.
    const bool rtl = isRightToLeft();
    m_row->setContentsMargins(qRound(rtl ? kEndInset : kStartInset), 0, qRound(rtl ? kStartInset : kEndInset),
                              0);
}

void BottomStatusBarWidget::restyle()
{
    for (QLabel *label :
         {m_tradeTitle, m_quoteTitle, m_serverTitle, m_serverTime, m_account, m_clockDate, m_clockTime}) {
        styleLabel(label);
    }
    m_arrow->setColor(StatusBarColors::mapArrowTint());
    // The latency part reads the theme while it paints, so unlike the labels it has no style to
    // set again.
    m_latency->update();
    update();
}

void BottomStatusBarWidget::retext()
{
    m_tradeTitle->setText(Message::text(QStringLiteral("bottom_status_trade_title")));
    m_quoteTitle->setText(Message::text(QStringLiteral("bottom_status_quote_title")));
    m_serverTitle->setText(Message::text(QStringLiteral("bottom_status_server_time")));
    m_account->setText(accountText());
    // The weekday in the date is translated too, so the clocks are written anew and not just the
    // titles.
    updateData();
}

QSize BottomStatusBarWidget::sizeHint() const
{
    return QSize(kMinContentWidth, kHeight);
}

void BottomStatusBarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().colorScheme.tertiaryContainer);
}

void BottomStatusBarWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The direction can change before buildContent has made the row, hence the check on m_row.
    if (event->type() == QEvent::LayoutDirectionChange && m_row) {
        applyInsets();
        // The gap beside the server time is part of its text and has to move to the other side.
        updateData();
    }
}

bool BottomStatusBarWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // A sideways movement wins over an up-and-down one. A usual wheel notch of 120 moves the
        // bar by 60 pixels, and the scroll bar clamps the value at its ends.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - step / 2);
        // Taken here, so the scroll area does not handle the same wheel event a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- texts ------------------------------------------------------------------------

QString BottomStatusBarWidget::accountText() const
{
    const UserInfo &user = m_session.userInfo();
    return user.defaultAccount + QLatin1Char('@') + user.wlHost;
}

QString BottomStatusBarWidget::latencyText() const
{
    // Without a current row the latency reads as not measured, here and in latencyLevel, so text
    // and bars agree.
    return AccessServerModel::displayMS(m_currentRow ? m_currentRow->ms() : AccessServerModel::kNotMeasured);
}

int BottomStatusBarWidget::latencyLevel() const
{
    return AccessServerModel::signalLevel(m_currentRow ? m_currentRow->ms()
                                                       : AccessServerModel::kNotMeasured);
}

QString BottomStatusBarWidget::zoneLabelText() const
{
    // Reads the kept label but does not fill it, which is left to displayTimeZone.
    return m_zoneLabel.value_or(ServerClock::zoneLabel(m_offset, TimeUtils::isDst()));
}

QString BottomStatusBarWidget::mapArrowPath() const
{
    return m_viewModel->isMapShown() ? kArrowDown : kArrowUp;
}

void BottomStatusBarWidget::followCurrentRow()
{
    if (m_prober) {
        // Any row's answer may be the one in use after a switch of host.
        for (const std::shared_ptr<AccessServerModel> &row : m_prober->accessServers()) {
            // This method runs again at each msChanged, so without the unique connection every
            // pass would add another call per change.
            connect(row.get(), &AccessServerModel::msChanged, this, &BottomStatusBarWidget::followCurrentRow,
                    Qt::UniqueConnection);
        }
    }
    // Chosen again on every pass, since the access server in use may be another one by now; null
    // without a prober.
    m_currentRow = m_prober ? m_prober->currentAccessServer() : nullptr;
    // The cast holds because buildContent puts nothing but a LatencyIndicator into m_latency.
    static_cast<LatencyIndicator *>(m_latency)->refresh();
}

// ---- clocks -----------------------------------------------------------------------

void BottomStatusBarWidget::initServerDateTime()
{
    // The offset is bounded before it is kept, so the time and the label both work from the
    // checked value.
    m_offset = ServerClock::checkedOffset(m_serverOffset());
    m_serverDateTime = ServerClock::serverDateTime(AppClock::current().currentDateTimeUtc(), m_offset);
}

void BottomStatusBarWidget::initTime()
{
    // The offset and the city are read before updateData writes them, and the timer comes last
    // because its wait is worked out from the new server time.
    initServerDateTime();
    m_timeModel = m_viewModel->getTimeModel();
    updateData();
    timerStart();
}

void BottomStatusBarWidget::timerStart()
{
    m_clockTimer->stop();
    // initTime can run many times. Without this each run would leave one more handler on the
    // timer, and a single tick would then move the server time forward several times.
    disconnect(m_clockTimer, &AppTimer::timeout, this, nullptr);
    m_clockTimer->setSingleShot(true);
    connect(m_clockTimer, &AppTimer::timeout, this, [this] {
        // The server clock moves by the time the tick waited, on the clock
        // that never jumps.
        const qint64 now = AppClock::current().monotonicMSecs();
        if (m_serverDateTime) {
            m_serverDateTime = m_serverDateTime->addMSecs(now - m_clockArmedAt);
        }
        updateData();
        // Follows the advance above because it also records a new starting point; otherwise the
        // next tick would add the same stretch of time again.
        armClock();
    });
    armClock();
}

void BottomStatusBarWidget::armClock()
{
    // Both clocks show minutes: the tick comes when either of them turns to
    // the next one, so an idle bar wakes once a minute and not every second.
    qint64 wait = toNextMinute(AppClock::current().currentMSecsSinceEpoch());
    if (m_serverDateTime) {
        // With the system clock 20 seconds into its minute and the server clock 50 seconds in, the
        // waits are 40000 and 10000, and the timer takes 10000. The two part ways when the system
        // clock is set anew while the server time runs on.
        wait = std::min(wait, toNextMinute(m_serverDateTime->toMSecsSinceEpoch()));
    }
    m_clockArmedAt = AppClock::current().monotonicMSecs();
    m_clockTimer->start(int(wait));
}

void BottomStatusBarWidget::updateData()
{
    // The server time is a UTC date-time whose fields already include the offset, so it is
    // formatted as UTC; a conversion to local time would shift it once more.
    m_serverTimeText = m_serverDateTime
                           ? TimeUtils::getFormatDate(m_serverDateTime->toUTC(), QStringLiteral("HH:mm"))
                           : QString();
    const QString clock = m_serverTimeText + QLatin1Char(' ') + displayTimeZone();
    // The gap after the title lies on the title's side in either direction.
    const QString gap = QStringLiteral("  ");
    m_serverTime->setText(isRightToLeft() ? clock + gap : gap + clock);
    reloadRightTimeStr();
}

QString BottomStatusBarWidget::displayTimeZone()
{
    if (m_zoneLabel) {
        return *m_zoneLabel;
    }
    const QString label = ServerClock::zoneLabel(m_offset, TimeUtils::isDst());
    // An offset of 480 gives "UTC+8", which is kept until the next ServerInfo. "EST" and the empty
    // label are worked out at every call, so the first follows summer time and the second gives
    // way once an offset is known.
    if (ServerClock::isLabelFixed(m_offset)) {
        m_zoneLabel = label;
    }
    return label;
}

void BottomStatusBarWidget::reloadRightTimeStr()
{
    // Without a city both texts are emptied, so no earlier city's time stays on screen.
    if (!m_timeModel) {
        m_clockDateText.clear();
        m_clockTimeText.clear();
    } else {
        const QDateTime local =
            TimeUtils::getLocalDateTime(AppClock::current().currentDateTimeUtc(), m_timeModel->timeZone);
        // Qt counts the days from Monday as 1 to Sunday as 7, and the keys are looked up by that
        // number as text. A day without a key leaves the weekday blank.
        const QString weekdayKey =
            m_viewModel->weekdayKeys().value(NumberFormat::integer(local.date().dayOfWeek()));
        const QString weekday = weekdayKey.isEmpty() ? QString() : Message::text(weekdayKey);
        m_clockDateText =
            weekday + QStringLiteral(", ") + TimeUtils::getFormatDate(local, QStringLiteral("yyyy/MM/dd"));
        m_clockTimeText = TimeUtils::getFormatDate(local, QStringLiteral("HH:mm")) + QLatin1Char(' ') +
                          m_timeModel->timeZoneShort;
    }
    m_clockDate->setText(m_clockDateText);
    m_clockTime->setText(m_clockTimeText);
}

// ---- connection dots ------------------------------------------------------------------

void BottomStatusBarWidget::updateDots()
{
    const int code = m_connection.value();
    const Session &session = m_session;
    // Both rows of dots share the connection code and differ only in the flag of their own server.
    m_tradingDots->setState(code, session.tradeServerConnected());
    m_quoteDots->setState(code, session.quoteServerConnected());
    if (code == ConnectedStatusCode::connecting) {
        startAnimationController();
    } else if (m_dotsAnimation) {
        // The light runs only while connecting: a running animation ticks every frame.
        m_dotsAnimation->stop();
    }
}

void BottomStatusBarWidget::startAnimationController()
{
    // The animation is made once and then reused. While it runs it is left alone, so another
    // change during connecting does not throw the light back to the start.
    if (m_dotsAnimation) {
        if (m_dotsAnimation->state() != QAbstractAnimation::Running) {
            m_dotsAnimation->start();
        }
        return;
    }
    m_dotsAnimation = new QVariantAnimation(this);
    m_dotsAnimation->setStartValue(0.0);
    // The start and end are doubles so that the values in between come as fractions; one cycle
    // runs through all the dots.
    m_dotsAnimation->setEndValue(double(ConnectionDotsWidget::kDots));
    m_dotsAnimation->setDuration(kDotsCycleMs);
    // Repeats without end, which leaves stopping it to updateDots and the destructor.
    m_dotsAnimation->setLoopCount(-1);
    connect(m_dotsAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_tradingDots->setRunningValue(value.toDouble());
        m_quoteDots->setRunningValue(value.toDouble());
    });
    m_dotsAnimation->start();
}

// ---- prober -------------------------------------------------------------------------

void BottomStatusBarWidget::ping()
{
    // The chain of rounds ends here when there is no prober or nothing to measure.
    if (!m_prober || m_prober->accessServers().isEmpty()) {
        return;
    }
    // Each round starts from the callback of the one before and reads the list again, so reloaded
    // rows join at the next round. The guarded pointer ends the chain once the bar is gone.
    m_prober->ping(m_prober->accessServers(), [self = QPointer<BottomStatusBarWidget>(this)] {
        if (self) {
            self->ping();
        }
    });
}

// ---- overlays -----------------------------------------------------------------------

void BottomStatusBarWidget::showTimeMap()
{
    if (m_timeMapOverlay) {
        return;
    }
    auto *field = new AnchoredOverlayField([self = QPointer<BottomStatusBarWidget>(this)] {
        if (self) {
            self->hideTimeMap();
        }
    });
    auto *map = new TimeMapWidget(m_timeModel,
                                  [self = QPointer<BottomStatusBarWidget>(this)](const TimeMapModel &city) {
                                      if (self) {
                                          self->chooseCity(city);
                                      }
                                  });
    AnchoredOverlayField::Anchor anchor;
    anchor.horizontal = AnchoredOverlayField::Horizontal::end;
    anchor.vertical = AnchoredOverlayField::Vertical::bottom;
    anchor.verticalOffset = kOverlayBottom;
    field->addAnchored(map, anchor);
    m_timeMapOverlay = OverlayLayer::open(this, field);
    // If no layer opened, the map flag stays unset and the arrow keeps its look.
    if (!m_timeMapOverlay) {
        return;
    }
    m_timeMapOverlay->setObjectName(QStringLiteral("timeMapOverlay"));
    // Also covers a layer that closes by another way than hideTimeMap, so the arrow turns back in
    // that case too.
    connect(m_timeMapOverlay, &OverlayLayer::closed, this, [this] { m_viewModel->setIsMapShown(false); });
    m_viewModel->setIsMapShown(true);
}

void BottomStatusBarWidget::hideTimeMap()
{
    if (OverlayLayer *layer = m_timeMapOverlay) {
        // Cleared before the close, so code that runs during the closing finds no overlay and does
        // not close it a second time.
        m_timeMapOverlay = nullptr;
        layer->close();
    }
    m_viewModel->setIsMapShown(false);
}

void BottomStatusBarWidget::chooseCity(const TimeMapModel &city)
{
    // Set first, because reloadRightTimeStr reads the city from here. The timer can stay as armed:
    // zones differ by whole minutes, so the next minute begins at the same moment.
    m_timeModel = city;
    m_viewModel->saveTimeModel(city);
    reloadRightTimeStr();
}

void BottomStatusBarWidget::showAccessServers()
{
    // Without a prober there are no servers to list, so a tap on the latency opens nothing.
    if (m_accessServersOverlay || !m_prober) {
        return;
    }
    auto *field = new AnchoredOverlayField([self = QPointer<BottomStatusBarWidget>(this)] {
        if (self) {
            self->hideAccessServers();
        }
    });
    auto *list = new AccessServerListWidget(
        m_prober, [self = QPointer<BottomStatusBarWidget>(this)](const QString &ip, int ms) {
            if (self) {
                self->chooseAccessServer(ip, ms);
            }
        });
    AnchoredOverlayField::Anchor anchor;
    anchor.horizontal = AnchoredOverlayField::Horizontal::start;
    anchor.vertical = AnchoredOverlayField::Vertical::bottom;
    anchor.verticalOffset = kOverlayBottom;
    field->addAnchored(list, anchor);
    m_accessServersOverlay = OverlayLayer::open(this, field);
    if (!m_accessServersOverlay) {
        return;
    }
    m_accessServersOverlay->setObjectName(QStringLiteral("accessServersOverlay"));
    // Set only once the layer is open, since its closing is what restores the usual interval.
    m_prober->pingInterval = AccessServerViewModel::kPingIntervalListOpenSeconds;
    // A weak pointer, so this connection does not keep the prober alive for as long as the layer
    // exists.
    connect(m_accessServersOverlay, &OverlayLayer::closed, this, [weak = std::weak_ptr(m_prober)] {
        if (const auto prober = weak.lock()) {
            prober->pingInterval = AccessServerViewModel::kPingIntervalSeconds;
        }
    });
}

void BottomStatusBarWidget::hideAccessServers()
{
    if (OverlayLayer *layer = m_accessServersOverlay) {
        m_accessServersOverlay = nullptr;
        layer->close();
    }
    // Restored here even if no layer was open, so the usual interval holds after every call.
    if (m_prober) {
        m_prober->pingInterval = AccessServerViewModel::kPingIntervalSeconds;
    }
}

void BottomStatusBarWidget::chooseAccessServer(const QString &ip, int ms)
{
    // A negative latency marks a server that cannot be chosen: the list stays open for another
    // choice. Zero still counts as reachable.
    if (ms < 0) {
        UIUtils::showToast(QStringLiteral("access point not available."));
        return;
    }
    // Closed before the switch, so the usual ping interval is back by the time the host changes.
    hideAccessServers();
    if (m_prober) {
        m_prober->switchIP(ip, {});
    }
}
