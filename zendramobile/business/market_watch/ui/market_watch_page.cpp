/*
 * Builds the market-watch panel: a painted two-tab bar above a stack holding the trade list page
 * and the favourites page, in a column of fixed width. The pages, their lists and the edit header
 * share one TradeViewModel, which may be null. Its updated signal enters at
 * MarketWatchPage::reload and is passed down to both pages, whose widgets then read the mode and
 * the loaded state again. Commands go the other way: the header's icons and field call the
 * controller, and the header follows when the next reload finds a new mode. Opening the search
 * field is the exception, being a state of the header alone until something is typed.
 */
#include "business/market_watch/ui/market_watch_page.h"

#include "business/market_watch/ui/market_watch_list_view.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "business/trade/trade_view_model.h"
#include "core/languages/message_utils.h"
#include "res/colors/market_watch_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Index 0 is the trade list and 1 the favourites; the order must match the one in which
// MarketWatchPage adds its pages to the stack.
const std::array<QString, 2> kTabTitleKeys{QStringLiteral("market_watch_trade_title"),
                                           QStringLiteral("market_watch_favorite_title")};

// Gives null when there is no desktop view model or it is of another type, so the users of the
// result in this panel test it before calling it.
std::shared_ptr<TradeViewModel> marketWatchController(GlobalDataManager &global)
{
    return std::dynamic_pointer_cast<TradeViewModel>(global.tradeViewModelDesktop());
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A QLabel guesses the format by default; with plain text, a translation that contains
    // tag-like characters is shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Works with an unset role too: an empty TextStyle then stands in, and the colour falls back to
// the theme's icon colour. Must be called again after a theme change, as the label keeps the font
// and palette it was given.
void styleLabel(QLabel *label, const std::optional<TextStyle> &role)
{
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style = role.value_or(TextStyle{});
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(theme.iconColor));
    label->setPalette(palette);
}

