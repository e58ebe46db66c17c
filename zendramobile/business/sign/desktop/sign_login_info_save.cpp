/*
 * Shows a radio image beside the "save password" label and reports left clicks on either one. The
 * widget does not toggle itself: a click only runs the callback, and the mark changes when the
 * owner calls setSelected. Selection, theme and language changes all end in restyle, the one place
 * that sets the image, the text and the font.
 */
#include "business/sign/desktop/sign_login_info_save.h"

#include "business/sign/desktop/sign_views.h"
#include "common/languages/message_utils.h"
#include "common/widgets/custom_wl_image.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

SignLoginInfoSave::SignLoginInfoSave(std::function<void()> onTap, bool isSelected, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_selected(isSelected)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    CustomWlImageArgs image;
    image.width = kImageSize;
    image.height = kImageSize;
    image.mirrorInRtl = true;
    m_image = new CustomWlImage(image, this);
    m_image->setFixedSize(kImageSize, kImageSize);
    m_image->setCursor(Qt::PointingHandCursor);
    // Mouse events go to the child under the pointer, so the filter sits on the image here and on
    // the label below; the spacing between them does not react.
    m_image->installEventFilter(this);
    row->addWidget(m_image);
    m_label = SignViews::plainLabel(QString(), TextStyle(), this);
    m_label->setCursor(Qt::PointingHandCursor);
    m_label->installEventFilter(this);
    // The stretch gives the label all the remaining width, so the row is clickable to its end and
    // not just over the text.
    row->addWidget(m_label, 1);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignLoginInfoSave::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &SignLoginInfoSave::restyle);
    // Gives the image its first path and the label its first text, as both were created without
    // one.
    restyle();
}

void SignLoginInfoSave::setSelected(bool selected)
{
    if (m_selected == selected) {
        return;
    }
    m_selected = selected;
    restyle();
}

void SignLoginInfoSave::restyle()
{
    m_image->setPath(m_selected ? DesktopImages::commonRadioSelect() : DesktopImages::commonRadioUnSelect());
    m_label->setText(Message::text(QStringLiteral("sign_save_password")));
    SignViews::applyStyle(m_label, SignViews::primaryRole(CurrentTheme::data().primaryTextTheme.labelSmall)
                                       .withFontFamily(AppFonts::robotoRegular));
}

bool SignLoginInfoSave::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_image || watched == m_label) && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *widget = static_cast<QWidget *>(watched);
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. Pressing on the label and releasing at x = -5 is outside its rectangle, so dragging
        // away cancels the tap.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()) &&
            m_onTap) {
            // Runs a copy because the callback may delete this widget, and m_onTap with it, while
            // it is still executing. For the same reason no member may be touched after the call.
            const std::function<void()> onTap = m_onTap;
            onTap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SignLoginInfoSave::changeEvent(QEvent *event)
{
    // The layout reorders its widgets by itself, but the image is mirrored when laid out right to
    // left and has to be repainted.
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_image->update();
    }
    QWidget::changeEvent(event);
}
