/*
 * Builds an alert of icon, message and one or two buttons, and turns a click or key into one
 * answer. The constructor only lays the box out; setHolders() must follow with the layer, since
 * confirm() and cancel() do nothing unless isOpen() finds one that is not closing. Both answers
 * close that layer through closeBox(), and confirm() runs the caller's callback afterwards.
 */
#include "ui_kit/widgets/movable_alert_box.h"

#include "res/colors/dialog_colors.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

CommonHoverButton *makeButton(const QString &name, const QString &title, const TextStyle &style,
                              std::function<void()> onTap)
{
    CommonHoverButtonArgs args;
    args.title = title;
    args.width = MovableAlertBox::kButtonWidth;
    args.height = MovableAlertBox::kButtonHeight;
    args.textStyle = style;
    args.onTap = std::move(onTap);
    auto *button = new CommonHoverButton(args);
    button->setObjectName(name);
    return button;
}

} // namespace

MovableAlertBox::MovableAlertBox(MovableAlertBoxContent content, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    setObjectName(QStringLiteral("movableAlertBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kTopGap, 0, 0);
    column->setSpacing(0);

    auto *messageRow = new QHBoxLayout;
    messageRow->setSpacing(kIconGap);
    messageRow->addStretch(1);
    CustomWlImageArgs icon;
    icon.path = m_content.iconPath;
    icon.width = kIconSize;
    icon.height = kIconSize;
    icon.mirrorInRtl = true;
    m_icon = new CustomWlImage(icon);
    m_icon->setObjectName(QStringLiteral("alertIcon"));
    messageRow->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_message = new QLabel;
    // Server texts (certificate import hints, order rejections) are never markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setText(m_content.message);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(m_content.textStyle.font(m_message->font()));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, m_content.textStyle.colorOr(palette.color(QPalette::WindowText)));
    m_message->setPalette(palette);
    messageRow->addWidget(m_message, 0, Qt::AlignVCenter);
    messageRow->addStretch(1);
    column->addLayout(messageRow);
    column->addSpacing(kButtonGap);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch(1);
    m_confirm = makeButton(QStringLiteral("alertConfirm"), m_content.confirmText, m_content.confirmStyle,
                           [this] { confirm(); });
    buttons->addWidget(m_confirm);
    // In a one-button box m_cancel stays null, and keyPressEvent() reads that to decide what
    // Escape does.
    if (!m_content.onlySingle) {
        // The equal stretches on both sides centre the row, so each button stands 8 px from the
        // middle: 104 + 16 + 104 = 224 px in all.
        buttons->addSpacing(2 * kButtonsFromMiddle);
        m_cancel = makeButton(QStringLiteral("alertCancel"), m_content.cancelText, m_content.textStyle,
                              [this] { cancel(); });
        buttons->addWidget(m_cancel);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Takes the spare height, so the message and buttons keep their distance from the top edge.
    column->addStretch(1);
}

void MovableAlertBox::setHolders(OverlayLayer *layer, PositionChangeableByDraggingWidget *panel)
{
    m_layer = layer;
    m_panel = panel;
    if (m_layer) {
        // A click on the veil brings the focus back to the default button.
        m_layer->setFocusProxy(m_confirm);
    }
    m_confirm->setFocus(Qt::PopupFocusReason);
}

bool MovableAlertBox::isOpen() const
{
    // The QPointer turns null when the layer is destroyed, so a box whose layer is gone counts as
    // closed.
    return m_layer && !m_layer->isClosing();
}

void MovableAlertBox::closeBox()
{
    if (m_layer) {
        m_layer->close();
    }
}

void MovableAlertBox::confirm()
{
    if (!isOpen()) {
        return;
    }
    // A copy, so the callback can still run if closing the layer destroys this box and m_content
    // with it. For the same reason no member is used after closeBox().
    const std::function<void()> okCallBack = m_content.okCallBack;
    closeBox();
    // Calling an empty std::function would throw, so an alert without a callback just closes.
    if (okCallBack) {
        okCallBack();
    }
}

void MovableAlertBox::cancel()
{
    // No callback runs here: the caller is not told of a cancel.
    if (isOpen()) {
        closeBox();
    }
}

void MovableAlertBox::keyPressEvent(QKeyEvent *event)
{
    // Qt passes a key that the focused button ignores on to its parent, so it arrives here.
    // Accepting it stops it from going further up.
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        if (m_cancel) {
            cancel();
        } else {
            confirm();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        confirm();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MovableAlertBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DialogColors::alertBoxBackground());
}
