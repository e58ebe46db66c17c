#pragma once

#include "business/main/main_client_link.h"
#include "ui_kit/widgets/view_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppConfigs;
class AppTimer;
class BusinessManager;
class EventBus;
class QuoteHub;
class QVBoxLayout;
class Session;
class SpUtils;
class TradeMessageManagerInterface;

// The base of the main window page: the pop scope that keeps every pop
// request from leaving the window, the work after the page's first frame
// (main page ready, the symbol list that arrived during sign-in) and the
// re-query of the symbol list while the trading-server client's symbol
// dictionary stays empty. A page supplies its body and its own post-frame
// callback:
//
//     initPostFrame([this] { onPostFrame(); });   // end of the constructor
//     build();                                     // onBuild, then the body
//     dispose();                                   // in the destructor
class MainState : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSymbolListIntervalMs = 10'000;
    static constexpr int kMaxSymbolListQueries = 2;

    // What the page asks of the trading-server client held now.
    using ClientLink = MainClientLink;

    // The business manager (the session's, may be null) holds the client
    // the page asks; it outlives the page. `quotes`: the session's quotes,
    // whose pending updates of an earlier symbol list the page's first frame
    // drops; `events`: the session's trading-server events, where it
    // publishes that list. `configs` and `session`: the run's configuration, which the
    // message handler's main-page step reads, and the signed-in state, whose
    // main page it marks ready; `preferences`: the preferences store the
    // message handler is made with; all outlive the page. The page asks
    // `client` (none: the business manager's client). The first frame
    // reloads the trade messages kept in `tradeMessages` (the session
    // context's, outliving the page; none: not reloaded).
    MainState(BusinessManager *business, QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
              Session &session, SpUtils &preferences, std::shared_ptr<ClientLink> client,
              const std::shared_ptr<TradeMessageManagerInterface> *tradeMessages = nullptr,
              QWidget *parent = nullptr);
    ~MainState() override;

    // The running symbol-list timer; nullptr while none runs.
    AppTimer *symbolListTimer() const { return m_symbolListTimer; }
    int symbolListQueries() const { return m_symbolListQueries; }
    bool postFrameDone() const { return m_postFrameDone; }

    // A pop request (back action) on the main window: never leaves it.
    static constexpr bool canPop() { return false; }
    void requestPop();

protected:
    // Stores the theme (the view state's build), then the page body inside the pop scope.
    void build();
    // The page body; built by every build().
    virtual QWidget *buildPopScopeChild() = 0;
    // Registers the work after the first frame (callback first) and starts
    // the symbol-list timer.
    void initPostFrame(std::function<void()> callback);
    // Cancels the symbol-list timer.
    void dispose();

    void paintEvent(QPaintEvent *event) override;

private:
    void runPostFrame();
    void onSymbolListTick();
    void cancelSymbolListTimer();

    std::shared_ptr<ClientLink> m_link;
    QuoteHub &m_quotes;
    EventBus &m_events;
    const AppConfigs &m_configs;
    Session &m_session;
    SpUtils &m_preferences;
    const std::shared_ptr<TradeMessageManagerInterface> *m_tradeMessages;
    QVBoxLayout *m_scope = nullptr;
    QPointer<QWidget> m_body;
    AppTimer *m_symbolListTimer = nullptr;
    int m_symbolListQueries = 0;
    std::function<void()> m_postFrameCallback;
    bool m_postFramePending = false;
    bool m_postFrameScheduled = false;
    bool m_postFrameDone = false;

protected:
    ViewState m_viewState{this};
};
