/*
 * Builds the about panel from the view model's record and keeps it current. The constructor takes
 * the cached record, wires four signals to rebuild(), starts the fetch and builds the first panel.
 * rebuild() changes nothing in place: it drops the old panel and makes a new one through
 * contentWidget(), poweredByWidget() and bottomBar(), so the pointers to frame, scroll area,
 * button and ring are reassigned on every pass. What survives a rebuild is the panel's position
 * and the state of the frame's flash. The height follows from which contact lines are empty, so
 * the content and subtractedHeight() must agree on that test.
 */
#include "business/settings/ui/settings_about_widget.h"

#include "app/global/app_utils.h"
#include "app/global/white_label_images.h"
#include "business/common/about/about_view_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_error_hooks.h"
#include "res/app_fonts.h"
#include "res/colors/about_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/window_text_styles.h"
#include "ui_kit/helpers/tap_detector.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/custom_network_image.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr double kLogoBase = 100;
constexpr double kPoweredByLogoBase = 25;
constexpr double kButtonSideSpace = 50;
constexpr double kButtonTextInset = 8;
constexpr double kButtonTextSize = 15;
constexpr double kAddressSideInset = 50;
constexpr double kActivityRadius = 10;

// An absent value and an empty one become the same empty string, so callers test isEmpty() alone.
QString textOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// Every text of the panel comes from the back office or a translation: never markup.
QLabel *styledLabel(const QString &text, const TextStyle &style, bool wrap = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wrap);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    // A style without a colour of its own leaves the label's present colour in place.
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
    return label;
}

// The small turning ring shown while the record is being fetched.
class ActivityRing : public QWidget
{
public:
    explicit ActivityRing(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(int(2 * kActivityRadius), int(2 * kActivityRadius));
        // The ring lies over the content, so presses must pass through it to what is underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        // A loop count of -1 repeats without end, one turn per second. The animation is a child of
        // the ring and stops when the ring is deleted.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        m_turn->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(CurrentTheme::data().primaryColor, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The 2 px inset leaves room for the pen, half of whose width falls outside the path. In
        // the 20 x 20 widget the arc runs in a 16 x 16 square.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise when positive. The
        // minus sign makes the ring turn clockwise: at 90 degrees the start is -1440. The span of
        // 270 * 16 = 4320 draws three quarters of a circle.
        const int start = int(-m_turn->currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 270 * 16);
    }

private:
    QVariantAnimation *m_turn;
};

// The bottom bar: its colour with the divider line along its top.
class BottomBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AboutColors::bottomBar());
        // Drawn after the background, which would otherwise cover the line.
        painter.fillRect(QRectF(0, 0, width(), 1), CurrentTheme::data().dividerColor);
    }
};

// The "ok" button: its caption on its own colour.
class OkButton : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AboutColors::buttonBackground());
        // The painter has to end before the base class opens its own on the same widget, as Qt
        // allows one active painter per paint device. The caption then lands on top of the colour.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