// Reads the place of `over` in the coordinates of its parent, which suits a spinner that is its
// sibling. A spinner 40 wide over a list 300 wide at x 0 starts at (300 - 40) / 2 = 130.
void centreSpinner(QWidget *spinner, const QWidget *over)
{
    const QSize size = spinner->sizeHint();
    spinner->setGeometry(over->x() + (over->width() - size.width()) / 2,
                         over->y() + (over->height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

// ---- tab bar -----------------------------------------------------------------------------

MarketWatchTabBar::MarketWatchTabBar(std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("marketWatchTabBar"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // The titles are looked up while painting, so a repaint is all that a new language needs.
    connect(&Message::instance(), &Message::languageChanged, this, qOverload<>(&QWidget::update));
}

// Only moves the highlight and does not call m_onTap, so selectPage can call it from within a tap
// without a loop.
void MarketWatchTabBar::setSelectedIndex(int index)
{
    if (m_selected != index) {
        m_selected = index;
        update();
    }
}

QString MarketWatchTabBar::titleOf(int index)
{
    // The index is clamped before the lookup, so -1 gives the trade title and 5 the favourites
    // title instead of at() throwing.
    return Message::text(kTabTitleKeys.at(std::size_t(std::clamp(index, 0, 1)))).toUpper();
}

// The single source of the tab geometry, used for both painting and hit testing, so a mirrored
// layout cannot make them disagree. Tab 0 is on the left unless the layout runs right to left. The
// right half takes the odd pixel: at width 301 the left tab is 150 wide and the right one 151.
QRect MarketWatchTabBar::tabRect(int index) const
{
    const int half = width() / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool left = (index == 0) != rtl;
    return left ? QRect(0, 0, half, height()) : QRect(half, 0, width() - half, height());
}

void MarketWatchTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    const QColor accent = MarketWatchColors::tabAccent(theme.isDark());
    painter.fillRect(rect(), theme.cardColor);
    for (int index = 0; index < 2; ++index) {
        const QRect box = tabRect(index);
        const bool selected = index == m_selected;
        const TextStyle style =
            (selected ? theme.textTheme.titleSmall : theme.textTheme.labelSmall).value_or(TextStyle{});
        painter.setFont(style.font(font()));
        painter.setPen(style.colorOr(theme.iconColor));
        // The text is centred in the box without its lowest 2 pixels, which belong to the accent
        // line.
        painter.drawText(box.adjusted(0, 0, 0, -2), Qt::AlignCenter, titleOf(index));
        if (selected) {
            // QRect::bottom() is the last row inside the box, so the bar ends right above the
            // accent line: at height 40 bottom() is 39, the bar covers rows 32 to 37 and the line
            // rows 38 and 39.
            painter.fillRect(QRect(box.left(), box.bottom() - 7, box.width(), 6), accent);
        }
    }
    // The short divider between the titles and the bottom line.
    painter.fillRect(QRect(width() / 2, height() / 4, 1, height() / 2), theme.dividerColor);
    painter.fillRect(QRect(0, height() - 2, width(), 2), accent);
}

// Acts on release, so a press can still be called off by moving out of the bar before letting go.
void MarketWatchTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    // The two rectangles cover the whole bar between them, so a point inside the bar but outside
    // tab 0 belongs to tab 1, in either layout direction.
    const int index = tabRect(0).contains(event->position().toPoint()) ? 0 : 1;
    if (m_onTap) {
        m_onTap(index);
    }
}

// ---- edit header -------------------------------------------------------------------------

MarketWatchEditHeader::MarketWatchEditHeader(std::shared_ptr<TradeViewModel> controller,
                                             const TitleBarHooks &titleBar, QWidget *parent)
    : QWidget(parent)
    , m_controller(std::move(controller))
    , m_titleBar(titleBar)
{
    setObjectName(QStringLiteral("marketWatchEditHeader"));
    setFixedHeight(kHeight);
    // The three contents must be direct children of this stack: showContent finds it again as the
    // parent of m_normal.
    auto *stack = new QStackedWidget(this);
    auto *outer = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the stack off the row where paintEvent draws the divider.
    outer->setContentsMargins(0, 0, 0, 1);
    outer->addWidget(stack);

    // Normal: search entry at the start, edit and settings at the end.
    m_normal = new QWidget(stack);
    auto *normal = new QHBoxLayout(m_normal);
    normal->setContentsMargins(10, 0, 10, 0);
    normal->setSpacing(10);
    auto *entry = new HoverWidget(m_normal);
    entry->setObjectName(QStringLiteral("marketWatchSearchEntry"));
    entry->setCursor(Qt::PointingHandCursor);
    // The entry and the icon inside it both lead to openSearch; running it twice changes nothing,
    // since showContent prepares the field only on entering search.
    entry->setOnTap([this] { openSearch(); });
    auto *entryRow = new QHBoxLayout(entry);
    // Room for the focus ring, which is drawn inside the entry, beside the text.
    entryRow->setContentsMargins(4, 0, 4, 0);
    entryRow->setSpacing(6);
    auto *searchIcon = new HoverImageWidget({DesktopImages::marketSearch(), 18, 18, true, std::nullopt,
                                             [this] {
                                                 openSearch();
                                             }},
                                            entry);
    entryRow->addWidget(searchIcon);
    m_searchText = plainLabel(entry);
    entryRow->addWidget(m_searchText);
    m_searchEntry = entry;
    normal->addWidget(entry);
    normal->addStretch(1);
    // Only the controller is told here. The header changes to the delete content when a reload
    // reads the new mode.
    m_editIcon = new HoverImageWidget({DesktopImages::marketEdit(), 20, 20, false, std::nullopt,
                                       [this] {
                                           if (m_controller) {
                                               m_controller->startDeleteMode();
                                           }
                                       }},
                                      m_normal);
    m_editIcon->setObjectName(QStringLiteral("marketWatchEditIcon"));
    normal->addWidget(m_editIcon);
    m_settingsIcon =
        new HoverImageWidget({DesktopImages::marketSetup(), 20, 20, false, std::nullopt,
                              [this] {
                                  // The page is made anew for each tap. The factory may be empty,
                                  // in which case the icon does nothing, and the layer is named
                                  // only if one was opened.
                                  const auto &make = m_titleBar.makeSettingsPage;
                                  if (!make) {
                                      return;
                                  }
                                  if (OverlayLayer *layer = OverlayLayer::open(this, make())) {
                                      layer->setObjectName(QStringLiteral("marketWatchSettingsLayer"));
                                  }
                              }},
                             m_normal);
    m_settingsIcon->setObjectName(QStringLiteral("marketWatchSettingsIcon"));
    normal->addWidget(m_settingsIcon);
    stack->addWidget(m_normal);

    // Search: the field and its close icon.
    m_search = new QWidget(stack);
    auto *search = new QHBoxLayout(m_search);
    search->setContentsMargins(10, 0, 10, 0);
    m_field = new QLineEdit(m_search);
    m_field->setObjectName(QStringLiteral("marketWatchSearchField"));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // textEdited reports the user's edits only. With textChanged, the clear() in showContent would
    // also reach searchAction.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller) {
            m_controller->searchAction(text);
        }
    });
    search->addWidget(m_field, 1);
    m_closeIcon = new HoverImageWidget({DesktopImages::commonClose(), 18, 18, false, std::nullopt,
                                        [this] {
                                            // Cleared before the controller is called, because a
                                            // reload that still finds the flag set would keep an
                                            // untouched field open.
                                            m_searchOpen = false;
                                            if (m_controller) {
                                                m_controller->cancelSearchMode();
                                            }
                                            // Needed when nothing was typed or there is no
                                            // controller: the header must return to its normal
                                            // content without relying on a notice.
                                            reload();
                                        }},
                                       m_search);
    m_closeIcon->setObjectName(QStringLiteral("marketWatchSearchClose"));
    search->addWidget(m_closeIcon);
    stack->addWidget(m_search);

    // Delete: the title and the done button.
    m_delete = new QWidget(stack);
    auto *remove = new QHBoxLayout(m_delete);
    remove->setContentsMargins(10, 0, 10, 0);
    m_deleteTitle = plainLabel(m_delete);
    remove->addWidget(m_deleteTitle);
    remove->addStretch(1);
    CommonHoverButtonArgs done;
    done.width = 80;
    done.height = 30;
    done.onTap = [this] {
        if (m_controller) {
            m_controller->cancelDeleteMode();
        }
    };
    m_doneButton = new CommonHoverButton(done, m_delete);
    m_doneButton->setObjectName(QStringLiteral("marketWatchDoneButton"));
    remove->addWidget(m_doneButton);
    stack->addWidget(m_delete);

    // One slot serves both signals, as it sets the texts together with their fonts and colours.
    connect(&Message::instance(), &Message::languageChanged, this, &MarketWatchEditHeader::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &MarketWatchEditHeader::retranslate);
    retranslate();
    // Takes the first content from the controller's present mode, so a header made during delete
    // mode starts with the delete title.
    reload();
}

