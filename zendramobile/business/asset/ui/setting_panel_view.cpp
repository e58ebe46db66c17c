/*
 * Shows a draggable panel with a side menu and the commission rates of the chosen tab, either
 * alone or inside an overlay layer. The constructor builds the fixed parts once and then starts
 * the loader; from there on rebuildContent() is the single place that replaces the tab, for a menu
 * click as well as a loader change. The tabs point straight into the loader's rows, so a change
 * must reach rebuildContent() before the old tab is used again.
 */
#include "business/asset/ui/setting_panel_view.h"

#include "business/asset/commission_rates_loader.h"
#include "business/asset/ui/account_label.h"
#include "business/asset/ui/commission_rate_views.h"
#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_line.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/system_utils.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 50;
constexpr int kMenuWidth = 190;
constexpr int kFootHeight = 55;

QString menuStyle()
{
    const ThemeData &theme = CurrentTheme::data();
    return QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: none; color: %1; "
                          "background: transparent; font-size: 13px; }"
                          "QPushButton:checked { color: %2; background: %3; }"
                          "QPushButton:hover { background: %3; }")
        .arg(theme.colorScheme.secondary.name(), theme.primaryColor.name(), theme.hoverColor.name());
}

} // namespace

SettingPanelView::SettingPanelView(QWidget *footBar, HttpUtils &http, SignInHelper *backOffice,
                                   const Session &session, QWidget *parent)
    : QWidget(parent)
    , m_loader(new CommissionRatesLoader(http, backOffice, session, this))
    , m_titles{Message::text(QStringLiteral("fx_commission")),
               Message::text(QStringLiteral("stock_cfd_crypto_comm"))}
{
    setObjectName(QStringLiteral("commissionRatesPanel"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(inner);
    header->setFixedHeight(kHeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 12, 0);
    auto *title = new AccountLabel(AccountLabel::Role::title, header);
    title->setText(Message::text(QStringLiteral("commission_rates")));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto *closeIcon = new QToolButton(header);
    closeIcon->setObjectName(QStringLiteral("commissionRatesClose"));
    closeIcon->setAutoRaise(true);
    closeIcon->setCursor(Qt::PointingHandCursor);
    closeIcon->setIcon(QIcon(AssetImage::pixmap(DesktopImages::commonClose(), QSize(16, 16))));
    connect(closeIcon, &QToolButton::clicked, this, &SettingPanelView::close);
    headerRow->addWidget(closeIcon);
    column->addWidget(header);
    column->addWidget(new CommonLine({}, inner));

    auto *body = new QWidget(inner);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto *menu = new QWidget(body);
    menu->setFixedWidth(kMenuWidth);
    auto *menuColumn = new QVBoxLayout(menu);
    menuColumn->setContentsMargins(0, 8, 0, 8);
    menuColumn->setSpacing(0);
    // The position in m_titles is the tab number: it goes through switchIndex() to the matching
    // case in contentWidget(). A title added without a case leaves the content empty.
    for (int i = 0; i < m_titles.size(); ++i) {
        auto *item = new QPushButton(m_titles.at(i), menu);
        item->setCheckable(true);
        item->setMinimumHeight(40);
        item->setCursor(Qt::PointingHandCursor);
        item->setStyleSheet(menuStyle());
        connect(item, &QPushButton::clicked, this, [this, i] { switchIndex(i); });
        m_menu << item;
        menuColumn->addWidget(item);
    }
    menuColumn->addStretch(1);
    bodyRow->addWidget(menu);
    m_contentSlot = new QWidget(body);
    auto *slotColumn = new QVBoxLayout(m_contentSlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    bodyRow->addWidget(m_contentSlot, 1);
    column->addWidget(body, 1);
    column->addWidget(new CommonLine({}, inner));
    // The inner widget becomes the bar's owner, so the bar goes away with the panel; with no bar
    // the panel ends at the divider.
    if (footBar) {
        footBar->setParent(inner);
        column->addWidget(footBar);
    }

    ClassicStyleShadowBorderArgs frameArgs;
    frameArgs.child = inner;
    frameArgs.width = kWidth;
    frameArgs.height = kHeight;
    m_frame = new ClassicStyleShadowBorderWidget(frameArgs);

    // Placed by hand, since it belongs to no layout: a spinner 40 wide and 40 high would sit at
    // 335, 240. Mouse presses pass through it to the menu and the rates below.
    auto *spinner = new LoadingIndicator(inner);
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner->resize(spinner->sizeHint());
    spinner->move((kWidth - spinner->width()) / 2, (kHeight - spinner->height()) / 2);
    m_spinner = spinner;

    // The panel starts centred across the width: where 1440 is available, its start is (1440 -
    // 710) / 2 = 365.
    PositionChangeableArgs panelArgs;
    panelArgs.child = m_frame;
    panelArgs.width = kWidth;
    panelArgs.height = kHeight;
    // Placed once; the trader may drag it elsewhere.
    panelArgs.initialStart = (SystemUtils::getSafeScreenWidth(parent ? parent : this) - kWidth) / 2;
    panelArgs.initialTop = kTop;
    panelArgs.onTap = [self = QPointer<SettingPanelView>(this)](bool inside) {
        if (self && !inside) {
            self->onTapOutside();
        }
    };
    m_floating = new PositionChangeableByDraggingWidget(panelArgs, this);

    // Connected before start(), so that a change sent during the start is not missed. The first
    // rebuild also comes before it and fills the slot from whatever the loader holds so far.
    connect(m_loader, &CommissionRatesLoader::changed, this, &SettingPanelView::rebuildContent);
    rebuildContent();
    m_loader->start();
}

SettingPanelView::~SettingPanelView() = default;

// The bar comes first because the panel takes it in its constructor, and the cancel button can be
// connected only once the panel exists. Returns null when no layer was opened.
OverlayLayer *SettingPanelView::showCommissionDialog(QWidget *context, HttpUtils &http,
                                                     SignInHelper *backOffice, const Session &session)
{
    auto *bar = new QWidget;
    bar->setFixedHeight(kFootHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->addStretch(1);
    auto *cancel = new QPushButton(Message::text(QStringLiteral("cancel_upper")), bar);
    cancel->setObjectName(QStringLiteral("commissionRatesCancel"));
    cancel->setFixedSize(96, 36);
    cancel->setCursor(Qt::PointingHandCursor);
    const ThemeData &theme = CurrentTheme::data();
    cancel->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; "
                       "border-radius: 4px; font-size: 13px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(theme.colorScheme.secondary.name(), theme.dividerColor.name(), theme.hoverColor.name()));
    row->addWidget(cancel);
    auto *panel = new SettingPanelView(bar, http, backOffice, session, OverlayLayer::hostFor(context));
    connect(cancel, &QPushButton::clicked, panel, &SettingPanelView::close);
    OverlayLayer *layer = OverlayLayer::open(context, panel);
    if (layer) {
        layer->setObjectName(QStringLiteral("commissionRatesLayer"));
    }
    return layer;
}

void SettingPanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating part covers the whole view, so presses beside the frame land in it and can be
    // reported as outside. It is null until the constructor has almost finished.
    if (m_floating) {
        m_floating->setGeometry(rect());
    }
}

void SettingPanelView::switchIndex(int index)
{
    m_selected = index;
    rebuildContent();
}

// Makes the tab without a parent; rebuildContent() puts it in place.
QWidget *SettingPanelView::contentWidget(int index)
{
    const QList<AccountRateSymbolModel> &accounts = m_loader->accountRows();
    // Account rows go by position, the first for tab 0 and the second for tab 1. With one row
    // loaded, tab 1 tests 1 < 1, gets nothing and leaves out its account block.
    const auto accountRow = [&accounts](int at) {
        return at < accounts.size() ? std::optional<AccountRateSymbolModel>(accounts.at(at)) : std::nullopt;
    };
    switch (index) {
    case 0:
        return new CommissionRateFXWidget(accountRow(0), &m_loader->fxRows());
    case 1:
        return new CommissionRateOtherWidget(accountRow(1), &m_loader->otherRows());
    default:
        return nullptr;
    }
}

void SettingPanelView::rebuildContent()
{
    // The old views point into rows that may have been replaced: they go now.
    delete m_content;
    m_content = nullptr;
    if (QWidget *made = contentWidget(m_selected)) {
        // Both cases of contentWidget() return subclasses of CommissionRateTabWidget, which is
        // what makes the unchecked cast valid; a new tab has to derive from it too.
        m_content = static_cast<CommissionRateTabWidget *>(made);
        m_content->setParent(m_contentSlot);
        m_contentSlot->layout()->addWidget(m_content);
    }
    // A click on the chosen button unchecks it, because it is checkable. This pass checks it
    // again, so switchIndex() has to rebuild even for an unchanged index.
    for (int i = 0; i < m_menu.size(); ++i) {
        m_menu.at(i)->setChecked(i == m_selected);
    }
    m_spinner->setVisible(!m_loader->loaded());
    m_spinner->raise();
}

// Taps during a flash are dropped: with taps at 0 and 30 ms, the highlight still ends 50 ms after
// the first, and no second timer is started.
void SettingPanelView::onTapOutside()
{
    if (m_flashing) {
        return;
    }
    m_flashing = true;
    m_frame->setHighlighted(true);
    AppClock::singleShot(kFlashMs, this, [this] {
        m_flashing = false;
        m_frame->setHighlighted(false);
    });
}

// Hides QWidget::close(). Climbs to the nearest overlay layer and closes that; standing alone, the
// panel deletes itself, later and not at once, because the call can come from its own close
// button's signal.
void SettingPanelView::close()
{
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(holder)) {
            layer->close();
            return;
        }
    }
    deleteLater();
}
