/*
 * Gives a widget a hover state and tells single taps from double taps. Hover changes go through
 * setHovered, fed by the enter and leave events and by HoverExitWatch, which catches exits seen
 * elsewhere in the application. Press, release and double click share m_pressed,
 * m_doubleClickPending and a delay timer that holds back a single tap while a double click is
 * still possible.
 */
#include "common/widgets/hover_widget.h"

#include "common/utils/app_clock.h"

#include <QApplication>
#include <QMouseEvent>

// Watches the application's pointer moves while its view is hovered, and
// clears the flag once the pointer is elsewhere.
class HoverExitWatch : public QObject
{
public:
    explicit HoverExitWatch(HoverWidget *view)
        : QObject(view)
        , m_view(view)
    {}

    void setActive(bool active)
    {
        if (active == m_active) {
            return;
        }
        m_active = active;
        if (active) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<const QMouseEvent *>(event);
            // A press keeps the pointer's moves with the view it started on.
            if (watched != m_view && mouse->buttons() == Qt::NoButton &&
                !m_view->rect().contains(m_view->mapFromGlobal(mouse->globalPosition().toPoint()))) {
                m_view->setHovered(false);
            }
            break;
        }
        // Once the pointer has left the window, no further move may arrive to end the hover.
        case QEvent::Leave:
            if (watched == m_view->window()) {
                m_view->setHovered(false);
            }
            break;
        default:
            break;
        }
        // The filter only observes; false lets the event go on to its receiver.
        return false;
    }

private:
    HoverWidget *m_view;
    bool m_active = false;
};

HoverWidget::HoverWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

HoverWidget::~HoverWidget()
{
    // The watch is a child and is deleted later, by the base class, so its filter is removed while
    // this view is still whole.
    if (m_exitWatch) {
        m_exitWatch->setActive(false);
    }
}

void HoverWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void HoverWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void HoverWidget::setHovered(bool hovered)
{
    // The leave event and the watch can both report the same exit; the second report stops here.
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    if (hovered && !m_exitWatch) {
        m_exitWatch = new HoverExitWatch(this);
    }
    if (m_exitWatch) {
        // The filter sees the whole application's events, so it is installed only while the view
        // is hovered.
        m_exitWatch->setActive(hovered);
    }
    hoverChanged();
    update();
    Q_EMIT hoveredChanged(hovered);
}

void HoverWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void HoverWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the checks below, so a release outside the view ends the press without a tap.
    m_pressed = false;
    event->accept();
    if (m_doubleClickPending) {
        // The release that ends a double click.
        m_doubleClickPending = false;
        return;
    }
    if (!rect().contains(event->position().toPoint()) || !tapEnabled()) {
        return;
    }
    // With no double tap to wait for, the tap runs without delay.
    if (!m_onDoubleTap) {
        runTap();
        return;
    }
    if (!m_singleTapDelay) {
        m_singleTapDelay = new AppTimer(this);
        m_singleTapDelay->setSingleShot(true);
        connect(m_singleTapDelay, &AppTimer::timeout, this, &HoverWidget::runTap);
    }
    // A double click arrives as press, release, double click, release. The first release starts
    // this timer, the double click stops it, and the last release is swallowed through
    // m_doubleClickPending.
    m_singleTapDelay->start(QApplication::doubleClickInterval());
}

void HoverWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    if (!m_onDoubleTap) {
        // Without a double-tap action the second click is a tap of its own.
        mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_doubleClickPending = true;
    // The timer exists only after a release has needed it.
    if (m_singleTapDelay) {
        m_singleTapDelay->stop();
    }
    if (tapEnabled()) {
        m_onDoubleTap();
    }
}

void HoverWidget::runTap()
{
    if (m_onTap) {
        // A copy: the action may replace or delete this view.
        const std::function<void()> onTap = m_onTap;
        onTap();
    }
}
