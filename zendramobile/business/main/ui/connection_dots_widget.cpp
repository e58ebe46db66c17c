/*
 * Draws the state of one connection from three stored values: the status code, the server flag and
 * the running value. The setters store what they are given and ask for a repaint only when the
 * picture can change. Painting then asks dotRect and dotColor about each square in turn, so no
 * colour or position is cached.
 */
#include "business/main/ui/connection_dots_widget.h"

#include "res/colors/status_bar_colors.h"
#include "res/current_theme.h"
#include "res/zd_color.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QPainter>
#include <QtMath>

ConnectionDotsWidget::ConnectionDotsWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

void ConnectionDotsWidget::setState(int code, bool serverConnected)
{
    if (m_code == code && m_serverConnected == serverConnected) {
        return;
    }
    m_code = code;
    m_serverConnected = serverConnected;
    update();
}

void ConnectionDotsWidget::setRunningValue(double value)
{
    // Only the integer part picks a dot: 1.2 to 1.9 repaints nothing, 1.9 to 2.0 does. The value
    // is stored either way, so a later switch to connecting paints from the latest one.
    const bool litChanged = int(value) != int(m_runningValue);
    m_runningValue = value;
    if (litChanged && m_code == ConnectedStatusCode::connecting) {
        update();
    }
}

QColor ConnectionDotsWidget::dotColor(int index) const
{
    if (m_code == ConnectedStatusCode::lost) {
        return CurrentTheme::data().colorScheme.error;
    }
    // At exactly 3 the integer part matches no index, so no dot is lit.
    if (m_code == ConnectedStatusCode::connecting && index == int(m_runningValue)) {
        return StatusBarColors::runningDot();
    }
    return m_serverConnected ? ZDColor::primaryGreenColor() : StatusBarColors::serverDownDot();
}

QRectF ConnectionDotsWidget::dotRect(int index) const
{
    // The dots start at 0, 11 and 22, which with the last 9 gives the width of 31 in sizeHint.
    const double start = index * (kDotSize + kGap);
    const double top = (height() - kDotSize) / 2;
    return RtlGeometry::rect(this, QRectF(start, top, kDotSize, kDotSize));
}

QSize ConnectionDotsWidget::sizeHint() const
{
    return QSize(qCeil(kDots * kDotSize + (kDots - 1) * kGap), qCeil(kDotSize));
}

void ConnectionDotsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < kDots; ++i) {
        painter.fillRect(dotRect(i), dotColor(i));
    }
}
