/*
 * Lays hover zones and anchored menus over the window while a title-bar menu is open. Zone places
 * are computed from the layer's width, the layout direction and the account text's width, so
 * placeZones runs at construction and again after a resize or a direction change. Entering a zone
 * runs the action handed in for it.
 */
#include "business/main/ui/title_bar_menu_layer.h"

#include "ui_kit/widgets/rtl_geometry.h"

#include <QEvent>

TitleBarMenuLayer::TitleBarMenuLayer(std::function<void()> close,
                                     std::array<std::function<void()>, kZones> zoneActions,
                                     double accountsTextWidth, QWidget *parent)
    : AnchoredOverlayField(std::move(close), parent)
    , m_accountsTextWidth(accountsTextWidth)
{
    setObjectName(QStringLiteral("titleBarMenuLayer"));
    setMouseTracking(true);
    // The actions are matched to zones by position, so the array must follow the order of the Zone
    // enum.
    for (int i = 0; i < kZones; ++i) {
        m_zones[i] = new TitleBarHoverZone(std::move(zoneActions[i]), this);
        m_zones[i]->setObjectName(QStringLiteral("titleBarHoverZone%1").arg(i));
    }
    placeZones();
}

void TitleBarMenuLayer::addMenu(QWidget *menu, double top, double end)
{
    Anchor anchor;
    anchor.horizontal = Horizontal::end;
    anchor.horizontalOffset = end;
    anchor.vertical = Vertical::top;
    anchor.verticalOffset = top;
    addAnchored(menu, anchor);
    // Menus lie above the zones where they meet.
    menu->raise();
}

QWidget *TitleBarMenuLayer::zone(Zone which) const
{
    return m_zones[which];
}

double TitleBarMenuLayer::zoneEndOffset(Zone which) const
{
    // From the end: the gap, settings, lock, place order, account name.
    double offset = kRowEnd + kRowEndGap;
    // Settings starts at 144 + 12 = 156; each zone before it adds 32 + 8, giving lock 196, place
    // order 236 and account name 276. The account name's own width never enters, as it is the last
    // from the end.
    for (int zone = settings; zone > which; --zone) {
        offset += kButtonZoneWidth + kZoneGap;
    }
    return offset;
}

QRectF TitleBarMenuLayer::zoneRect(Zone which) const
{
    const double zoneWidth = which == accountName ? m_accountsTextWidth : kButtonZoneWidth;
    // Computed as for left to right: in a layer 1000 wide, settings starts at 1000 - 156 - 32 =
    // 812. The direction is applied afterwards.
    const double start = width() - zoneEndOffset(which) - zoneWidth;
    return RtlGeometry::rect(isRightToLeft(), width(), QRectF(start, 0, zoneWidth, kZoneHeight));
}

void TitleBarMenuLayer::placeZones()
{
    for (int i = 0; i < kZones; ++i) {
        m_zones[i]->setGeometry(zoneRect(Zone(i)).toRect());
    }
}

void TitleBarMenuLayer::resizeEvent(QResizeEvent *event)
{
    AnchoredOverlayField::resizeEvent(event);
    placeZones();
}

void TitleBarMenuLayer::changeEvent(QEvent *event)
{
    AnchoredOverlayField::changeEvent(event);
    // A direction change need not resize the layer, so resizeEvent alone would leave the zones on
    // the old side.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeZones();
    }
}

TitleBarHoverZone::TitleBarHoverZone(std::function<void()> onEnter, QWidget *parent)
    : QWidget(parent)
    , m_onEnter(std::move(onEnter))
{}

void TitleBarHoverZone::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_onEnter) {
        // The action may close the layer that holds this zone.
        const std::function<void()> onEnter = m_onEnter;
        onEnter();
    }
}
