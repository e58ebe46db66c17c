/*
 * Makes a plain text label act as a link for mouse, keyboard and assistive tools. All three ways
 * end in tap, which runs the stored callback. As that callback may delete the link, the event
 * handlers finish with the event and their own state before calling tap and touch no member
 * afterwards.
 */
#include "business/sign/ui/sign_text_link.h"

#include "business/common/sign_widgets/sign_views.h"

#include "res/colors/common_widgets_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// What assistive tools see: a link called what it reads, whose press runs it.
class SignTextLinkAccessible final : public QAccessibleWidget
{
public:
    explicit SignTextLinkAccessible(SignTextLink *link)
        : QAccessibleWidget(link, QAccessible::Link)
    {}

    // A name set explicitly wins; without one the visible text serves as the name.
    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !own.isEmpty()) {
            return own;
        }
        return static_cast<SignTextLink *>(widget())->text();
    }

    // The press action comes first, ahead of those the base class offers.
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction()) {
            static_cast<SignTextLink *>(widget())->tap();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Qt asks the factory about objects of other classes too; null leaves those to the other
// factories.
QAccessibleInterface *signTextLinkAccessible(const QString &, QObject *object)
{
    auto *link = qobject_cast<SignTextLink *>(object);
    return link ? new SignTextLinkAccessible(link) : nullptr;
}

} // namespace

SignTextLink::SignTextLink(const QString &text, const TextStyle &style, std::function<void()> onTap,
                           QWidget *parent)
    : QLabel(parent)
    , m_onTap(std::move(onTap))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    setStyle(style);
    // The factory is global, so the static initialiser installs it with the first link and not
    // again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(signTextLinkAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    // Tab reaches it; a click does not take the focus from the field beside it.
    setFocusPolicy(Qt::TabFocus);
}

void SignTextLink::setStyle(const TextStyle &style)
{
    SignViews::applyStyle(this, style);
}

void SignTextLink::tap()
{
    if (m_onTap) {
        // The action may delete this link (a page that goes): copy it first.
        const std::function<void()> onTap = m_onTap;
        onTap();
    }
}

void SignTextLink::mousePressEvent(QMouseEvent *event)
{
    // Remembers that a left press began here; a release without one is no click. Accepting the
    // event keeps it from passing to the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SignTextLink::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click) {
        tap();
    }
}

void SignTextLink::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad's Enter carries the keypad modifier, so that one is let through. With Ctrl, Shift
    // or another modifier the key goes to the label's default handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        // Repeats from a held key are consumed without effect, so holding Enter runs the action
        // once.
        if (!event->isAutoRepeat()) {
            tap();
        }
        return;
    }
    QLabel::keyPressEvent(event);
}

void SignTextLink::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // The focus ring every keyboard stop of the program shows.
    constexpr qreal width = 2;
    constexpr qreal radius = 3;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(CommonWidgetsColors::focusRing());
    pen.setWidthF(width);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset of 1, half the pen width of 2, keeps the full stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), radius,
                            radius);
}

void SignTextLink::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    // The ring is drawn only with focus, so gaining it needs a repaint, as does losing it below.
    update();
}

void SignTextLink::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}
