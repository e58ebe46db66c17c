#include "business/sign/ui/sign_text_link.h"

#include "business/common/sign_widgets/sign_views.h"

#include <QMouseEvent>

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
