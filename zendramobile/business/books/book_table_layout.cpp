/*
 * Works out the column widths of a book table, and which tabs the book panel has, which one it
 * opens on and their text keys. The functions keep no state between calls, and the list from
 * titleTypes is what firstIndex searches.
 */
#include "business/books/book_table_layout.h"

BookTableLayout BookTableLayout::compute(const QList<BookTableTitleType> &types,
                                         const QList<double> &ownWidths, double leadingWidth,
                                         double available)
{
    BookTableLayout layout;
    // A list of another length is ignored as a whole, so no width lands on the wrong column.
    const bool own = ownWidths.size() == types.size();
    double total = 0;
    for (int i = 0; i < types.size(); ++i) {
        const double base = own ? ownWidths.at(i) : bookColumnWidth(types.at(i));
        layout.columns.append(base);
        total += base;
    }
    const double extra = kEdgeMargins + leadingWidth;
    // With bases 100 and 300, no leading cells and 816 available, extra is 16 and the factor 800 /
    // 400 = 2, giving 200 and 600. An empty table has total 0 and must not reach the division.
    if (total > 0 && available - extra > total) {
        const double factor = (available - extra) / total;
        for (double &width : layout.columns) {
            width *= factor;
        }
        layout.rowWidth = available;
    } else {
        layout.rowWidth = total + extra;
        // At an exact fit the bases stay and nothing scrolls.
        layout.scrolls = layout.rowWidth > available;
    }
    return layout;
}

QList<BookPanelTitleType> BookPanelTabs::titleTypes(int serverVersion, const QString &executionMode)
{
    using T = BookPanelTitleType;
    if (serverVersion >= 1) {
        return {T::order, T::ticket, T::history, T::priceAlert, T::news, T::economic};
    }
    if (executionMode == QStringLiteral("ticket")) {
        return {T::order,   T::ticket,     T::position, T::message, T::account,
                T::history, T::priceAlert, T::news,     T::economic};
    }
    // Any mode but "ticket" ends here, without the ticket and history tabs.
    return {T::order, T::position, T::message, T::account, T::priceAlert, T::news, T::economic};
}

int BookPanelTabs::firstIndex(const QList<BookPanelTitleType> &types, const QString &executionMode)
{
    const BookPanelTitleType wanted =
        executionMode == QStringLiteral("ticket") ? BookPanelTitleType::ticket : BookPanelTitleType::position;
    // indexOf gives -1 for a missing tab: in position mode on server version 1 the set has no
    // position tab, so the result is 0.
    return std::max(0, int(types.indexOf(wanted)));
}

QString BookPanelTabs::titleKey(BookPanelTitleType type)
{
    switch (type) {
    case BookPanelTitleType::order:
        return QStringLiteral("order_title");
    case BookPanelTitleType::ticket:
        return QStringLiteral("ticket_title");
    case BookPanelTitleType::position:
        return QStringLiteral("position_title");
    case BookPanelTitleType::message:
        return QStringLiteral("trade_message_title");
    case BookPanelTitleType::account:
        return QStringLiteral("account_title");
    case BookPanelTitleType::history:
        return QStringLiteral("close_title");
    case BookPanelTitleType::priceAlert:
        return QStringLiteral("price_alert_title");
    case BookPanelTitleType::news:
        return QStringLiteral("settings_news_title");
    case BookPanelTitleType::economic:
        return QStringLiteral("economic_calendar_title");
    }
    return {};
}
