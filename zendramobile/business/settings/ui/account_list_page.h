#pragma once

#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/loading_overlay.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AccountListViewModel;
class BusinessManager;
class EventBus;
class LoadingIndicator;
class Session;
struct MarketWatchPort;

// The account switcher under the title bar: a search list of the signed-in
// login and its linked accounts; a spinner turns over it until the signed-in
// account's information has arrived. Picking an account switches to it and
// closes the list through `close`.
class AccountListPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // The market watch's port, the holder of the trading-server client, the
    // trading server's events, the signed-in state and the loading overlay
    // (over a switch) are the session's; they outlive the page.
    AccountListPage(const MarketWatchPort &marketWatch, BusinessManager *business, EventBus &events,
                    Session &session, LoadingOverlay &overlay, std::function<void()> close,
                    QWidget *parent = nullptr);
    ~AccountListPage() override;

    AccountListViewModel *model() const { return m_model; }
    ListSearchWidget *list() const { return m_list; }
    bool spinnerShown() const;

private:
    void rebuild();

    Session &m_session;
    LoadingOverlay &m_overlay;
    // The switch's claim on the overlay, ended with the page at the latest.
    LoadingOverlay::Hold m_switching;
    std::function<void()> m_close;
    AccountListViewModel *m_model = nullptr;
    QPointer<ListSearchWidget> m_list;
    LoadingIndicator *m_spinner = nullptr;
};
