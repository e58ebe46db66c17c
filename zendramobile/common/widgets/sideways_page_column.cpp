/*
 * Builds the widget skeleton of a page whose content keeps a minimum width: an outer area with a
 * scroll bar for sideways movement only, a column inside it, and lists in that column that have a
 * vertical bar only. make() has to run first, since addRowsList() takes the column it returns and
 * uses that column's parent widget as the parent of the list.
 */
#include "common/widgets/sideways_page_column.h"

#include "common/widgets/custom_scroll_bar_theme.h"
#include "common/widgets/loading_indicator.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace SidewaysPageColumn {

Column make(QWidget *page, int minWidth, const QString &namePrefix)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QScrollArea(page);
    area->setObjectName(namePrefix + QStringLiteral("Sideways"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CustomScrollBarTheme::apply(area);
    outer->addWidget(area);
    auto *content = new QWidget;
    content->setObjectName(namePrefix + QStringLiteral("Content"));
    // The content follows the viewport's width until that drops below minWidth: with minWidth 800,
    // a viewport of 500 leaves 300 to scroll sideways.
    content->setMinimumWidth(minWidth);
    area->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return {area, column};
}

RowsList addRowsList(QVBoxLayout *column, const QString &namePrefix, QPoint loadingAt)
{
    QWidget *content = column->parentWidget();
    auto *list = new QScrollArea(content);
    list->setObjectName(namePrefix + QStringLiteral("List"));
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CustomScrollBarTheme::apply(list);
    auto *box = new QWidget;
    box->setObjectName(namePrefix + QStringLiteral("Rows"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch takes up the spare height below the rows. A row has to be inserted before it;
    // one appended after it would be pushed to the bottom.
    layout->addStretch(1);
    list->setWidget(box);
    column->addWidget(list, 1);
    // Its parent is the scroll area, not the rows box, so it stays at loadingAt while the rows
    // scroll.
    auto *loading = new LoadingIndicator(list);
    loading->setFixedSize(LoadingIndicator::kBoxSize, LoadingIndicator::kBoxSize);
    loading->move(loadingAt);
    return {box, layout, loading};
}

} // namespace SidewaysPageColumn
