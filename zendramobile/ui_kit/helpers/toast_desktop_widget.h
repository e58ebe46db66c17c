#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

// The view of the trade-message stack: 334 wide, 80 % opaque, as tall as its
// items, at the end edge of the view it is laid over, just below the window's
// title bar so the window buttons and the bar's menus stay reachable. It shows
// the shared message list and rebuilds its items on request.
class ToastDesktopWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stackWidth = 334;
    // The height of the title bar every page of the window carries.
    static constexpr int topInset = 40;

    ToastDesktopWidget(std::shared_ptr<QStringList> messages, std::function<void()> onLinkTap,
                       std::function<void(int)> onRemove, QWidget *parent);

    void rebuild();
    // The item views, newest first (tests and the screenshot tool).
    QList<QWidget *> items() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeItem(int index, const QString &message);
    void place();

    std::shared_ptr<QStringList> m_messages;
    std::function<void()> m_onLinkTap;
    std::function<void(int)> m_onRemove;
    QVBoxLayout *m_column = nullptr;
    QList<QWidget *> m_items;
};
