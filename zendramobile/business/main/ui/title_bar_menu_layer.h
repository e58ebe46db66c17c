#pragma once

#include "business/common/connection/anchored_overlay_field.h"

#include <QList>

#include <array>
#include <functional>

class TitleBarHoverZone;

// The hover-catcher layer of an open title-bar menu: a transparent field
// over the window whose click (off the menu) runs the menu's close action,
// with a row of four hover zones in its top end corner that lie over the
// bar's account name, place-order button, lock and settings button. Entering
// a zone runs its action, so moving the pointer from one menu's button to
// another closes the open menu, and the button beneath opens its own once
// the layer is gone. Menus float on it at fixed distances from the window's
// top and end edges.
class TitleBarMenuLayer : public AnchoredOverlayField
{
    Q_OBJECT
public:
    enum Zone { accountName, placeOrder, lock, settings };
    static constexpr int kZones = 4;
    static constexpr double kZoneHeight = 40;
    static constexpr double kButtonZoneWidth = 32;
    static constexpr double kZoneGap = 8;
    // The row ends this far from the window's end edge, after a gap of 12.
    static constexpr double kRowEnd = 144;
    static constexpr double kRowEndGap = 12;

    TitleBarMenuLayer(std::function<void()> close, std::array<std::function<void()>, kZones> zoneActions,
                      double accountsTextWidth, QWidget *parent = nullptr);

    // Adds a menu with its top `top` below the window's top and its end edge
    // `end` from the window's end edge.
    void addMenu(QWidget *menu, double top, double end);

    QWidget *zone(Zone which) const;
    // Zone i's place, physical; distances from the end edge as documented.
    QRectF zoneRect(Zone which) const;
    // How far zone i's end edge lies from the window's end edge.
    double zoneEndOffset(Zone which) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeZones();

    std::array<TitleBarHoverZone *, kZones> m_zones{};
    double m_accountsTextWidth = 0;
};

// One hover zone: transparent, it runs its action when the pointer enters
// and leaves clicks to the layer beneath it.
class TitleBarHoverZone : public QWidget
{
    Q_OBJECT
public:
    TitleBarHoverZone(std::function<void()> onEnter, QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;

private:
    std::function<void()> m_onEnter;
};
