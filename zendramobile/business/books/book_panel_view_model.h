#pragma once

#include "business/shell/global_data_manager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

// A tab of the book panel as the pages that listen see it: `na` (never a
// tab), then the kinds of BookPanelTitleType in their order.
enum class BookDesktopTabType {
    na,
    order,
    ticket,
    position,
    message,
    account,
    history,
    priceAlert,
    news,
    economic
};

BookDesktopTabType bookDesktopTabType(BookPanelTitleType type);
// The text key of the tab's title ("" for na).
QString bookDesktopTabTitleKey(BookDesktopTabType type);

// The book panel's tabs and its page-changed observers. Each panel owns one
// and hands it to the pages that are made with a panel maker
// (BookPanelPageMakers::setPageMaker with a maker taking the view model). A page
// learns that it was shown or hidden by registering an observer under a name
// of its own; the panel calls every observer, in registration order, after
// the trader chose a tab (never at the panel's start, when the first tab is
// shown without a choice):
//
//     panel->addPageChangedObserver(objectName(), this, [this](BookDesktopTabType tab) {
//         setShown(tab == BookDesktopTabType::news);
//     });
//
// The context form drops the observer once the context object is gone; the
// plain form stays until it is removed or the panel clears the view model
// at its end.
class BookPanelViewModel : public QObject
{
    Q_OBJECT
public:
    using Observer = std::function<void(BookDesktopTabType)>;

    BookPanelViewModel(int serverVersion, const QString &executionMode, QObject *parent = nullptr);

    // The main tabs and the right-hand group (price alerts, news, calendar).
    const QList<BookDesktopTabType> &mainTabs() const { return m_mainTabs; }
    const QList<BookDesktopTabType> &rightTabs() const { return m_rightTabs; }
    // The tab at a position of all tabs (main first); na outside them.
    BookDesktopTabType tabAt(int index) const;

    // Stores the observer under the name, or replaces the one stored there
    // (which keeps its place in the order).
    void addPageChangedObserver(const QString &name, Observer observer);
    void addPageChangedObserver(const QString &name, QObject *context, Observer observer);
    void removePageChangedObserver(const QString &name);
    bool hasPageChangedObserver(const QString &name) const;
    // Tells every observer the tab at `index` of all tabs.
    void pageChangedNotify(int index);
    // Empties both tab lists and the observers (the panel's end).
    void clear();

private:
    struct Entry
    {
        QString name;
        quint64 id = 0;
        bool guarded = false;
        QPointer<QObject> context;
        Observer observer;
    };
    void store(Entry entry);

    QList<BookDesktopTabType> m_mainTabs;
    QList<BookDesktopTabType> m_rightTabs;
    QList<Entry> m_observers;
    quint64 m_nextId = 0;
};
