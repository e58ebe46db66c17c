/*
 * Shows the connection state as signal arcs or as a child image, and turns taps into a reconnect
 * or an access-server sheet. Two inputs drive it: the status code, through followCode, picks which
 * of the two is seen, and the prober's current row, through followCurrentRow, gives the latency
 * behind the arcs. Opening the sheet puts the prober on its list-open ping interval, and a
 * callback handed to the list puts the normal one back.
 */
#include "business/common/connection/zd_socket_state_view.h"

#include "business/common/connection/access_server_list_sheet_widget.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/connection/anchored_overlay_field.h"
#include "business/common/connection/signal_arc_painter.h"
#include "business/common/connection/turning_image_widget.h"
#include "core/utils/log_utils.h"
#include "res/colors/status_bar_colors.h"
#include "res/current_theme.h"
#include "res/dimens.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/rtl_geometry.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

// Like the toolkit's bottom sheets, the sheet grows no wider than this.
constexpr double kSheetMaxWidth = 640;

const QString kConnectingImage = QStringLiteral("assets/images/app_images/ws_connecting.png");

void reconnectHeldClient(TradingClientLink *link)
{
    if (!link || !link->hasClient()) {
        return;
    }
    Log::d(QStringLiteral("ZDSocketStateView: reconnect asked by the trader"));
    link->reconnect();
}

} // namespace

ZDSocketStateView::ZDSocketStateView(const ConnectedStatusCode &connection,
                                     std::shared_ptr<AccessServerViewModel> prober,
                                     std::shared_ptr<TradingClientLink> client, bool noEndInset,
                                     QWidget *parent)
    : QWidget(parent)
    , m_prober(std::move(prober))
    , m_client(std::move(client))
    , m_endInset(noEndInset ? 0 : kEndInset)
{
    setObjectName(QStringLiteral("socketStateView"));
    const double iconSize = Dimens::universalIconHeight();
    TurningImageArgs args;
    args.path = kConnectingImage;
    args.size = iconSize;
    args.periodMs = kTurnMs;
    args.reverseInRtl = true;
    m_connecting = new TurningImageWidget(args, this);
    // Mouse events pass through the image to this view, which tells a tap on the image from one
    // beside it in mouseReleaseEvent.
    m_connecting->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&connection, &ConnectedStatusCode::valueChanged, this, &ZDSocketStateView::followCode);
    UIUtils::showNoticesOf(m_prober.get());
    if (m_prober) {
        // This is a callback and not a signal connection, so Qt does not drop it with the view:
        // the destructor has to remove it under the same key.
        m_prober->addReloadListener(listenerKey(), [self = QPointer<ZDSocketStateView>(this)] {
            if (self) {
                self->followCurrentRow();
            }
        });
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    // The signals report changes only, so the starting row and code are read once by hand.
    followCurrentRow();
    followCode(connection.value());
}

ZDSocketStateView::~ZDSocketStateView()
{
    m_connecting->setTurning(false);
    if (m_prober) {
        m_prober->removeReloadListener(listenerKey());
    }
    hideAccessServers();
}

QString ZDSocketStateView::listenerKey() const
{
    // The address differs between living views, so each has its own key at the shared prober, and
    // the key stays the same from registration to removal.
    return QString::number(quintptr(this));
}

