/*
 * Shows the waiting state of a sign-in as a column of logo, progress bar, cancel link and footer.
 * The constructor builds the child widgets first and then runs retranslate, restyle and
 * showNotice, which fill in texts, colours and the notice and run again on language, theme and
 * about-record signals. They use the children without null checks, so the children must exist
 * before the first call. Progress is held as a target set from outside and a shown value that the
 * timer moves towards it; filledBarRect turns the shown value into the rectangle the bar paints.
 */
#include "business/sign/ui/sign_loading_widget.h"

#include "app/global/app_utils.h"
#include "app/global/white_label_images.h"
#include "business/common/about/about_view_model.h"
#include "business/common/sign_widgets/sign_views.h"
#include "business/sign/ui/sign_text_link.h"
#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "res/app_fonts.h"
#include "res/colors/sign_colors.h"
#include "res/current_theme.h"
#include "res/window_button_styles.h"
#include "res/window_text_styles.h"
#include "res/zd_color.h"
#include "ui_kit/widgets/custom_wl_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTopGap = 39;
constexpr int kLogoBase = 50;
constexpr int kLogoGap = 75;
constexpr int kLinkGap = 22;
constexpr int kLinkHeight = 22;
constexpr int kNoticeGap = 15;
constexpr double kRadius = 5;

// The progress bar: a bordered box whose fill follows the panel's shown
// progress; the loading text lies over its centre.
class ProgressBox final : public QWidget
{
public:
    // The panel is passed both as the data source and as the parent: the bar goes when the panel
    // goes, so the plain pointer needs no guard.
    explicit ProgressBox(const SignLoadingWidget *panel, QWidget *parent)
        : QWidget(parent)
        , m_panel(panel)
    {
        setFixedSize(SignLoadingWidget::kBarWidth, SignLoadingWidget::kBarHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The fill is painted before the border, which therefore stays visible over the filled
        // part. The half-pixel inset below keeps the whole 1-pixel stroke inside the widget.
        painter.fillRect(m_panel->filledBarRect(), ZDColor::loadingProgressColor());
        painter.setPen(QPen(SignColors::loadingBarBorder(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    const SignLoadingWidget *m_panel;
};

QString versionText(const PackageInfo &info)
{
    return QStringLiteral("v") + info.version + QLatin1Char('.') + info.buildNumber;
}

} // namespace

SignLoadingWidget::SignLoadingWidget(std::shared_ptr<AboutViewModel> aboutViewModel, const AppUtils &app,
                                     const AppConfigs &configs, double progress,
                                     std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_aboutViewModel(std::move(aboutViewModel))
    , m_app(app)
    , m_configs(configs)
    , m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("signLoadingWidget"));
    setFixedSize(kWidth, kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kTopGap);

    CustomWlImageArgs logo;
    logo.path = WhiteLabelImages::homeNavLogo(configs);
    logo.width = WhiteLabelImages::indexLogoWidth(configs, kLogoBase);
    logo.height = WhiteLabelImages::indexLogoHeight(configs, kLogoBase);
    m_logo = new CustomWlImage(logo, this);
    // Both values were set just above, so they can be dereferenced here; the casts drop any
    // fraction of a pixel.
    m_logo->setFixedSize(int(*logo.width), int(*logo.height));
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addSpacing(kLogoGap);

    m_bar = new ProgressBox(this, this);
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_loadingText = SignViews::plainLabel(QString(), TextStyle(), m_bar);
    m_loadingText->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_loadingText);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);

    column->addSpacing(kLinkGap);
    const QPointer<SignLoadingWidget> guard(this);
    m_cancel = new SignTextLink(
        QString(), TextStyle(),
        [guard] {
            if (guard && guard->m_onCancel) {
                // The callback may delete the panel, and m_onCancel with it, so a local copy is
                // run instead of the member.
                const std::function<void()> onCancel = guard->m_onCancel;
                onCancel();
            }
        },
        this);
    m_cancel->setFixedHeight(kLinkHeight);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addSpacing(kLinkGap);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(kNoticeGap);
    // Equal stretches on both sides keep the footer centred, also when the notice is hidden and
    // the version stands alone.
    footer->addStretch(1);
    m_version = SignViews::plainLabel(QString(), TextStyle(), this);
    m_notice = SignViews::plainLabel(QString(), TextStyle(), this);
    footer->addWidget(m_version);
    footer->addWidget(m_notice);
    footer->addStretch(1);
    column->addLayout(footer);
    column->addStretch(1);

    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignLoadingWidget::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &SignLoadingWidget::retranslate);
    if (m_aboutViewModel) {
        // Connected before the cached record is requested, so a change signalled during that call
        // already reaches showNotice. The direct call further down covers the case where no signal
        // comes.
        connect(m_aboutViewModel.get(), &AboutViewModel::aboutEntityChanged, this,
                &SignLoadingWidget::showNotice);
        m_aboutViewModel->setAboutCacheData();
    }
    retranslate();
    restyle();
    showNotice();
    // The shown value is still 0 here, so the bar climbs from empty: a start value of 0.3 takes
    // about 30 ticks, or 600 ms.
    m_targetProgress = progress;
    startTick();
}