SettingsAboutWidget::SettingsAboutWidget(HttpUtils &http, NetWorkUtils *network, const AppUtils &app,
                                         const AppConfigs &configs, const Session &session,
                                         SpUtils &preferences, QWidget *context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_app(app)
    , m_configs(configs)
    , m_viewModel(std::make_shared<AboutViewModel>(http, configs, session, network, preferences))
{
    setObjectName(QStringLiteral("settingsAbout"));
    UIUtils::showNoticesOf(m_viewModel.get());
    m_viewState.build();
    // The cached record is in place before the first build below.
    const bool haveCache = m_viewModel->setAboutCacheData();

    // Each answer sets "loaded", and a new record comes with its own signal.
    connect(m_viewModel.get(), &AboutViewModel::aboutEntityChanged, this, &SettingsAboutWidget::rebuild);
    connect(m_viewModel.get(), &AboutViewModel::loadedChanged, this, &SettingsAboutWidget::rebuild);
    // Colours and translated texts are copied into the widgets when they are built, so a change of
    // theme or language needs a full rebuild to show.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SettingsAboutWidget::rebuild);
    connect(&Message::instance(), &Message::languageChanged, this, &SettingsAboutWidget::rebuild);

    AboutDataArgs args;
    args.haveCache = haveCache;
    args.showLoading = false;
    args.showToast = false;
    // The lambda captures nothing and takes the model and the arguments as parameters. A coroutine
    // copies its parameters into its own frame, while captures would be lost with the temporary
    // lambda at the first suspension. The shared pointer also keeps the model alive until the
    // fetch ends, even if the panel has been closed by then.
    AppErrorHooks::runGuarded(
        [](std::shared_ptr<AboutViewModel> model, AboutDataArgs request) -> QCoro::Task<> {
            // Made outside the co_await operand: GCC 12 destroys its temporaries twice.
            QCoro::Task<AboutDataResult> fetch = model->getAboutData(std::move(request));
            co_await fetch;
        }(m_viewModel, std::move(args)));
    // Builds the first panel without relying on a signal: the cached record, or empty lines
    // without one, is shown while the answer is awaited.
    rebuild();
    m_viewState.initState();
}

SettingsAboutWidget::~SettingsAboutWidget()
{
    // A fetch still running holds its own reference, so the model can outlive this widget. It is
    // therefore cleared here and not left to its destructor.
    m_viewModel->clear();
    m_viewState.dispose();
}

OverlayLayer *SettingsAboutWidget::show(QWidget *context, HttpUtils &http, NetWorkUtils *network,
                                        const AppUtils &app, const AppConfigs &configs,
                                        const Session &session, SpUtils &preferences)
{
    // The host widget of the context's window, not the context itself, becomes the view's
    // m_context, and rebuild() centres the panel on it.
    OverlayLayer *layer =
        OverlayLayer::open(context, new SettingsAboutWidget(http, network, app, configs, session, preferences,
                                                            OverlayLayer::hostFor(context)));
    if (layer) {
        layer->setObjectName(QStringLiteral("settingsAboutLayer"));
    }
    return layer;
}

int SettingsAboutWidget::subtractedHeight() const
{
    const AboutEntity &record = m_viewModel->aboutEntity();
    // A record without contact information counts as one with four empty lines: 140 is subtracted
    // and the panel is 428 high. With only e-mail and phone filled, 70 is subtracted, which gives
    // a panel of 498 and a scroll area of 426.
    const AboutInfoEntity info = record.infoEntity.value_or(AboutInfoEntity());
    int height = 0;
    for (const std::optional<QString> &line : {info.email, info.phone, info.address, info.desc}) {
        if (textOf(line).isEmpty()) {
            height += int(kOptionalLineHeight);
        }
    }
    return height;
}

bool SettingsAboutWidget::showPoweredByWidget() const
{
    const std::optional<WlSettings> &settings = m_viewModel->aboutEntity().wlSettings;
    // Missing settings and a missing flag both mean that the line is not shown.
    return settings && settings->powerBy.value_or(false);
}

void SettingsAboutWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating panel is in no layout, so its size is passed on by hand. A resize can come
    // before the first rebuild, when there is no panel yet.
    if (m_floating) {
        m_floating->setGeometry(rect());
    }
}

void SettingsAboutWidget::rebuild()
{
    m_viewState.build();
    // A rebuilt panel keeps the place the trader dragged it to.
    double start = (SystemUtils::getSafeScreenWidth(m_context ? m_context.data() : this) - kPanelWidth) / 2;
    double top = kTop;
    // The first build centres the panel: on a safe width of 1000 the start is (1000 - 432) / 2 =
    // 284. Later builds must read the position before the old panel is replaced below.
    if (m_floating && m_placed) {
        start = m_floating->start();
        top = m_floating->top();
    }
    if (m_floating) {
        // deleteLater() keeps the old panel alive until control is back in the event loop, since
        // the rebuild may have been set off from code still running inside it. Hiding it first
        // keeps both panels from showing together.
        m_floating->hide();
        m_floating->deleteLater();
    }

    auto *inner = new QWidget;
    auto *stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(contentWidget());
    ClassicStyleShadowBorderArgs frameArgs;
    frameArgs.child = inner;
    frameArgs.width = kPanelWidth;
    frameArgs.height = panelHeight();
    // A rebuild in the middle of a flash starts the new frame highlighted. The timer of
    // onTapOutside() then turns it off.
    frameArgs.highlighted = m_highlighted;
    m_frame = new ClassicStyleShadowBorderWidget(frameArgs);
    // The previous ring goes away with the old panel, so the pointer is cleared even when no new
    // ring is made.
    m_activity = nullptr;
    if (!m_viewModel->loaded()) {
        auto *ring = new ActivityRing(inner);
        m_activity = ring;
        // The ring is in no layout and is centred by hand: in a panel of 432 x 568 it sits at 206,
        // 274. It is raised because the content was added before it.
        ring->move((kPanelWidth - ring->width()) / 2, int((panelHeight() - ring->height()) / 2));
        ring->raise();
    }

    PositionChangeableArgs panelArgs;
    panelArgs.child = m_frame;
    panelArgs.width = kPanelWidth;
    panelArgs.height = panelHeight();
    panelArgs.initialStart = start;
    panelArgs.initialTop = top;
    // The guarded pointer turns a late tap into a no-op once the view is gone. Taps inside the
    // panel are ignored here.
    panelArgs.onTap = [self = QPointer<SettingsAboutWidget>(this)](bool inside) {
        if (self && !inside) {
            self->onTapOutside();
        }
    };
    m_floating = new PositionChangeableByDraggingWidget(panelArgs, this);
    m_floating->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown, which is
    // the case for every rebuild of an open view.
    m_floating->show();
    m_placed = true;
}

