/*
 * Shows a centred column of logo, title and version. The constructor builds the three labels,
 * connects the page to the language and theme signals and then fills the labels once itself.
 * retranslate() writes the texts and restyle() sets colours, fonts and logo, so a change of either
 * kind redoes only its own part.
 */
#include "app/sign_in_placeholder_page.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/white_label_images.h"
#include "common/languages/message_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Base length for both sides of the logo; a height ratio of 1.0 and a width ratio of 1.5 make it
// 96 high and 144 wide.
constexpr int kLogoBase = 96;

// The label's present font and text colour are handed in as the base for what the style leaves
// open; without a style the label is untouched.
void applyStyle(QLabel *label, const std::optional<TextStyle> &style)
{
    if (!style) {
        return;
    }
    label->setFont(style->font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style->colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
}

} // namespace

SignInPlaceholderPage::SignInPlaceholderPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signInPlaceholderPage"));
    // A child widget fills itself with its palette's Window colour only when this is on; restyle()
    // sets that colour.
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);
    m_logo = new QLabel(this);
    m_logo->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("signInPlaceholderTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(this);
    m_version->setAlignment(Qt::AlignCenter);
    column->addWidget(m_logo);
    column->addWidget(m_title);
    column->addWidget(m_version);
    connect(&Message::instance(), &Message::languageChanged, this, &SignInPlaceholderPage::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignInPlaceholderPage::restyle);
    // The signals report later changes only, so the first fill is done here, after the labels
    // exist.
    retranslate();
    restyle();
}

QString SignInPlaceholderPage::titleText() const
{
    return m_title->text();
}

void SignInPlaceholderPage::retranslate()
{
    const QString appName =
        AppConfigs::instance().whiteLabelConfigs.getStringCfgBy(QStringLiteral("wl_app_name"));
    m_title->setText(Message::text(QStringLiteral("sign_into_wl"), {appName}));
    m_version->setText(AppUtils::instance().getAboutVersion());
}

void SignInPlaceholderPage::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldColor);
    setPalette(palette);
    applyStyle(m_title, theme.textTheme.headlineSmall);
    applyStyle(m_version, theme.textTheme.bodySmall);
    const QSize logoSize(int(WhiteLabelImages::logoWidth(kLogoBase)),
                         int(WhiteLabelImages::logoHeight(kLogoBase)));
    m_logo->setPixmap(AssetImage::pixmap(WhiteLabelImages::signLogo(), logoSize, devicePixelRatioF()));
}

void SignInPlaceholderPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ShowToParent) {
        retranslate();
    }
}
