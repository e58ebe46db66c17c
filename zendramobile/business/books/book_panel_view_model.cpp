/*
 * Splits the panel's tabs into a main and a right-hand list and tells registered pages which tab
 * was chosen. An index counts through the main list first, then the right one; tabAt resolves it
 * for pageChangedNotify. Observers are replaced and removed by name, while a fresh id tells a
 * replaced entry from its successor.
 */
#include "business/books/book_panel_view_model.h"

#include "business/books/book_table_layout.h"

#include <algorithm>

BookDesktopTabType bookDesktopTabType(BookPanelTitleType type)
{
    // Relies on both enums keeping the same order, this one shifted by one because na takes 0.
    return static_cast<BookDesktopTabType>(static_cast<int>(type) + 1);
}

QString bookDesktopTabTitleKey(BookDesktopTabType type)
{
    if (type == BookDesktopTabType::na) {
        return QString();
    }
    return BookPanelTabs::titleKey(static_cast<BookPanelTitleType>(static_cast<int>(type) - 1));
}

BookPanelViewModel::BookPanelViewModel(int serverVersion, const QString &executionMode, QObject *parent)
    : QObject(parent)
{
    for (BookPanelTitleType type : BookPanelTabs::titleTypes(serverVersion, executionMode)) {
        const bool right = type == BookPanelTitleType::priceAlert || type == BookPanelTitleType::news ||
                           type == BookPanelTitleType::economic;
        (right ? m_rightTabs : m_mainTabs).append(bookDesktopTabType(type));
    }
}

BookDesktopTabType BookPanelViewModel::tabAt(int index) const
{
    if (index >= 0 && index < m_mainTabs.size()) {
        return m_mainTabs.at(index);
    }
    // QList::value gives the default for an index outside the list. A negative index stays
    // negative after the subtraction, so it yields na too.
    return m_rightTabs.value(index - m_mainTabs.size(), BookDesktopTabType::na);
}

void BookPanelViewModel::store(Entry entry)
{
    // A replacement gets a new id as well, so a notification under way skips the old observer it
    // copied and leaves the new one for the next.
    entry.id = ++m_nextId;
    for (Entry &held : m_observers) {
        if (held.name == entry.name) {
            held = std::move(entry);
            return;
        }
    }
    m_observers.append(std::move(entry));
}

void BookPanelViewModel::addPageChangedObserver(const QString &name, Observer observer)
{
    store({name, 0, false, nullptr, std::move(observer)});
}

void BookPanelViewModel::addPageChangedObserver(const QString &name, QObject *context, Observer observer)
{
    store({name, 0, true, context, std::move(observer)});
}

void BookPanelViewModel::removePageChangedObserver(const QString &name)
{
    m_observers.removeIf([&](const Entry &entry) { return entry.name == name; });
}

bool BookPanelViewModel::hasPageChangedObserver(const QString &name) const
{
    return std::any_of(m_observers.cbegin(), m_observers.cend(),
                       [&](const Entry &entry) { return entry.name == name; });
}

void BookPanelViewModel::pageChangedNotify(int index)
{
    // A QPointer turns null when its object dies; guarded tells that case from an entry registered
    // without a context.
    m_observers.removeIf([](const Entry &entry) { return entry.guarded && !entry.context; });
    const BookDesktopTabType tab = tabAt(index);
    // A copy: an observer may add or remove observers while it is told.
    const QList<Entry> observers = m_observers;
    for (const Entry &entry : observers) {
        const bool stillHeld = std::any_of(m_observers.cbegin(), m_observers.cend(),
                                           [&](const Entry &held) { return held.id == entry.id; });
        if (!stillHeld || (entry.guarded && !entry.context)) {
            continue;
        }
        if (entry.observer) {
            entry.observer(tab);
        }
    }
}

void BookPanelViewModel::clear()
{
    m_mainTabs.clear();
    m_rightTabs.clear();
    m_observers.clear();
}
