/*
 * Builds the two button cells that end the rows of orders and tickets. Each constructor fixes its
 * buttons, and their click handlers keep only this and read the members at the time of the click.
 * Trading clicks go through BookActionGuard::pass first and then on to the hooks, an
 * OrderOperateManager or a callback from the arguments; the chart click goes straight to the main
 * chart's model. The ticket cell chooses its buttons once from its arguments, so a row whose
 * selection changes needs a new cell.
 */
#include "business/books/ui/book_action_widgets.h"

#include "app/global.h"
#include "business/books/book_action_hooks.h"
#include "business/books/ui/hover_image_tip_widget.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

bool BookActionGuard::pass(Session &session)
{
    // The click gate comes first, so a click it refuses never reaches the permission check.
    if (!Global::validDelayButtonCanClick()) {
        return false;
    }
    return !Global::globalPermissionIfViewOnly(session);
}

namespace {

QString tip(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

// The symbol object's name wins when the ticket has one; otherwise the ticket's own sym is used.
QString symbolOf(const Ticket &ticket)
{
    return ticket.symbol ? ticket.symbol->sym : ticket.sym;
}

} // namespace

// ---- OrderActionWidget ---------------------------------------------------------------------

OrderActionWidget::OrderActionWidget(const Order &order, OrderRequestSlot &requests,
                                     const AppConfigs &configs, const SettingsDataManager &settings,
                                     Session &session, std::shared_ptr<BookActionHooks> hooks,
                                     QWidget *parent)
    : QWidget(parent)
    , m_order(order)
    , m_requests(requests)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("orderAction"));
    setFixedHeight(43);
    const QPointer<QWidget> self = this;
    m_modify = new HoverImageTipWidget(
        tip("settings_profile_modify"), [] { return DesktopImages::commonEdit(); }, false,
        [this] {
            // The guard runs before the hooks are looked at, so without hooks a click still passes
            // through the gate and then opens nothing.
            if (BookActionGuard::pass(m_session)) {
                if (m_hooks) {
                    m_hooks->openOrderPanel(this, m_order, modifyTab(m_order));
                }
            }
        },
        this);
    m_modify->setObjectName(QStringLiteral("orderModify"));
    m_cancel = new HoverImageTipWidget(
        tip("cancel"), [] { return DesktopImages::commonItemCancel(); }, false,
        [this] {
            if (BookActionGuard::pass(m_session)) {
                // Each click makes its own operation. The order has to be set before closeOrder,
                // which takes no argument and so cannot be told otherwise which order is meant.
                OrderOperateManager operation(m_requests, m_configs, m_settings, m_session, m_hooks);
                operation.order = m_order;
                operation.closeOrder();
            }
        },
        this);
    m_cancel->setObjectName(QStringLiteral("orderCancel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(m_modify);
    row->addWidget(m_cancel);
}

int OrderActionWidget::modifyTab(const Order &order)
{
    switch (order.ordType) {
    case OrderType::threshold:
        return 3;
    case OrderType::limit:
        return 1;
    // Market, stop or whatever other type an order may have shares this tab, so a type added later
    // lands here unless it gets a case of its own.
    default:
        return 2;
    }
}

// ---- TicketActionWidget --------------------------------------------------------------------

bool TicketActionWidget::tradingPasses() const
{
    // A missing session refuses the click before the guard is called, so the click gate is not
    // touched either.
    return m_args.session && BookActionGuard::pass(*m_args.session);
}

TicketActionWidget::TicketActionWidget(TicketActionArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("ticketAction"));
    setFixedHeight(kHeight);
    m_chart = new HoverImageTipWidget(
        tip("chart"), [] { return DesktopImages::marketAddIcon(); }, true,
        [this] {
            // Each step towards the chart model may be null, and then the click does nothing. The
            // local shared pointer keeps the manager alive while the symbol changes.
            const std::shared_ptr<MainDataManager> main =
                m_args.global ? m_args.global->mainDataManager() : nullptr;
            if (MainDataModel *model = main ? main->dataManager() : nullptr) {
                model->changeSymbol(symbolOf(m_args.ticket));
            }
        },
        this);
    m_chart->setObjectName(QStringLiteral("ticketChart"));
    // The middle button depends on both flags, the close button further down on the selection
    // alone. A selected ticket with no merge offered therefore gets modify beside close selected.
    if (showsMerge()) {
        m_middle = new HoverImageTipWidget(
            tip("merge"), [] { return DesktopImages::bookMergeIcon(); }, true,
            [this] {
                if (tradingPasses() && m_args.onMerge) {
                    m_args.onMerge();
                }
            },
            this);
        m_middle->setObjectName(QStringLiteral("ticketMerge"));
    } else {
        m_middle = new HoverImageTipWidget(
            tip("settings_profile_modify"), [] { return DesktopImages::commonEdit(); }, false,
            [this] {
                if (tradingPasses()) {
                    if (m_args.hooks) {
                        // The last argument is all that sets this call apart from the close
                        // button's: 0 for modify, 1 for close.
                        m_args.hooks->openTicketPanel(this, m_args.ticket, 0);
                    }
                }
            },
            this);
        m_middle->setObjectName(QStringLiteral("ticketModify"));
    }
    if (m_args.selected) {
        m_close = new HoverImageTipWidget(
            tip("close_selected"), [] { return DesktopImages::commonPatchCancel(); }, false,
            [this] {
                if (tradingPasses() && m_args.onCloseSelected) {
                    m_args.onCloseSelected();
                }
            },
            this);
        m_close->setObjectName(QStringLiteral("ticketCloseSelected"));
    } else {
        m_close = new HoverImageTipWidget(
            tip("close_table"), [] { return DesktopImages::commonItemCancel(); }, false,
            [this] {
                if (tradingPasses()) {
                    if (m_args.hooks) {
                        m_args.hooks->openTicketPanel(this, m_args.ticket, 1);
                    }
                }
            },
            this);
        m_close->setObjectName(QStringLiteral("ticketClose"));
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, m_args.inPositionRow ? 28 : 8, 0);
    row->setSpacing(7);
    // The stretch takes up the spare width, so the icons stay at the right end however wide the
    // cell is.
    row->addStretch(1);
    row->addWidget(m_chart);
    row->addWidget(m_middle);
    row->addWidget(m_close);
}

void TicketActionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    QColor background = theme.scaffoldColor;
    // The case with both flags must be tested first, or the either-or test below would catch it.
    // Selected in a position row gives onSecondaryContainer, just one of the two gives
    // secondaryContainer, and neither keeps scaffoldColor. The theme is read at each paint, so a
    // changed theme shows at the next repaint.
    if (m_args.selected && m_args.inPositionRow) {
        background = theme.colorScheme.onSecondaryContainer;
    } else if (m_args.selected || m_args.inPositionRow) {
        background = theme.colorScheme.secondaryContainer;
    }
    painter.fillRect(rect(), background);
}