void ZDSocketStateView::followCode(int code)
{
    m_code = code;
    const bool showImage = code != ConnectedStatusCode::connected;
    m_connecting->setVisible(showImage);
    m_connecting->setTurning(code == ConnectedStatusCode::connecting);
    const double size = m_connecting->args().size;
    // The box is given from the start edge and centred vertically: with a height of 40 and a size
    // of 20 its top lies at 10.
    const QRectF box = RtlGeometry::rect(this, QRectF(kStartInset, (height() - size) / 2, size, size));
    m_connecting->setGeometry(box.toRect());
    // sizeHint depends on the code, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void ZDSocketStateView::followCurrentRow()
{
    if (m_current) {
        // Letting go of the old row first stops a row no longer in use from repainting the view,
        // and keeps repeated reloads of the same row from piling up connections.
        disconnect(m_current.get(), nullptr, this, nullptr);
    }
    m_current = m_prober ? m_prober->currentAccessServer() : nullptr;
    if (m_current) {
        connect(m_current.get(), &AccessServerModel::msChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

int ZDSocketStateView::level() const
{
    // Without a current row the level is that of a server not yet measured.
    return AccessServerModel::signalLevel(m_current ? m_current->ms() : AccessServerModel::kNotMeasured);
}

QRectF ZDSocketStateView::arcRect() const
{
    return RtlGeometry::rect(this, QRectF(kStartInset, kArcTop, kArcSize, kArcSize));
}

QSize ZDSocketStateView::sizeHint() const
{
    const double content = m_code == ConnectedStatusCode::connected ? kArcSize : m_connecting->args().size;
    // Connected, with the default end inset, the hint is 10 + 25 + 15 = 50 wide and 12 + 25 = 37
    // high. Otherwise the image's size replaces the arcs' and the top inset falls away.
    const double height = m_code == ConnectedStatusCode::connected ? kArcTop + kArcSize : content;
    return QSize(qCeil(kStartInset + content + m_endInset), qCeil(height));
}

void ZDSocketStateView::paintEvent(QPaintEvent *)
{
    if (m_code != ConnectedStatusCode::connected) {
        // The connecting symbol draws itself; keep it in place after a resize.
        const double size = m_connecting->args().size;
        m_connecting->setGeometry(
            RtlGeometry::rect(this, QRectF(kStartInset, (height() - size) / 2, size, size)).toRect());
        return;
    }
    QPainter painter(this);
    const QRectF area = arcRect();
    // The arc painter is given only a size, so the origin is moved to the corner of the arcs' area
    // first.
    painter.translate(area.topLeft());
    SignalArcPainter(CurrentTheme::data().colorScheme.secondary, StatusBarColors::compactSignalFill(),
                     level())
        .paint(painter, area.size());
}

void ZDSocketStateView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a tap; pressing another button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ZDSocketStateView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the view, or without an armed press, cancels the tap.
    if (!m_pressed || !rect().contains(event->position().toPoint())) {
        m_pressed = false;
        return;
    }
    m_pressed = false;
    event->accept();
    // The image's geometry is in this view's coordinates, as is the event position, so the two
    // compare directly. Returning after the reconnect keeps the sheet from opening on the same
    // tap.
    if (m_code == ConnectedStatusCode::lost &&
        m_connecting->geometry().contains(event->position().toPoint())) {
        reconnectHeldClient(m_client.get());
        return;
    }
    showAccessServerList();
}

void ZDSocketStateView::showAccessServerList()
{
    // One sheet at a time. m_sheet is a QPointer, so it reads as null once the sheet is destroyed
    // by any route, and the next tap can open a new one.
    if (m_sheet || !m_prober) {
        return;
    }
    m_prober->pingInterval = AccessServerViewModel::kPingIntervalListOpenSeconds;
    // The callbacks hold the prober weakly, so they do not prolong its life and do nothing to it
    // once it is gone.
    const std::weak_ptr<AccessServerViewModel> weakProber = m_prober;
    auto *list = new AccessServerListSheetWidget(
        m_prober,
        [self = QPointer<ZDSocketStateView>(this), weakProber](const QString &ip, int ms) {
            // A negative latency refuses the choice and leaves the sheet open; 0 or more closes
            // the sheet and switches to that address.
            if (ms < 0) {
                UIUtils::showToast(QStringLiteral("access point not available."));
                return;
            }
            if (self) {
                self->hideAccessServers();
            }
            if (const auto prober = weakProber.lock()) {
                prober->switchIP(ip, {});
            }
        },
        [weakProber] {
            // However the sheet went, the short interval ends with it.
            if (const auto prober = weakProber.lock()) {
                prober->pingInterval = AccessServerViewModel::kPingIntervalSeconds;
            }
        },
        [client = m_client] { return client && client->canExecuteCommands(); });
    auto *field = new AnchoredOverlayField([self = QPointer<ZDSocketStateView>(this)] {
        if (self) {
            self->hideAccessServers();
        }
    });
    AnchoredOverlayField::Anchor anchor;
    anchor.horizontal = AnchoredOverlayField::Horizontal::centre;
    anchor.vertical = AnchoredOverlayField::Vertical::bottom;
    anchor.fillWidth = true;
    anchor.maxWidth = kSheetMaxWidth;
    field->addAnchored(list, anchor);
    m_sheet = OverlayLayer::open(this, field);
}

void ZDSocketStateView::hideAccessServers()
{
    if (m_sheet) {
        OverlayLayer *sheet = m_sheet;
        // The member is cleared before closing, so a call back into hideAccessServers while the
        // sheet closes finds nothing left to close.
        m_sheet = nullptr;
        sheet->close();
    }
}
