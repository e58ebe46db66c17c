/*
 * Draws a remember-password switch from an image and a label and passes clicks on either to a
 * callback. A click does not change the state by itself: the owner is told through the callback
 * and answers with setSelected, which redraws through restyle. Whether secrets can be stored is
 * asked once at construction, and that answer governs the cursor, the note, the tick and the click
 * handling.
 */
#include "business/sign/ui/sign_login_info_save.h"

#include "business/common/sign_widgets/sign_views.h"
#include "core/languages/message_utils.h"
#include "core/storage/master_key_store.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/custom_wl_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SignLoginInfoSave::SignLoginInfoSave(std::function<void()> onTap, bool isSelected, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_selected(isSelected)
    , m_rememberable(MasterKeyStore::canRememberSecrets())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    column->addLayout(row);
    CustomWlImageArgs image;
    image.width = kImageSize;
    image.height = kImageSize;
    image.mirrorInRtl = true;
    m_image = new CustomWlImage(image, this);
    m_image->setFixedSize(kImageSize, kImageSize);
    // The hand cursor appears only where eventFilter would act on a click.
    m_image->setCursor(m_rememberable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_image->installEventFilter(this);
    row->addWidget(m_image);
    m_label = SignViews::plainLabel(QString(), TextStyle(), this);
    m_label->setCursor(m_rememberable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_label->installEventFilter(this);
    row->addWidget(m_label, 1);
    m_note = SignViews::plainLabel(QString(), TextStyle(), this);
    m_note->setObjectName(QStringLiteral("passwordNotRememberedNote"));
    m_note->setWordWrap(true);
    m_note->setVisible(!m_rememberable);
    column->addWidget(m_note);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignLoginInfoSave::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &SignLoginInfoSave::restyle);
    restyle();
}

// The value is kept even where no password can be remembered: isSelected then returns true while
// the image stays unticked.
void SignLoginInfoSave::setSelected(bool selected)
{
    if (m_selected == selected) {
        return;
    }
    m_selected = selected;
    restyle();
}

int SignLoginInfoSave::noteRoom(int width) const
{
    // isHidden reports the explicit hide from the constructor, so the result also holds before the
    // form is on screen, when isVisible would still be false.
    if (m_note->isHidden()) {
        return 0;
    }
    // The note wraps, so its height depends on the width: a note 30 high at that width adds 35
    // with the gap.
    return kGap + m_note->heightForWidth(width);
}

// Serves both the theme and the language signal, which is why it sets texts and image as well as
// styles.
void SignLoginInfoSave::restyle()
{
    // Never ticked beside the note that says it cannot be done.
    const bool ticked = m_selected && m_rememberable;
    m_image->setPath(ticked ? DesktopImages::commonRadioSelect() : DesktopImages::commonRadioUnSelect());
    m_label->setText(Message::text(QStringLiteral("sign_save_password")));
    const TextStyle small = SignViews::primaryRole(CurrentTheme::data().primaryTextTheme.labelSmall)
                                .withFontFamily(AppFonts::robotoRegular);
    SignViews::applyStyle(m_label, small);
    m_note->setText(Message::text(QStringLiteral("sign_password_not_remembered")));
    m_note->setAlignment(SignViews::startAlignment(this));
    SignViews::applyStyle(m_note, small);
}

bool SignLoginInfoSave::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_image || watched == m_label) && event->type() == QEvent::MouseButtonRelease &&
        m_rememberable) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *widget = static_cast<QWidget *>(watched);
        // The position is relative to the watched widget, so a press that is dragged off before
        // the release does not count.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()) &&
            m_onTap) {
            // The callback may delete this widget along with its members, so a copy is run and
            // nothing of the object is touched afterwards. Returning true keeps the event from
            // going on to a watched widget that may be gone.
            const std::function<void()> onTap = m_onTap;
            onTap();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SignLoginInfoSave::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_image->update();
        // The start side depends on the reading direction, so the alignment is worked out anew;
        // the image is repainted because it is mirrored.
        m_note->setAlignment(SignViews::startAlignment(this));
    }
    QWidget::changeEvent(event);
}