// Sets everything that is stored in the child widgets and would go stale with a new language or
// theme. It touches neither the typed text nor the content shown, so it may run in the middle of a
// search.
void MarketWatchEditHeader::retranslate()
{
    const ThemeData &theme = CurrentTheme::data();
    m_searchText->setText(Message::text(QStringLiteral("search_symbol")));
    styleLabel(m_searchText, theme.textTheme.labelSmall);
    m_deleteTitle->setText(Message::text(QStringLiteral("market_edit_mode_title")));
    styleLabel(m_deleteTitle, theme.textTheme.titleSmall);
    m_doneButton->setTitle(Message::text(QStringLiteral("profile_done")).toUpper());
    m_field->setPlaceholderText(Message::text(QStringLiteral("search")).toUpper());
    m_field->setFont(theme.textTheme.titleSmall.value_or(TextStyle{}).font(m_field->font()));
    // What assistive tools call the image-only icons and the field.
    m_field->setAccessibleName(Message::text(QStringLiteral("search")));
    // The search icon is not kept in a member, so it is looked up among the children of the entry.
    for (QWidget *searchIcon : m_searchEntry->findChildren<HoverImageWidget *>()) {
        searchIcon->setAccessibleName(Message::text(QStringLiteral("search")));
    }
    m_editIcon->setAccessibleName(Message::text(QStringLiteral("edit")));
    m_settingsIcon->setAccessibleName(Message::text(QStringLiteral("menu_settings")));
    m_closeIcon->setAccessibleName(Message::text(QStringLiteral("window_close")));
    update();
}

