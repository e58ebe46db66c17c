#pragma once

#include "ui_kit/widgets/view_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CommonHoverButton;
class LoadingIndicator;
class QLabel;
class MarketWatchListView;
class QLineEdit;
class QStackedWidget;
class TradeViewModel;
struct SessionContext;
struct TitleBarHooks;

// The two titles over the market watch's pages ("market_watch_trade_title",
// "market_watch_favorite_title"), sharing the width, the selected one
// underlined in the accent colour.
class MarketWatchTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit MarketWatchTabBar(std::function<void(int)> onTap, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    // The title of a tab as shown (translated, upper case).
    static QString titleOf(int index);
    QRect tabRect(int index) const;

    QSize sizeHint() const override { return {378, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(int)> m_onTap;
    int m_selected = 0;
};

// The header over the trade list: search and edit entries in normal mode,
// the search field in search mode, the edit title and the done button in
// delete mode. Opening the search shows the field without touching the list;
// the list follows from the first character typed.
class MarketWatchEditHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    enum class Content { normal, search, delete_ };

    // The hooks are the session's; they outlive the header.
    MarketWatchEditHeader(std::shared_ptr<TradeViewModel> controller, const TitleBarHooks &titleBar,
                          QWidget *parent = nullptr);

    Content content() const { return m_content; }
    QLineEdit *searchField() const { return m_field; }
    QWidget *searchEntry() const { return m_searchEntry; }
    QWidget *editIcon() const { return m_editIcon; }
    QWidget *settingsIcon() const { return m_settingsIcon; }
    QWidget *closeIcon() const { return m_closeIcon; }
    CommonHoverButton *doneButton() const { return m_doneButton; }

    // The search-symbol entry: the field shows, the list stays as it is.
    void openSearch();
    // Follows the controller's mode (its notification).
    void reload();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showContent(Content content);
    void retranslate();

    std::shared_ptr<TradeViewModel> m_controller;
    const TitleBarHooks &m_titleBar;
    Content m_content = Content::normal;
    bool m_searchOpen = false;
    QWidget *m_normal = nullptr;
    QWidget *m_search = nullptr;
    QWidget *m_delete = nullptr;
    QWidget *m_searchEntry = nullptr;
    QLabel *m_searchText = nullptr;
    QWidget *m_editIcon = nullptr;
    QWidget *m_settingsIcon = nullptr;
    QLineEdit *m_field = nullptr;
    QWidget *m_closeIcon = nullptr;
    QLabel *m_deleteTitle = nullptr;
    CommonHoverButton *m_doneButton = nullptr;
};

// The trade list page: the edit header over the rows, with a spinner while
// the lists have not loaded.
class MarketWatchListPage : public QWidget
{
    Q_OBJECT
public:
    MarketWatchListPage(std::shared_ptr<TradeViewModel> controller, SessionContext &context,
                        QWidget *parent = nullptr);

    MarketWatchEditHeader *header() const { return m_header; }
    MarketWatchListView *list() const { return m_list; }
    LoadingIndicator *spinner() const { return m_spinner; }
    void reload();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<TradeViewModel> m_controller;
    MarketWatchEditHeader *m_header;
    MarketWatchListView *m_list;
    LoadingIndicator *m_spinner;
};

// The favourites page: the favourite symbols, no header.
class MarketWatchFavoritePage : public QWidget
{
    Q_OBJECT
public:
    MarketWatchFavoritePage(std::shared_ptr<TradeViewModel> controller, SessionContext &context,
                            QWidget *parent = nullptr);

    MarketWatchListView *list() const { return m_list; }
    LoadingIndicator *spinner() const { return m_spinner; }
    void reload();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<TradeViewModel> m_controller;
    MarketWatchListView *m_list;
    LoadingIndicator *m_spinner;
};

// The market-watch panel at the start side of the main window: the tab bar
// over the trade list and the favourites. Both pages stay alive, so their
// scroll positions survive a switch. The content is 378 px wide; a narrower
// panel cuts the rows off at the end side instead of squeezing them.
class MarketWatchPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContentWidth = 378;

    // The context is the session's; it outlives the page.
    explicit MarketWatchPage(SessionContext &context, QWidget *parent = nullptr);
    ~MarketWatchPage() override;

    int selectedIndex() const;
    void selectPage(int index);
    MarketWatchTabBar *tabBar() const { return m_tabBar; }
    MarketWatchListPage *listPage() const { return m_listPage; }
    MarketWatchFavoritePage *favoritePage() const { return m_favoritePage; }
    QWidget *content() const { return m_content; }
    const std::shared_ptr<TradeViewModel> &controller() const { return m_controller; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reload();
    void placeContent();

    std::shared_ptr<TradeViewModel> m_controller;
    QWidget *m_content = nullptr;
    MarketWatchTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    MarketWatchListPage *m_listPage = nullptr;
    MarketWatchFavoritePage *m_favoritePage = nullptr;

private:
    ViewState m_viewState{this};
};
