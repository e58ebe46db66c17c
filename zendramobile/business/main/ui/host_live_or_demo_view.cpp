/*
 * Paints a small framed text whose wording and colours all derive from one cached flag. The flag
 * is read from the session at construction and again whenever account information arrives on the
 * bus; a repaint follows only if it has changed. A theme change repaints without touching the
 * flag, since the colours are looked up during painting.
 */
#include "business/main/ui/host_live_or_demo_view.h"

#include "bridge/mds/business_event_bus.h"
#include "core/storage/session.h"
#include "res/colors/title_bar_colors.h"
#include "res/current_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

HostLiveOrDemoView::HostLiveOrDemoView(const Session &session, EventBus &events, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_events(events)
    , m_isLive(session.userInfo().hostType)
{
    setObjectName(QStringLiteral("hostLiveOrDemo"));
    setFixedSize(sizeHint());
    // The event serves only as a trigger: its payload is ignored and the flag is read from the
    // session, which must therefore be up to date before the event fires.
    m_events.on<AccountInfoPtr>(listenerKey(), this, [this](const AccountInfoPtr &) { followLiveFlag(); });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

HostLiveOrDemoView::~HostLiveOrDemoView()
{
    m_events.off(listenerKey());
}

QString HostLiveOrDemoView::listenerKey() const
{
    // The address gives each living badge its own key, so the destructor's off() names this
    // badge's listener and not that of another badge on the same bus.
    return QStringLiteral("hostLiveOrDemo") + QString::number(quintptr(this));
}

void HostLiveOrDemoView::followLiveFlag()
{
    const bool live = m_session.userInfo().hostType;
    if (live == m_isLive) {
        return;
    }
    m_isLive = live;
    update();
}

QString HostLiveOrDemoView::text() const
{
    return m_isLive ? QStringLiteral("Live") : QStringLiteral("Demo");
}

QColor HostLiveOrDemoView::borderColor() const
{
    return m_isLive ? TitleBarColors::liveBadge() : TitleBarColors::demoBadgeBorder();
}

QColor HostLiveOrDemoView::textColor() const
{
    return m_isLive ? TitleBarColors::liveBadge() : TitleBarColors::demoBadgeText();
}

QSize HostLiveOrDemoView::sizeHint() const
{
    return QSize(qCeil(kWidth), qCeil(kHeight));
}

void HostLiveOrDemoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-wide pen inside the widget: at 52 x 18 the path runs from
    // 0.5 to 51.5 and from 0.5 to 17.5, so the frame isn't cut at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const TextStyle style = CurrentTheme::data()
                                .textTheme.labelSmall.value_or(TextStyle())
                                .withColor(textColor())
                                .withHeight(1.0);
    painter.setFont(style.font(font()));
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
