#include "ui_kit/widgets/hover_widget.h"

#include "core/utils/app_clock.h"
#include "res/colors/common_widgets_colors.h"
#include "res/current_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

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
        case QEvent::Leave:
            if (watched == m_view->window()) {
                m_view->setHovered(false);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    HoverWidget *m_view;
    bool m_active = false;
};

namespace {

constexpr qreal kFocusRingWidth = 2;
constexpr qreal kFocusRingRadius = 3;

// What assistive tools see of a view with a tap action: a button whose press
// runs the tap.
class HoverButtonAccessible final : public QAccessibleWidget
{
public:
    explicit HoverButtonAccessible(HoverWidget *view)
        : QAccessibleWidget(view, QAccessible::Button)
    {}

    // Asked each time: the interface is kept for the view's life, and a view
    // may get its tap action or its role after assistive tools first saw it
    // (they then reported a "filler").
    QAccessible::Role role() const override
    {
        const auto *view = static_cast<const HoverWidget *>(widget());
        if (view->accessibleRole()) {
            return *view->accessibleRole();
        }
        return view->hasTapAction() ? QAccessible::Button : QAccessible::Client;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto *view = static_cast<const HoverWidget *>(widget());
        if (const std::optional<bool> checked = view->accessibleChecked()) {
            state.checkable = true;
            state.checked = *checked;
        }
        if (const std::optional<bool> selected = view->accessibleSelected()) {
            state.selectable = true;
            state.selected = *selected;
        }
        return state;
    }

    // A button made of labels (a tab, a section header, a menu entry) is
    // called what its labels read, in the language on show, unless it was
    // given a name.
    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !own.isEmpty()) {
            return own;
        }
        QStringList read;
        for (const QLabel *label : widget()->findChildren<QLabel *>()) {
            if (label->isVisibleTo(widget()) && !label->text().isEmpty()) {
                read << label->text();
            }
        }
        return read.join(u' ');
    }

    QStringList actionNames() const override
    {
        if (!static_cast<const HoverWidget *>(widget())->hasTapAction()) {
            return QAccessibleWidget::actionNames();
        }
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction()) {
            static_cast<HoverWidget *>(widget())->press();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// The focus ring: a layer over the view and its children (an icon fills its
// view), blind to the pointer, following the view's size.
class HoverFocusRing final : public QWidget
{
public:
    explicit HoverFocusRing(QWidget *view)
        : QWidget(view)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A style sheet background on a view above (a scroll area's) would
        // fill the ring and hide the view it marks.
        setStyleSheet(QStringLiteral("background: transparent;"));
        setFocusPolicy(Qt::NoFocus);
        view->installEventFilter(this);
        connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(CommonWidgetsColors::focusRing());
        pen.setWidthF(kFocusRingWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal inset = kFocusRingWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kFocusRingRadius,
                                kFocusRingRadius);
    }
};

QAccessibleInterface *hoverButtonAccessible(const QString &, QObject *object)
{
    auto *view = qobject_cast<HoverWidget *>(object);
    return view ? new HoverButtonAccessible(view) : nullptr;
}

} // namespace

HoverWidget::HoverWidget(QWidget *parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(hoverButtonAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setAttribute(Qt::WA_Hover);
}

void HoverWidget::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
}

void HoverWidget::press()
{
    if (m_onTap && tapEnabled()) {
        runTap();
    }
}

HoverWidget::~HoverWidget()
{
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
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    if (hovered && !m_exitWatch) {
        m_exitWatch = new HoverExitWatch(this);
    }
    if (m_exitWatch) {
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
    if (!m_onDoubleTap) {
        runTap();
        return;
    }
    if (!m_singleTapDelay) {
        m_singleTapDelay = new AppTimer(this);
        m_singleTapDelay->setSingleShot(true);
        connect(m_singleTapDelay, &AppTimer::timeout, this, &HoverWidget::runTap);
    }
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
    if (m_singleTapDelay) {
        m_singleTapDelay->stop();
    }
    if (tapEnabled()) {
        m_onDoubleTap();
    }
}

void HoverWidget::keyPressEvent(QKeyEvent *event)
{
    const bool pressKey =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!pressKey || !m_onTap || (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key presses once.
    if (!event->isAutoRepeat()) {
        press();
    }
}

void HoverWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (!m_focusRing) {
        m_focusRing = new HoverFocusRing(this);
    }
    m_focusRing->setGeometry(rect());
    m_focusRing->raise();
    m_focusRing->show();
}

void HoverWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (m_focusRing) {
        m_focusRing->hide();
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
