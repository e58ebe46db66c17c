/*
 * Shows an error message as an icon beside a wrapping label and keeps the label in step with the
 * last message given. The constructor and setMessage both end in apply, which writes text,
 * direction and alignment together so that they belong to the same message.
 */
#include "business/sign/ui/sign_error_info_widget.h"

#include "business/common/sign_widgets/sign_views.h"
#include "res/window_text_styles.h"
#include "ui_kit/widgets/custom_wl_image.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

SignErrorInfoWidget::SignErrorInfoWidget(const AppConfigs &configs, const DirectionalMessage &message,
                                         QWidget *parent)
    : QWidget(parent)
    , m_configs(configs)
    , m_message(message)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    CustomWlImageArgs icon;
    icon.path = kIconPath;
    icon.width = kIconSize;
    icon.height = kIconSize;
    m_icon = new CustomWlImage(icon, this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_label = SignViews::plainLabel(QString(), WindowTextStyles::text14redFFFF0000(), this);
    // Word wrap makes the height of the row depend on its width, which is why SignInPage asks this
    // widget for heightForWidth.
    m_label->setWordWrap(true);
    m_label->setMinimumHeight(kIconSize);
    row->addWidget(m_label, 1);
    apply();
}

void SignErrorInfoWidget::setMessage(const DirectionalMessage &message)
{
    // An equal message leaves the label untouched, so SignInPage::refresh can pass the current
    // message each time it runs.
    if (m_message == message) {
        return;
    }
    m_message = message;
    apply();
}

void SignErrorInfoWidget::apply()
{
    m_label->setText(m_message.message);
    // A message without a direction takes the application's, so nothing of the previous message's
    // direction stays on the label.
    const Qt::LayoutDirection direction = m_message.direction.value_or(QApplication::layoutDirection());
    m_label->setLayoutDirection(direction);
    // The alignment is absolute for a fixed left-to-right text in a right-to-left
    // layout; QLabel resolves a leading alignment by the label's own direction.
    Qt::Alignment horizontal = m_message.textAlignStart(m_configs);
    if (horizontal & Qt::AlignLeading) {
        horizontal = QApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute
                                                                        : Qt::AlignLeft | Qt::AlignAbsolute;
    }
    m_label->setAlignment(horizontal | Qt::AlignVCenter);
}