// The controller's mode stays as it is here. m_searchOpen records that the user opened the field,
// which lets reload keep it while the mode is still normal.
void MarketWatchEditHeader::openSearch()
{
    // Only the header changes; the list rebuilds with the first character.
    m_searchOpen = true;
    showContent(Content::search);
}

// Matches the header to the controller's mode; a missing controller counts as normal. It runs on
// every notice, so it must not disturb a field in use.
void MarketWatchEditHeader::reload()
{
    const TradeEditMode mode = m_controller ? m_controller->editMode() : TradeEditMode::normal;
    switch (mode) {
    case TradeEditMode::delete_:
        // An opened field is forgotten here, so the end of delete mode leads to the normal
        // content.
        m_searchOpen = false;
        showContent(Content::delete_);
        break;
    case TradeEditMode::search:
        // While search is already shown this leaves the field alone, so the text and cursor
        // survive the reloads that typing causes.
        showContent(Content::search);
        break;
    case TradeEditMode::normal:
        // Deleting the last character leaves search mode; an opened field
        // that was never typed into stays open.
        if (m_content == Content::search && m_field->text().isEmpty() && m_searchOpen &&
            !m_field->isModified()) {
            break;
        }
        // Reached, for example, after typing one letter and deleting it: the field is empty but
        // isModified() is true, so the check above does not hold it open.
        m_searchOpen = false;
        showContent(Content::normal);
        break;
    }
}

void MarketWatchEditHeader::showContent(Content content)
{
    auto *stack = static_cast<QStackedWidget *>(m_normal->parentWidget());
    // Must be worked out before m_content is overwritten below; afterwards it would be false every
    // time and the field would neither be emptied nor focused.
    const bool entering = content == Content::search && m_content != Content::search;
    m_content = content;
    switch (content) {
    case Content::normal:
        stack->setCurrentWidget(m_normal);
        break;
    case Content::search:
        stack->setCurrentWidget(m_search);
        if (entering) {
            m_field->clear();
            // Clearing an old text must not count as typing. With the flag left set, the next
            // reload in normal mode would take the field for one the user had emptied and close
            // it.
            m_field->setModified(false);
            m_field->setLayoutDirection(layoutDirection());
            m_field->setFocus();
        }
        break;
    case Content::delete_:
        stack->setCurrentWidget(m_delete);
        break;
    }
}

void MarketWatchEditHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(rect(), theme.cardColor);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
}

// ---- pages -------------------------------------------------------------------------------

