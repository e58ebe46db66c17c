/*
 * Shows a tab bar over a stack of pages, where one index names a tab, its entry in m_types and its
 * page in m_pages. The constructor picks the tabs for the server version and execution mode,
 * prepares the book managers and shows the first page. After that a click goes to selectTab, which
 * gets the page from page(), records the choice in GlobalDataManager and asks the book's manager
 * to refresh. page() builds a page on first need and keeps it. Titles and colours are set once at
 * the end of construction, then again on the language and theme signals.
 */
#include "business/books/desktop/book_panel_main_view.h"

#include "app/global/app_configs.h"
#include "business/books/data_manager/order_page_data_manager.h"
#include "business/books/data_manager/position_page_data_manager.h"
#include "business/books/data_manager/ticket_page_data_manager.h"
#include "business/books/desktop/book_page_views.h"
#include "business/books/desktop/book_panel_page_makers.h"
#include "business/books/desktop/book_table_layout.h"
#include "business/books/desktop/desktop_book_action_hooks.h"
#include "business/main/desktop/panel_placeholder_view.h"
#include "common/languages/message_utils.h"
#include "common/storage/session.h"
#include "res/current_theme.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

BookPanelMainView::BookPanelMainView(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("bookPanel"));
    // Without this attribute a plain QWidget subclass does not paint the background and border
    // that applyTheme sets for its object name.
    setAttribute(Qt::WA_StyledBackground);
    DesktopBookActionHooks::installOnce();

    const QString mode = Session::instance().executionMode();
    m_types = BookPanelTabs::titleTypes(AppConfigs::instance().serverVersion, mode);
    const int first = BookPanelTabs::firstIndex(m_types, mode);
    GlobalDataManager &global = GlobalDataManager::instance();
    global.bookTabIndex = first;
    // value() gives a default type when first lies outside the list, where at() would assert.
    global.bookTabType = m_types.value(first);

    // The positions book builds its ticket sub-rows from the tickets book in
    // ticket mode; the orders book always exists.
    const bool ticketMode = mode == QStringLiteral("ticket");
    // Stays null outside ticket mode, and also when the ticket manager is of another class;
    // positions->init below then receives the null pointer.
    std::shared_ptr<TicketPageModelDesktop> ticketModel;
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

    m_tabs->setObjectName(QStringLiteral("bookPanelTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setFixedHeight(50);
    // One tab per type, in the same order, keeps tab indexes equal to m_types indexes. The titles
    // stay empty until retranslate runs below.
    for (int i = 0; i < m_types.size(); ++i) {
        m_tabs->addTab(QString());
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("bookPanelLine"));
    line->setFixedHeight(2);
    column->addWidget(m_tabs);
    column->addWidget(line);
    column->addWidget(m_stack, 1);

    m_tabs->setCurrentIndex(first);
    // The first page is shown without selectTab, so no refresh is requested here; the globals were
    // already set above.
    m_stack->setCurrentWidget(page(first));
    // tabBarClicked answers mouse clicks, not setCurrentIndex, so selectTab can move the tab
    // without calling itself. A click on the current tab arrives too and refreshes its book again.
    connect(m_tabs, &QTabBar::tabBarClicked, this, &BookPanelMainView::selectTab);
    connect(&Message::instance(), &Message::languageChanged, this, &BookPanelMainView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &BookPanelMainView::applyTheme);
    retranslate();
    applyTheme();
}

BookPanelMainView::~BookPanelMainView() = default;

int BookPanelMainView::currentIndex() const
{
    return m_tabs->currentIndex();
}

QWidget *BookPanelMainView::page(int index)
{
    if (index < 0 || index >= m_types.size()) {
        return nullptr;
    }
    // value() gives nullptr for an index that has no page yet.
    if (QWidget *built = m_pages.value(index)) {
        return built;
    }
    // A book page needs its data manager (none before the books are registered).
    GlobalDataManager &global = GlobalDataManager::instance();
    QWidget *made = nullptr;
    switch (m_types.at(index)) {
    case BookPanelTitleType::order:
        if (std::dynamic_pointer_cast<OrderPageDataManager>(global.orderManager())) {
            made = new OrderPageView(m_stack);
        }
        break;
    case BookPanelTitleType::ticket:
        if (std::dynamic_pointer_cast<TicketPageDataManager>(global.ticketManager())) {
            made = new TicketPageView(m_stack);
        }
        break;
    case BookPanelTitleType::position:
        if (std::dynamic_pointer_cast<PositionPageDataManager>(global.positionManager())) {
            made = new PositionPageView(m_stack);
        }
        break;
    default:
        made = BookPanelPageMakers::make(m_types.at(index), m_stack);
        break;
    }
    if (!made) {
        // Pages of other parts of the terminal stand here until they are built.
        const QString key = BookPanelTabs::titleKey(m_types.at(index));
        // A placeholder is kept like a real page, so a manager or maker has to be registered
        // before its tab is first shown. The key is captured by value because the function
        // outlives this call.
        made = new PanelPlaceholderView([key] { return key; }, m_stack);
    }
    m_pages.insert(index, made);
    m_stack->addWidget(made);
    return made;
}

void BookPanelMainView::selectTab(int index)
{
    // Qt reports a click beside the tabs as index -1, which ends here.
    if (index < 0 || index >= m_types.size()) {
        return;
    }
    m_tabs->setCurrentIndex(index);
    // For an index in range page() falls back to a placeholder, so the stack gets a widget. The
    // page is built before the refresh below, so it can receive the result.
    m_stack->setCurrentWidget(page(index));
    GlobalDataManager &global = GlobalDataManager::instance();
    // Written before the refresh, so code that runs during it reads the new tab.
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
}

void BookPanelMainView::retranslate()
{
    for (int i = 0; i < m_types.size(); ++i) {
        m_tabs->setTabText(i, Message::text(BookPanelTabs::titleKey(m_types.at(i))));
    }
}

void BookPanelMainView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    const QString outline = theme.colorScheme.outline.name();
    // The 46px minimum height plus the 4px bottom border fills the bar's fixed 50px. Unselected
    // tabs carry a transparent border of the same width, so selecting one does not shift its text.
    setStyleSheet(
        QStringLiteral("QWidget#bookPanel { background: %1; border: 1px solid %2; }"
                       "QWidget#bookPanelLine { background: %2; }"
                       "QTabBar#bookPanelTabs::tab { min-height: 46px; padding: 0 20px; font-size: 15px; "
                       "color: %3; background: transparent; border: none; "
                       "border-bottom: 4px solid transparent; }"
                       "QTabBar#bookPanelTabs::tab:hover { background: %4; }"
                       "QTabBar#bookPanelTabs::tab:selected { border-bottom: 4px solid %4; }")
            .arg(theme.scaffoldColor.name(), theme.dividerColor.name(), theme.colorScheme.onSurface.name(),
                 outline));
}
