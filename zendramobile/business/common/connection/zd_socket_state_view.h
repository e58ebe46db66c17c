#pragma once

#include "ui_kit/widgets/overlay_layer.h"
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AccessServerModel;
class AccessServerViewModel;
class ConnectedStatusCode;
class TradingClientLink;
class TurningImageWidget;

// The small connection indicator at the end of the compact pages' title
// rows. Connected (code 0): signal arcs for the latency of the access server
// in use. Connecting (code 2): the connecting symbol turning, one turn per
// 1,200 ms (the other way round in right-to-left layouts). Lost (code 1): the
// same symbol standing still; a tap on it asks the trading connection to
// reconnect (through the TradingClientLink it is handed). A tap anywhere else
// on the view opens the access-server list in a bottom sheet, whose Rescan
// runs only while that link says the connection can take commands.
class ZDSocketStateView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kStartInset = 10;
    static constexpr double kEndInset = 15;
    static constexpr double kArcTop = 12;
    static constexpr double kArcSize = 25;
    static constexpr int kTurnMs = 1200;

    // Shows `connection`, which outlives the view, and the access servers of
    // `prober` (the window's shared one; none: no list). A tap reconnects
    // through `client` (the session's; none: no reconnection, no rescan).
    // noEndInset: no inset at the end (every use in the program leaves it off).
    ZDSocketStateView(const ConnectedStatusCode &connection, std::shared_ptr<AccessServerViewModel> prober,
                      std::shared_ptr<TradingClientLink> client, bool noEndInset = false,
                      QWidget *parent = nullptr);
    ~ZDSocketStateView() override;

    int code() const { return m_code; }
    // The signal level the arcs show now.
    int level() const;
    TurningImageWidget *connectingImage() const { return m_connecting; }
    // Where the arcs are painted (code 0), physical.
    QRectF arcRect() const;
    // The open sheet, nullptr while none is.
    OverlayLayer *sheet() const { return m_sheet; }

    void showAccessServerList();
    void hideAccessServers();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void followCode(int code);
    void followCurrentRow();
    QString listenerKey() const;

    std::shared_ptr<AccessServerViewModel> m_prober;
    std::shared_ptr<TradingClientLink> m_client;
    std::shared_ptr<AccessServerModel> m_current;
    TurningImageWidget *m_connecting = nullptr;
    QPointer<OverlayLayer> m_sheet;
    double m_endInset = kEndInset;
    int m_code = 0;
    bool m_pressed = false;
};