MarketWatchListPage::MarketWatchListPage(std::shared_ptr<TradeViewModel> controller, SessionContext &context,
                                         QWidget *parent)
    : QWidget(parent)
    , m_controller(std::move(controller))
    , m_header(new MarketWatchEditHeader(m_controller, context.titleBar, this))
    , m_list(new MarketWatchListView(m_controller, false, context, this))
    , m_spinner(new LoadingIndicator(this))
{
    setObjectName(QStringLiteral("marketWatchListPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_list, 1);
    // Sets the first state of the spinner and list, since no notice may come soon after
    // construction.
    reload();
}

// The list stays visible while loading, with the spinner laid over it. Without a controller the
// spinner stays on. It is outside the layout, so raise() keeps it above the list.
void MarketWatchListPage::reload()
{
    m_header->reload();
    m_list->reload();
    m_spinner->setVisible(!m_controller || !m_controller->isLoaded());
    m_spinner->raise();
}

void MarketWatchListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt lets the layout handle a resize before this handler runs, so the list already has its new
    // geometry.
    centreSpinner(m_spinner, m_list);
}

MarketWatchFavoritePage::MarketWatchFavoritePage(std::shared_ptr<TradeViewModel> controller,
                                                 SessionContext &context, QWidget *parent)
    : QWidget(parent)
    , m_controller(std::move(controller))
    , m_list(new MarketWatchListView(m_controller, true, context, this))
    , m_spinner(new LoadingIndicator(this))
{
    setObjectName(QStringLiteral("marketWatchFavoritePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list, 1);
    reload();
}

// Unlike the trade page, this one hides its list until the data is loaded, so list and spinner are
// not shown together. The list takes its rows only after it has been made visible, and is left
// untouched while loading.
void MarketWatchFavoritePage::reload()
{
    const bool loaded = m_controller && m_controller->isLoaded();
    m_list->setVisible(loaded);
    m_spinner->setVisible(!loaded);
    if (loaded) {
        m_list->reload();
    }
}

void MarketWatchFavoritePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page fills the stack from its origin, so its own x and y add no offset although the
    // spinner is its child.
    centreSpinner(m_spinner, this);
}

// ---- panel -------------------------------------------------------------------------------

MarketWatchPage::MarketWatchPage(SessionContext &context, QWidget *parent)
    : QWidget(parent)
    , m_controller(marketWatchController(context.globalData))
{
    setObjectName(QStringLiteral("marketWatchPage"));
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("marketWatchContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callback uses m_pages, which is made just below; that works because it runs only on a
    // tap, after construction.
    m_tabBar = new MarketWatchTabBar([this](int index) { selectPage(index); }, m_content);
    column->addWidget(m_tabBar);
    m_pages = new QStackedWidget(m_content);
    m_listPage = new MarketWatchListPage(m_controller, context, m_pages);
    m_favoritePage = new MarketWatchFavoritePage(m_controller, context, m_pages);
    // The order of these two calls gives the indices that the tab bar passes to selectPage.
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(m_favoritePage);
    column->addWidget(m_pages, 1);
    if (m_controller) {
        // Both pages are reloaded on each notice, also the one not shown, so changing tabs needs
        // no reload.
        connect(m_controller.get(), &TradeViewModel::updated, this, &MarketWatchPage::reload);
    }
    // The repaint covers the child widgets too, which the tab bar relies on: it reads the theme
    // while painting and has no connection of its own.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_viewState.build();
        update();
        m_content->update();
    });
    // build() comes before initState() here and runs again on each theme change; dispose() in the
    // destructor ends the sequence.
    m_viewState.build();
    m_viewState.initState();
}

MarketWatchPage::~MarketWatchPage()
{
    // Runs while the members and child widgets still exist, as they are destroyed after this body.
    m_viewState.dispose();
}

int MarketWatchPage::selectedIndex() const
{
    // The tab bar holds the selection; selectPage keeps the stack in step with it.
    return m_tabBar->selectedIndex();
}

// Changes of page must go through here, so that the highlighted tab and the visible page stay the
// same.
void MarketWatchPage::selectPage(int index)
{
    m_tabBar->setSelectedIndex(index);
    m_pages->setCurrentIndex(index);
}

void MarketWatchPage::reload()
{
    m_listPage->reload();
    m_favoritePage->reload();
}

// m_content is in no layout, so this must run whenever the size or the direction changes. With a
// content width of 300 in a panel 200 wide, x is 0 from left to right and 200 - 300 = -100 from
// right to left, which keeps the start edge in view both ways.
void MarketWatchPage::placeContent()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Fixed width; what does not fit is cut off at the end side.
    const int x = rtl ? width() - kContentWidth : 0;
    m_content->setGeometry(x, 0, kContentWidth, height());
}

void MarketWatchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void MarketWatchPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of direction need not come with a resize, so the content has to be moved to the
    // other side here.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeContent();
    }
}

void MarketWatchPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Also fills the strip beside the content when the panel is wider than kContentWidth.
    painter.fillRect(rect(), CurrentTheme::data().cardColor);
}
