#include "business/books/ui/book_panel_main_view.h"

#include "app/global/app_configs.h"
#include "business/books/book_panel_view_model.h"
#include "business/books/book_table_layout.h"
#include "business/books/order_page_data_manager.h"
#include "business/books/position_page_data_manager.h"
#include "business/books/ticket_page_data_manager.h"
#include "business/books/ui/book_developer_menu.h"
#include "business/books/ui/book_page_views.h"
#include "business/books/ui/book_panel_tab_bar.h"
#include "business/books/ui/desktop_book_action_hooks.h"
#include "business/shell/panel_placeholder_view.h"
#include "business/shell/session_context.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The 15 x 15 decoration at the end of the tab strip, 10 px from the top and
// the end; mirrored right to left.
class DecorationImage final : public HoverWidget
{
public:
    explicit DecorationImage(QWidget *parent)
        : HoverWidget(parent)
    {
        setObjectName(QStringLiteral("bookPanelDecoration"));
        setFixedSize(15, 25);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetImageOptions options;
        options.mirrored = RtlGeometry::isRtl(this);
        AssetImage::paint(painter, QRectF(0, 10, 15, 15), DesktopImages::bookPanelDecoration(), options);
    }
};

} // namespace

BookPanelMainView::BookPanelMainView(SessionContext &context, QWidget *parent)
    : QWidget(parent)
    , m_global(context.globalData)
    , m_pageMakers(context.bookPages)
    , m_viewModel(
          new BookPanelViewModel(context.configs->serverVersion, context.session->executionMode(), this))
    , m_developer(new BookDeveloperMenu(this, context.developerMenu, context.business, *context.configs,
                                        *context.session))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("bookPanel"));
    setAttribute(Qt::WA_StyledBackground);
    // Heard before any page's own handler: replacing the panel's style sheet
    // polishes every widget inside again, which puts back the palette each
    // one had at its last polish. Pages recolouring after it keep their colours.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &BookPanelMainView::applyTheme);
    DesktopBookActionHooks::ensureFor(context);

    const QString mode = context.session->executionMode();
    m_types = BookPanelTabs::titleTypes(context.configs->serverVersion, mode);
    const int first = BookPanelTabs::firstIndex(m_types, mode);
    GlobalDataManager &global = m_global;
    global.bookTabIndex = first;
    global.bookTabType = m_types.value(first);

    // The positions book builds its ticket sub-rows from the tickets book in
    // ticket mode; the orders book always exists.
    const bool ticketMode = mode == QStringLiteral("ticket");
    std::shared_ptr<TicketPageModel> ticketModel;
    if (ticketMode) {
        if (auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager())) {
            ticketModel = tickets->viewModel();
        }
    }
    if (m_types.contains(BookPanelTitleType::position)) {
        if (auto positions = std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager())) {
            positions->init(ticketModel);
        }
    }
    global.orderManager();

    // Main tabs, then the right-hand group (price alerts, news, calendar).
    QStringList mainTitles;
    QStringList rightTitles;
    for (BookPanelTitleType type : m_types) {
        const bool right = type == BookPanelTitleType::priceAlert || type == BookPanelTitleType::news ||
                           type == BookPanelTitleType::economic;
        (right ? rightTitles : mainTitles).append(BookPanelTabs::titleKey(type));
    }
    m_tabs = new BookPanelTabBar(
        mainTitles, rightTitles, first, [this](int index) { selectTab(index); }, this);
    m_decoration = new DecorationImage(this);
    m_decoration->setOnTap([this] { m_developer->tap(); });
    // Five taps open the support commands: a gesture, not a stop for Tab.
    m_decoration->setFocusPolicy(Qt::NoFocus);
    m_decoration->setAccessibleName(Message::text(QStringLiteral("support_commands")));
    m_tabs->setTrailing(m_decoration);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("bookPanelLine"));
    line->setFixedHeight(2);
    column->addWidget(m_tabs);
    column->addWidget(line);
    column->addWidget(m_stack, 1);

    m_stack->setCurrentWidget(page(first));
    applyTheme();
}

BookPanelMainView::~BookPanelMainView()
{
    // The pages go first, so that those removing their observers on the way
    // out still find the view model.
    delete m_stack;
    m_pages.clear();
    m_viewModel->clear();
}

int BookPanelMainView::currentIndex() const
{
    return m_tabs->selectedIndex();
}

QWidget *BookPanelMainView::decoration() const
{
    return m_decoration;
}

QWidget *BookPanelMainView::page(int index)
{
    if (index < 0 || index >= m_types.size()) {
        return nullptr;
    }
    if (QWidget *built = m_pages.value(index)) {
        return built;
    }
    // A book page needs its data manager (none before the books are registered).
    GlobalDataManager &global = m_global;
    QWidget *made = nullptr;
    switch (m_types.at(index)) {
    case BookPanelTitleType::order:
        if (std::dynamic_pointer_cast<OrderPageDataManager>(global.orderManager())) {
            made = new OrderPageView(global, m_stack);
        }
        break;
    case BookPanelTitleType::ticket:
        if (std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager())) {
            made = new TicketPageView(global, m_stack, &m_pageMakers);
        }
        break;
    case BookPanelTitleType::position:
        if (std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager())) {
            made = new PositionPageView(global, m_stack);
        }
        break;
    default:
        made = m_pageMakers.makePage(m_types.at(index), m_stack, m_viewModel);
        break;
    }
    if (!made) {
        // Pages of other parts of the terminal stand here until they are built.
        const QString key = BookPanelTabs::titleKey(m_types.at(index));
        made = new PanelPlaceholderView([key] { return key; }, m_stack);
    }
    m_pages.insert(index, made);
    m_stack->addWidget(made);
    // A page's tables are called what its tab says, in the language on show.
    const QString key = BookPanelTabs::titleKey(m_types.at(index));
    const QPointer<QWidget> guard(made);
    const auto nameTables = [guard, key] {
        if (guard) {
            for (QAbstractItemView *table : guard->findChildren<QAbstractItemView *>()) {
                table->setAccessibleName(Message::text(key));
            }
        }
    };
    nameTables();
    connect(&Message::instance(), &Message::languageChanged, made, nameTables);
    return made;
}

void BookPanelMainView::selectTab(int index)
{
    if (index < 0 || index >= m_types.size()) {
        return;
    }
    if (m_tabs->selectedIndex() != index) {
        m_tabs->setSelectedIndex(index);
    }
    m_stack->setCurrentWidget(page(index));
    GlobalDataManager &global = m_global;
    global.bookTabIndex = index;
    global.bookTabType = m_types.at(index);
    switch (m_types.at(index)) {
    case BookPanelTitleType::order:
        if (auto orders = std::dynamic_pointer_cast<OrderPageDataManager>(global.orderManager())) {
            orders->upgradeDataAndUpdateWidget();
        }
        break;
    case BookPanelTitleType::ticket:
        if (auto tickets = std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager())) {
            tickets->upgradeDataAndUpdateWidget();
        }
        break;
    case BookPanelTitleType::position:
        if (auto positions = std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager())) {
            positions->upgradeDataAndUpdateWidget();
        }
        break;
    default:
        break;
    }
    m_viewModel->pageChangedNotify(index);
}

void BookPanelMainView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    setStyleSheet(QStringLiteral("QWidget#bookPanel { background: %1; border: 1px solid %2; }"
                                 "QWidget#bookPanelLine { background: %2; }")
                      .arg(theme.scaffoldColor.name(), theme.dividerColor.name()));
    m_decoration->update();
}
