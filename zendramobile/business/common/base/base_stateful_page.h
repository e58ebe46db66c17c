#pragma once

#include "ui_kit/widgets/view_state.h"

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AccessServerViewModel;
class ConnectedStatusCode;
class TradingClientLink;

class CommonAppbarView;
class LoadingLayout;

// The base of the pages built in the plain page frame (the second-factor
// code page): an app bar with a centred title, with a back button and a
// tool area or without them, the page's content below it inside a loading
// layer, on the theme's page colour. A page supplies its title, its content
// and, when it needs one, its back action; the other members have a base
// behaviour it may replace. The frame is made on the first show (or by an
// explicit build()); every later resize counts as a new build: the content
// size, the layout hook and the orientation follow it.
class BaseStatefulPage : public QWidget
{
    Q_OBJECT
public:
    enum class Orientation { portrait, landscape };

    explicit BaseStatefulPage(QWidget *parent = nullptr);

    // Makes the frame (once); the first show calls it.
    void build();
    bool isBuilt() const { return m_built; }

    // Size of the content area: the window's width less its side insets,
    // its height less the app bar and the top inset.
    QSizeF contentSize;
    // The app bar has a back button and a tool area.
    bool showBackAppBar = true;
    // The app bar takes the theme's card colour.
    bool titleBackgroundFromCard = false;

    CommonAppbarView *appBar() const { return m_appBar; }
    LoadingLayout *body() const { return m_body; }
    std::optional<Orientation> lastOrientation() const { return m_lastOrientation; }

    // Asks to leave the page: the back action when the page has one, else a
    // pop of the page's navigator; onPagePopInvoked hears of it.
    void requestPop();

    // Members a page supplies or replaces.
    virtual std::optional<QString> getTitle() const = 0;
    virtual QWidget *buildPageBodyContent() = 0;
    virtual std::function<void()> getOnBackPressed() { return {}; }
    virtual CommonAppbarView *getAppBar();
    virtual QWidget *getBody();
    virtual std::optional<QColor> getTitleBackgroundColor() const;
    virtual QColor getBackgroundColor() const;
    // The trading connection's state the app bar shows at its end; none (no
    // indicator) unless the page hands one.
    virtual const ConnectedStatusCode *shownConnectionStatus() const { return nullptr; }
    // The access-server prober whose list the indicator opens; none (no list)
    // unless the page hands one.
    virtual std::shared_ptr<AccessServerViewModel> shownAccessServers() const { return nullptr; }
    // The trading connection a tap on the indicator reconnects; none (no
    // reconnection) unless the page hands one.
    virtual std::shared_ptr<TradingClientLink> shownTradingClient() const { return nullptr; }
    virtual void beforeLayout() {}
    virtual void onOrientationChanged() {}
    virtual void onPagePopInvoked(bool popped) { Q_UNUSED(popped) }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Steps 1 and 3 to 6 of every build: sizes, the layout hook, the orientation.
    void layoutPass();

    bool m_built = false;
    CommonAppbarView *m_appBar = nullptr;
    LoadingLayout *m_body = nullptr;
    std::optional<Orientation> m_lastOrientation;

protected:
    ViewState m_viewState{this};
};