QWidget *SettingsAboutWidget::contentWidget()
{
    const AboutEntity &record = m_viewModel->aboutEntity();
    const AboutInfoEntity info = record.infoEntity.value_or(AboutInfoEntity());
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle lineStyle = theme.primaryTextTheme.headlineSmall.value_or(TextStyle());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *lines = new QWidget;
    auto *lineColumn = new QVBoxLayout(lines);
    lineColumn->setContentsMargins(0, 0, 0, 0);
    lineColumn->setSpacing(0);

    // The logo: the record's web image, else the white-label logo, which also
    // stands in while the web image loads or when it fails. The brand's own
    // colours are kept: no tint.
    const double logoWidth = WhiteLabelImages::logoWidth(m_configs, kLogoBase);
    const double logoHeight = WhiteLabelImages::logoHeight(m_configs, kLogoBase);
    QWidget *logo = nullptr;
    const QString logoAddress = textOf(record.logo);
    // The prefix covers https as well. An empty address, or one of another form, takes the
    // white-label branch.
    if (logoAddress.startsWith(QLatin1String("http"))) {
        CustomNetworkImageArgs args;
        args.url = logoAddress;
        args.placeholderPath = WhiteLabelImages::signLogo(m_configs);
        args.width = logoWidth;
        args.height = logoHeight;
        logo = new CustomNetworkImage(args);
    } else {
        CustomWlImageArgs args;
        args.path = WhiteLabelImages::signLogo(m_configs);
        args.width = logoWidth;
        args.height = logoHeight;
        logo = new CustomWlImage(args);
    }
    logo->setObjectName(QStringLiteral("aboutLogo"));
    // The fixed size keeps the lines below from moving when the web image replaces its
    // placeholder.
    logo->setFixedSize(qRound(logoWidth), qRound(logoHeight));
    lineColumn->addSpacing(50);
    lineColumn->addWidget(logo, 0, Qt::AlignHCenter);
    lineColumn->addSpacing(20);

    const TextStyle websiteStyle =
        theme.textTheme.titleSmall.value_or(TextStyle()).withFontFamily(AppFonts::robotoRegular);
    // Web site, version and company keep their rows even when the text is empty, which is why
    // subtractedHeight() does not count them.
    lineColumn->addWidget(styledLabel(textOf(info.website), websiteStyle));
    lineColumn->addSpacing(20);
    QLabel *version = styledLabel(QStringLiteral("v") + m_app.getAboutVersion(), lineStyle);
    version->setObjectName(QStringLiteral("aboutVersion"));
    lineColumn->addWidget(version);
    lineColumn->addSpacing(20);
    lineColumn->addWidget(styledLabel(textOf(info.company), lineStyle));
    lineColumn->addSpacing(20);
    // An empty line is left out together with the space after it. The test must match the one in
    // subtractedHeight(), or the panel's height no longer fits its content. The same holds for
    // phone, address and description.
    if (!textOf(info.email).isEmpty()) {
        lineColumn->addWidget(styledLabel(textOf(info.email), lineStyle));
        lineColumn->addSpacing(20);
    }
    if (!textOf(info.phone).isEmpty()) {
        lineColumn->addWidget(styledLabel(textOf(info.phone), lineStyle));
        lineColumn->addSpacing(20);
    }
    if (!textOf(info.address).isEmpty()) {
        auto *address = new QWidget;
        auto *addressRow = new QHBoxLayout(address);
        addressRow->setContentsMargins(kAddressSideInset, 0, kAddressSideInset, 0);
        addressRow->addWidget(styledLabel(textOf(info.address), lineStyle, true));
        lineColumn->addWidget(address);
        lineColumn->addSpacing(20);
    }
    if (!textOf(info.desc).isEmpty()) {
        lineColumn->addWidget(styledLabel(textOf(info.desc), lineStyle, true));
        lineColumn->addSpacing(10);
    }
    // Cleared first, because the line of the previous build is deleted with its panel and this
    // build may not make one.
    m_poweredBy = nullptr;
    if (showPoweredByWidget()) {
        lineColumn->addSpacing(10);
        m_poweredBy = poweredByWidget();
        lineColumn->addWidget(m_poweredBy, 0, Qt::AlignHCenter);
    }
    lineColumn->addSpacing(15);
    // Takes up spare height, so the lines stay together at the top when they are shorter than the
    // scroll area.
    lineColumn->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("aboutScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines follow the width of the viewport, so long addresses and descriptions wrap and do
    // not run past the edge, where no horizontal bar could reach them.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    lines->setAutoFillBackground(false);
    m_scroll->setWidget(lines);
    // With all four optional lines this is 568 - 72 = 496. Longer content scrolls while the bottom
    // bar stays in place.
    m_scroll->setFixedHeight(qRound(scrollHeight()));
    column->addWidget(m_scroll);
    // The bottom bar takes what is left of the panel.
    column->addWidget(bottomBar(), 1);
    return content;
}

QWidget *SettingsAboutWidget::poweredByWidget()
{
    const TextStyle style = CurrentTheme::data().textTheme.labelSmall.value_or(TextStyle());
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("aboutPoweredBy"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The two trailing spaces are the gap between caption and logo, as the row's own spacing is 0.
    row->addWidget(
        styledLabel(Message::text(QStringLiteral("powered_by_name")) + QStringLiteral("  "), style), 0,
        Qt::AlignBottom);
    CustomNetworkImageArgs args;
    args.url = textOf(m_viewModel->aboutEntity().powerByLogo);
    args.placeholderPath = DesktopImages::poweredByLogo();
    args.width = WhiteLabelImages::logoWidth(m_configs, kPoweredByLogoBase);
    args.height = WhiteLabelImages::logoHeight(m_configs, kPoweredByLogoBase);
    row->addWidget(new CustomNetworkImage(args), 0, Qt::AlignBottom);
    return line;
}

QWidget *SettingsAboutWidget::bottomBar()
{
    auto *bar = new BottomBar;
    bar->setMinimumHeight(1);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const TextStyle style =
        WindowTextStyles::colorTextStyle(AboutColors::buttonText(), kButtonTextSize, AppFonts::trebuchetMs);
    auto *button = new OkButton(Message::text(QStringLiteral("ok")));
    button->setTextFormat(Qt::PlainText);
    button->setObjectName(QStringLiteral("aboutOk"));
    button->setAlignment(Qt::AlignCenter);
    button->setFont(style.font(button->font()));
    QPalette palette = button->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    button->setPalette(palette);
    // The margins belong to the label, and OkButton fills its whole rectangle, so the coloured
    // area is 100 wider and 16 higher than the caption. The margins also take presses.
    button->setContentsMargins(kButtonSideSpace, kButtonTextInset, kButtonSideSpace, kButtonTextInset);
    button->setCursor(Qt::PointingHandCursor);
    TapDetector::attach(button, [self = QPointer<SettingsAboutWidget>(this)] {
        if (self) {
            self->close();
        }
    });
    m_okButton = button;
    row->addWidget(button, 0, Qt::AlignCenter);
    return bar;
}

void SettingsAboutWidget::onTapOutside()
{
    // A press during a flash is dropped, so no second timer runs and the flash is not prolonged.
    if (m_highlighted) {
        return;
    }
    m_highlighted = true;
    if (m_frame) {
        m_frame->setHighlighted(true);
    }
    AppClock::singleShot(kFlashMs, this, [this] {
        m_highlighted = false;
        // The frame is read again when the timer fires, not captured, because a rebuild may have
        // replaced it in the meantime.
        if (m_frame) {
            m_frame->setHighlighted(false);
        }
    });
}

void SettingsAboutWidget::close()
{
    // The view can sit several levels below its layer, so the parents are searched upwards for the
    // nearest one. Closing goes through the layer, which holds the barrier too.
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(holder)) {
            layer->close();
            return;
        }
    }
    // Reached when the view was placed without an overlay. Deletion is deferred because the call
    // may come from the tap handler of the view's own button.
    deleteLater();
}