SignLoadingWidget::~SignLoadingWidget()
{
    // The timer is a child object and outlives this destructor's body, so it is stopped here
    // before the members go.
    if (m_tick) {
        m_tick->stop();
    }
}

// Restarts the climb from the previous target, even if the bar had not reached it. With 0.25 shown
// and a target of 0.3, a call with 0.5 shows 0.3 at once and then needs about 20 ticks (400 ms).
// From 0.5 down to 0.2, the first tick finds the shown value above the target and sets it to 0.2.
// An unchanged value leaves a running climb alone.
void SignLoadingWidget::setProgress(double progress)
{
    if (progress == m_targetProgress) {
        return;
    }
    m_shownProgress = m_targetProgress;
    m_targetProgress = progress;
    startTick();
    update();
}

// Stays true for one interval after the bar has reached its target, because tick stops the timer
// on the call after the last step.
bool SignLoadingWidget::tickRunning() const
{
    return m_tick && m_tick->isActive();
}

QRectF SignLoadingWidget::filledBarRect() const
{
    // Values outside 0 to 1 are limited for drawing only; the stored progress keeps them. A shown
    // value of 0.25 gives a width of 80, at x 0 in left-to-right and at x 240 in right-to-left
    // layouts.
    const double shown = std::clamp(m_shownProgress, 0.0, 1.0);
    const double width = kBarWidth * shown;
    // The bar fills from the start edge of the reading direction.
    const double x = layoutDirection() == Qt::RightToLeft ? kBarWidth - width : 0.0;
    return QRectF(x, 0, width, kBarHeight);
}

// The timer is made and connected once, on the first call; later calls restart the same one, so
// tick is not connected twice and a full interval passes before the next step.
void SignLoadingWidget::startTick()
{
    if (m_tick) {
        m_tick->stop();
    } else {
        m_tick = new AppTimer(this);
        connect(m_tick, &AppTimer::timeout, this, &SignLoadingWidget::tick);
    }
    m_tick->start(kTickMs);
}

void SignLoadingWidget::tick()
{
    // Steps of 0.01 add up with rounding errors: a value a hair below the
    // target counts as reached, and a step never overshoots it.
    constexpr double kEpsilon = 1e-9;
    if (m_shownProgress >= m_targetProgress - kEpsilon) {
        // Taking over the exact target removes the rounding remainder and also handles a target
        // below the shown value.
        m_shownProgress = m_targetProgress;
        m_tick->stop();
    } else {
        m_shownProgress = std::min(m_shownProgress + kStep, m_targetProgress);
    }
    m_bar->update();
}

void SignLoadingWidget::retranslate()
{
    m_loadingText->setText(Message::text(QStringLiteral("pf_loading")));
    m_cancel->setText(Message::text(QStringLiteral("cancel_upper")));
    const PackageInfo &info = m_app.appInfo.packageInfo;
    // The literal "Unknown" stands for a missing version and leaves the label empty rather than
    // showing it with a "v".
    m_version->setText(info.version == QStringLiteral("Unknown") ? QString() : versionText(info));
}

void SignLoadingWidget::restyle()
{
    const bool dark = CurrentTheme::isDark();
    SignViews::applyStyle(m_loadingText,
                          WindowTextStyles::colorTextStyle(SignColors::loadingPanelText(), dark ? 18 : 14,
                                                           AppFonts::robotoMedium));
    // The link borrows the background colour of the blue button as its text colour.
    SignViews::applyStyle(
        m_cancel, WindowTextStyles::colorTextStyle(WindowButtonStyles::blueButtonStyle(0).background, 14));
    const TextStyle small = WindowTextStyles::colorTextStyle(ZDColor::copyrightColor(), 12);
    SignViews::applyStyle(m_version, small);
    SignViews::applyStyle(m_notice, small);
    m_logo->setPath(WhiteLabelImages::homeNavLogo(m_configs));
    update();
}

// A missing view model, record or description each lead to an empty text, which hides the label so
// that it takes no room in the footer.
void SignLoadingWidget::showNotice()
{
    QString notice;
    if (m_aboutViewModel) {
        const auto &info = m_aboutViewModel->aboutEntity().infoEntity;
        if (info && info->desc) {
            notice = *info->desc;
        }
    }
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

void SignLoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(box, SignColors::loadingPanelBackground());
    painter.setPen(QPen(SignColors::loadingPanelBorder(), 1));
    painter.drawPath(box);
}

void SignLoadingWidget::changeEvent(QEvent *event)
{
    // The fill starts from the other edge when the reading direction flips, so the bar has to be
    // repainted.
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_bar->update();
    }
    QWidget::changeEvent(event);
}
