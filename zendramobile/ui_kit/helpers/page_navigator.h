#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

// The application frame's stack of full-window pages. The bottom page cannot
// be popped: a back action on it does nothing.
class PageNavigator : public QWidget
{
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QString &result)>;

    explicit PageNavigator(QWidget *parent = nullptr);

    // The navigator that encloses a view (the view itself when it is one).
    static PageNavigator *of(QWidget *context);
    // The application frame's navigator (the navigator key): a context for
    // dialogs and toasts opened outside a view; nullptr before the frame exists.
    static PageNavigator *appNavigator();
    static void setAppNavigator(PageNavigator *navigator);

    // A view drawn above every page (toast layers); it follows the page changes
    // by staying on top and places itself inside the navigator.
    void addOverlay(QWidget *overlay);

    // Shows the page on top; onResult runs when it is popped with a result.
    void push(QWidget *page, ResultCallback onResult = {});
    // Shows the page and removes every page below it.
    void pushAndRemoveAll(QWidget *page);
    // Removes the top page; answers false when only the bottom page is left.
    bool pop();
    bool popWithResult(const QString &result);
    // A system back action: pops when there is a page to return to.
    bool maybePop() { return pop(); }

    bool canPop() const { return m_routes.size() > 1; }
    int depth() const { return int(m_routes.size()); }
    QWidget *currentPage() const;

Q_SIGNALS:
    void currentPageChanged(QWidget *page);

private:
    struct Route
    {
        QPointer<QWidget> page;
        ResultCallback onResult;
    };

    bool popRoute(const std::optional<QString> &result);
    void discard(QWidget *page);

    void raiseOverlays();

    QStackedLayout *m_stack = nullptr;
    QList<Route> m_routes;
    QList<QPointer<QWidget>> m_overlays;
};
